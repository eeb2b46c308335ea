// Home-office forms H1 to H7 and loan forms L1, L2.
#include <cmath>

#include "planner/calc/booking_rules.hpp"
#include "planner/calc/cash_flow.hpp"
#include "planner/calc/form_rules.hpp"
#include "planner/data/market_research.hpp"

namespace planner::form_rules {

namespace {

// Principal and repayment are held here after multiplication by 1000; the rate is kept as it was
// read.
struct LoanFields {
    int currency;
    double principal;
    double repayment;
    double final_period;
    double rate;
};

// H3 and H4 share one layout, H4 shifted by two positions.
LoanFields read_loan(FormReader& f, int shift) {
    LoanFields l{};
    l.currency = f.currency(f.number(8 + shift, 8 + shift));
    // Two adjacent fields of 8 positions with 2 decimals. For H3 they are 9-16 and 17-24, for H4
    // 11-18 and 19-26, which is why the final period starts at 25 + shift.
    f.number_pair(9 + shift, 2, l.principal, l.repayment);
    l.principal *= 1000;
    l.repayment *= 1000;
    l.final_period = f.number(25 + shift, 26 + shift);
    l.rate = f.number(27 + shift, 34 + shift, 2);
    return l;
}

// A bank loan taken (H3: the principal comes in on line 5, the payments go
// out on it) or an intercompany loan given (H4: the principal goes out on
// line 6, the payments come in on it).
enum class LoanSide { borrowed, lent };

void book_loan(PlannerData& m, FormReader& f, int shift, LoanSide side) {
    const LoanFields l = read_loan(f, shift);
    if (!f.ok()) return;
    const double payment = annuity_payment(l.principal, l.repayment, l.rate, l.final_period, m.calc.forms_period);
    // An unusable payment drops the whole loan: the test stands before the first booking, so the
    // principal is never booked alone.
    if (!finite_payment(f, payment)) return;
    const int principal_side = side == LoanSide::borrowed ? 1 : 2;  // 1 receipts, 2 payments
    const int line = side == LoanSide::borrowed ? 5 : 6;
    m.calc.home_flow(l.currency, principal_side, line) += l.principal;
    // 3 - principal_side swaps 1 and 2, so the payment lands on the opposite side of the same
    // line.
    m.calc.home_flow(l.currency, 3 - principal_side, line) += payment;
}

// Entry e takes 9 positions, one for the currency and 8 for the amount: entry 1 is at 8-16 and
// entry 5 at 44-52.
void book_securities_entry(PlannerData& m, FormReader& f, int e) {
    const int at = 8 + 9 * (e - 1);
    f.start_entry();
    const double c_value = f.number(at, at);
    // A currency outside the range leaves the entry out quietly. The test comes before f.currency,
    // so that call sees only numbers from 1 to 4 plus the extra currencies.
    if (!f.ok() || !(c_value >= 1 && c_value <= 4 + m.company.extra_currency_count)) return;
    const int c = f.currency(c_value);
    const double A = f.number(at + 1, at + 8, 2) * 1000;
    if (!f.ok()) return;
    m.calc.home_flow(c, 2, 3) += A;
    // The amount goes out and its interest comes in within the same period: 20.00 on the form is
    // 20000, and a rate of 5 returns 1000.
    m.calc.home_flow(c, 1, 3) += m.company.ho_govsec_rate(c) * A / 100;
}

// Entry e takes 17 positions, one for the currency and 8 each for amount and rate: entry 1 is at
// 53-69 and entry 5 at 121-137.
void book_bond_entry(PlannerData& m, FormReader& f, int e) {
    const int at = 53 + 17 * (e - 1);
    f.start_entry();
    const double c_value = f.number(at, at);
    // Zero marks an unused entry. Unlike in the securities entries, a number that is too high goes
    // on to f.currency.
    if (!f.ok() || c_value <= 0) return;
    const int c = f.currency(c_value);
    double A, rate;
    f.number_pair(at + 1, 2, A, rate);
    A *= 1000;
    if (!f.ok()) return;
    const double payment = bond_payment(A, rate, m.company.bond_term_periods);
    // Tested before either booking, so the proceeds are not booked without their payment.
    if (!finite_payment(f, payment)) return;
    m.calc.home_flow(c, 1, 4) += A;
    m.calc.home_flow(c, 2, 4) += payment;
}

}  // namespace

// Every field is read before the single ok() test, so one unusable field keeps the whole form out
// of the tables.
void book_h1(PlannerData& m, FormReader& f) {
    double rd_x, rd_y;
    f.number_pair(8, 2, rd_x, rd_y);
    const double special = f.number(24, 31, 2);
    double codes[6];
#pragma GCC unroll 6  // every field's place known when it is read
    // The six codes stand two positions apart, from 32-33 to 42-43, and dividends follow at 44.
    for (int i = 0; i < 6; ++i) codes[i] = f.number(32 + 2 * i, 33 + 2 * i);
    const double dividends = f.number(44, 51, 2);
    if (!f.ok()) return;

    auto& home = m.calc.home_flow;
    home(4, 2, 14) += (rd_x + rd_y) * 1000;
    double research = special * 1000;
    for (double code : codes) {
        if (code == 0) continue;
        const double price = market_research_price(m.company, code);
        if (price > 0) research += price;
    }
    home(4, 2, 15) += research;
    home(4, 2, 16) += dividends * 1000;
}

// A return inside an entry ends that entry only, so the loops still reach the ones after it.
void book_h2(PlannerData& m, FormReader& f) {
    for (int e = 1; e <= 5; ++e) book_securities_entry(m, f, e);
    for (int e = 1; e <= 5; ++e) book_bond_entry(m, f, e);
}

void book_h3(PlannerData& m, FormReader& f) { book_loan(m, f, 0, LoanSide::borrowed); }

void book_h4(PlannerData& m, FormReader& f) { book_loan(m, f, 2, LoanSide::lent); }

void book_h5(PlannerData& m, FormReader& f) {
    const bool grants = is_own(m, f.number(6, 7));
    const bool receives = is_own(m, f.number(8, 9));
    const double period = f.number(12, 13);
    const bool world = f.letter(14) == 'W' || f.letter(15) == 'W';
    // Only a licence with a W in either territory position and period 99 is booked; all others
    // leave before currency and amount are read.
    if (!f.ok() || !world || period != 99 || (!grants && !receives)) return;
    const int c = f.currency(f.number(16, 16));
    const double A = f.number(17, 24, 2) * 1000;
    if (!f.ok()) return;
    if (grants) m.calc.home_flow(c, 1, 20) += A;
    if (receives) m.calc.home_flow(c, 2, 20) += A;
}

void book_h6(PlannerData& m, FormReader& f) {
    const double executed = f.number(42, 43);
    // A sale executed in another period stops here, before its other fields can raise a problem.
    if (!f.ok() || executed != m.calc.forms_period) return;
    const bool sells = is_own(m, f.number(6, 7));
    const bool buys = is_own(m, f.number(9, 10));
    if (!f.ok() || (!sells && !buys)) return;

    const double cash1 = f.number(12, 14);
    const double cash2 = f.number(15, 17);
    const double cash3 = f.number(18, 20);
    // All three parts must add up to 0 for the default to apply. With 0, 50 and 50 it does not,
    // and the cash part is 0 / 100.
    const bool default_cash = cash1 + cash2 + cash3 == 0;
    // The seller's area is needed for the sale itself and for the default cash part.
    const int sa = sells || default_cash ? f.area(f.number(8, 8)) : 0;
    const int ba = f.area(f.number(11, 11));  // the buyer's area is the freight's destination too
    const int p = sells ? f.product_letter(f.letter(22)) : 0;
    const double U = f.number(24, 31, 2) * 1000;
    const int c = f.currency(f.number(32, 32));
    const double price = f.number(33, 40, 2);
    if (!f.ok()) return;

    // The default takes the seller's area: a two-period percentage of 30 leaves (100 - 60) / 100 =
    // 0.4 as cash. Otherwise only cash1 counts, the share of this period.
    const double frac = default_cash ? (100 - 2 * m.company.ap_ar_two_periods_pct(sa)) / 100 : cash1 / 100;
    // A blank at 21 counts as yes, since only N switches it off, while position 41 must be exactly
    // S.
    const IndustrialSale sale{sa, ba, p, U, c, frac * U * price, f.letter(21) != 'N', f.letter(41) == 'S'};
    if (sells) book_sale_for_seller(m.company, m.calc, sale);
    if (buys) book_sale_for_buyer(m.calc, sale);
}

// No company number is checked: the own company is taken as party A, so its leg goes first. A leg
// outside the period is passed as zeros.
void book_h7(PlannerData& m, FormReader& f) {
    const bool a_pays = f.number(17, 18) == m.calc.forms_period;
    const bool b_pays = f.number(30, 31) == m.calc.forms_period;
    if (!f.ok() || (!a_pays && !b_pays)) return;
    const int a_currency = a_pays ? f.currency(f.number(8, 8)) : 0;
    const double a_amount = a_pays ? f.number(9, 16, 2) * 1000 : 0;
    const int b_currency = b_pays ? f.currency(f.number(21, 21)) : 0;
    const double b_amount = b_pays ? f.number(22, 29, 2) * 1000 : 0;
    if (!f.ok()) return;
    book_exchange_side(m.calc, {a_pays, a_currency, a_amount}, {b_pays, b_currency, b_amount});
}

void book_l1(PlannerData& m, FormReader& f) {
    const bool lends = is_own(m, f.number(6, 7));
    // Only the lender's side is booked from this form; otherwise nothing is booked.
    if (!f.ok() || !lends) return;
    const int c = f.currency(f.number(10, 10));
    const double amount = f.number(11, 18, 2);
    if (!f.ok()) return;
    m.calc.home_flow(c, 2, 6) += amount * 1000;
}

void book_l2(PlannerData& m, FormReader& f) {
    const int c = f.currency(f.number(14, 14));
    const double amount = f.number(15, 22, 2);
    const double interest = f.number(23, 30, 2);
    if (!f.ok()) return;
    m.calc.home_flow(c, 1, 6) += (amount + interest) * 1000;
}

}  // namespace planner::form_rules
