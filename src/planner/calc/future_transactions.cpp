/*
 * Books the payments that earlier agreements bring into the period of the forms. The loader takes
 * the record count from the header and hands each record to a dispatcher, which picks a rule by
 * the first four characters. A rule reads its fields through one shared FormReader, tests ok() and
 * only then adds to the cash flow tables. Problems stay in the reader until the rule returns, and
 * the dispatcher then notes them in model.calc.skipped.
 */
#include "planner/calc/future_transactions.hpp"

#include <string>

#include "planner/calc/booking_rules.hpp"
#include "planner/calc/calc_notices.hpp"
#include "planner/calc/cash_flow.hpp"
#include "planner/calc/forms_records.hpp"
#include "planner/data/form_fields.hpp"
#include "platform/files.hpp"

namespace planner {

namespace {

// The fields of a transaction record: P1, P2 and V1..V15.
struct Transaction {
    // Rules receive this struct by value, yet each copy refers to the same reader, so a failed
    // field is still known to the dispatcher afterwards.
    explicit Transaction(FormReader& reader) : f(reader) {}
    FormReader& f;
    double p2() { return f.number(8, 10); }
    // Each value is 12 positions wide with 2 decimals: V1 is at 11-22, V2 at 23-34 and V15 at
    // 179-190, the end of the record.
    double v(int k) { return f.number(11 + 12 * (k - 1), 22 + 12 * (k - 1), 2); }
};

// The switch period itself already takes the later amount: with a switch at 5, period 4 books V6
// and period 5 books V7.
void book_bond_payment(PlannerData& m, Transaction t) {
    const double switch_period = t.p2();
    const int c = t.f.currency(t.v(2));
    const double before = t.v(6), after = t.v(7);
    if (!t.f.ok()) return;
    m.calc.home_flow(c, 2, 4) += m.calc.forms_period >= switch_period ? after : before;
}

void book_bank_loan_payment(PlannerData& m, Transaction t) {
    const int c = t.f.currency(t.v(2));
    const double switch_period = t.v(5);
    // The later amount comes first here, V7 before V8, the reverse of the bond record.
    const double after = t.v(7), before = t.v(8);
    if (!t.f.ok()) return;
    m.calc.home_flow(c, 2, 5) += m.calc.forms_period >= switch_period ? after : before;
}

void book_intercompany_loan_payment(PlannerData& m, Transaction t) {
    const bool lent = is_own(m, t.v(1));
    const bool borrowed = is_own(m, t.v(2));
    // A loan between two other companies leaves here, before its remaining fields are read, so
    // errors in them are not reported.
    if (!t.f.ok() || (!lent && !borrowed)) return;
    const int c = t.f.currency(t.v(3));
    const double switch_period = t.v(6);
    const double after = t.v(9), before = t.v(10);
    if (!t.f.ok()) return;
    const double payment = m.calc.forms_period >= switch_period ? after : before;
    if (lent) m.calc.home_flow(c, 1, 6) += payment;
    if (borrowed) m.calc.home_flow(c, 2, 5) += payment;
}

void book_industrial_sale(PlannerData& m, Transaction t) {
    // A sale falls due in one period only, so records for other periods stop before any other
    // field is read.
    if (t.p2() != m.calc.forms_period || !t.f.ok()) return;
    const bool sells = is_own(m, t.v(1));
    const bool buys = is_own(m, t.v(3));
    if (!t.f.ok() || (!sells && !buys)) return;
    // The seller's area and product are read only when the own company sells; a pure purchase
    // leaves them 0 and cannot fail on them.
    const int sa = sells ? t.f.area(t.v(2)) : 0;
    const int ba = t.f.area(t.v(4));  // the buyer's area is the freight's destination too
    const double cash = t.v(5);
    const double convert = t.v(8);
    const int p = sells ? t.f.product_number(t.v(9)) : 0;
    const double units = t.v(11);
    const int c = t.f.currency(t.v(12));
    const double price = t.v(13);
    const double trip = t.v(14);
    if (!t.f.ok()) return;

    // V5 is a percentage: 40 with 1000 units at a price of 25 gives 40 / 100 * 1000 * 25 = 10000.
    const IndustrialSale sale{sa, ba, p, units, c, cash / 100 * units * price, convert != 0, trip == 1};
    if (sells) book_sale_for_seller(m.company, m.calc, sale);
    if (buys) book_sale_for_buyer(m.calc, sale);
}

void book_hedging(PlannerData& m, Transaction t) {
    const bool party_a = is_own(m, t.v(1));
    const bool party_b = is_own(m, t.v(5));
    if (!t.f.ok() || (!party_a && !party_b)) return;
    // The two legs may fall in different periods, and one due leg is enough to go on. The leg that
    // is not due keeps currency 0 and amount 0, its fields unread.
    const bool a_due = t.p2() == m.calc.forms_period;
    const bool b_due = t.v(4) == m.calc.forms_period;
    if (!t.f.ok() || (!a_due && !b_due)) return;
    const int a_currency = a_due ? t.f.currency(t.v(2)) : 0;
    const double a_amount = a_due ? t.v(3) : 0;
    const int b_currency = b_due ? t.f.currency(t.v(6)) : 0;
    const double b_amount = b_due ? t.v(7) : 0;
    if (!t.f.ok()) return;
    const ExchangePayment a{a_due, a_currency, a_amount}, b{b_due, b_currency, b_amount};
    // The party's own leg goes first and the other party's second, hence the swapped arguments for
    // party B.
    if (party_a) book_exchange_side(m.calc, a, b);
    if (party_b) book_exchange_side(m.calc, b, a);
}

struct TransactionCode {
    // Four characters and the terminating zero; shorter codes need their trailing blank, because
    // all four are compared.
    char code[5];
    void (*book)(PlannerData&, Transaction);
};

constexpr TransactionCode transaction_codes[] = {
    {"FH2B", book_bond_payment},    {"FH3 ", book_bank_loan_payment},
    {"FH4 ", book_intercompany_loan_payment}, {"FH6 ", book_industrial_sale},
    {"FH7 ", book_hedging},
};

// The first line is blank-padded to 57 as the notice screen has always shown it.
const Notice missing_transactions{"Future transactions file was not found, process may be   ",
                                  "meaningless. Ask administrator to load data."};

}  // namespace

void book_future_transaction(PlannerData& model, std::string_view file_name, int record_number,
                             std::string_view record) {
    const std::string_view code = record.substr(0, 4);
    for (const TransactionCode& tc : transaction_codes) {
        if (code != std::string_view(tc.code, 4)) continue;
        // The reader is created only after a code has matched, so skipped codes leave no note.
        FormReader f(file_name, record_number, record);
        tc.book(model, Transaction(f));
        if (f.had_problem()) model.calc.skipped.note(f.describe());
        return;
    }
}

namespace {

// The header's record count (I10); nullopt after noting why it is unusable.
std::optional<int> read_record_count(SkippedRecords& skipped, const std::string& shown, std::string_view header) {
    FormReader h(shown, 1, header);
    const auto last = whole_number(h.integer(1, 10));
    if (!h.ok() || !last) {
        // A field that failed to read already has its own message; this one is for a readable
        // number that whole_number cannot turn into an int.
        if (h.ok()) h.fail("the record count is too large");
        skipped.note(h.describe());
        return std::nullopt;
    }
    // A count of 0 or 1 is accepted too and books nothing, as the loop starts at record 2.
    return last;
}

}  // namespace

void load_future_transactions(PlannerData& model, Notices& notices) {
    load_forms_records(
        model.files.future_transactions.view(), future_transaction_length, missing_transactions, notices,
        model.calc.skipped,
        [&](const std::string& shown, std::string_view header) {
            return read_record_count(model.calc.skipped, shown, header);
        },
        [&](const std::string& shown, int r, std::string_view record) {
            book_future_transaction(model, shown, r, record);
        });
}

}  // namespace planner
