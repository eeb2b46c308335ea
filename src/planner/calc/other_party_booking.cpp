// The other parties' forms (DECFOR.OTH), booked from the point of view of
// the own company, which may stand on either side of a form.
#include "planner/calc/other_party_booking.hpp"

#include <cmath>
#include <string>

#include "planner/calc/booking_rules.hpp"
#include "planner/calc/cash_flow.hpp"
#include "planner/data/form_fields.hpp"
#include "planner/data/other_forms_catalogue.hpp"
#include "planner/data/other_forms_file.hpp"
#include "platform/files.hpp"
#include "platform/text_records.hpp"
#include "shared/text.hpp"

namespace planner {

namespace {

// One stored form read through the shared field reader, by field name.
struct OtherForm {
    // Held by reference: the rules get this struct by value, but their failures must reach the
    // reader that the dispatcher asks at the end.
    FormReader& f;
    const FormLayout& layout;

    // The field number is a plain int used as an index, so it must come from the constants of the
    // same form code. One taken from another form would compile and read the wrong positions.
    double value(int field) {
        const FormField& d = layout.fields[static_cast<std::size_t>(field)];
        const int first = form_field_first(layout, field), last = form_field_last(layout, field);
        // Only amount fields carry decimals from the layout; every other kind is read as a whole
        // number.
        return d.kind == FieldKind::amount ? f.number(first, last, d.decimals) : f.integer(first, last);
    }
    // Only the first position of the field is looked at.
    char letter(int field) { return f.letter(form_field_first(layout, field)); }
};

struct Sides {
    PlannerData& m;
    // The qualified name is needed, as the member of the same name would otherwise hide the free
    // function.
    bool is_own(double company) const { return planner::is_own(m, company); }
    bool in_period(double period) const { return period == m.calc.forms_period; }
};

// A receipt (side 1) or payment (side 2) in area a (1..3) in currency c
// (1..5): the local line when c is the area's own, else the foreign-currency
// line of its slot.
void book_in_area(PlannerData& m, FormReader& f, int a, int c, int side, int local_line, int fx_line,
                  double amount) {
    // Area and currency numbers are directly comparable: area 2 with currency 2 is local, area 2
    // with currency 4 needs a slot.
    if (c == a) {
        m.calc.area_local_flow(a, side, local_line) += amount;
        return;
    }
    const int slot = f.slot(a, c);
    // Slot 0 means there is no line to book on, so the amount is left out.
    if (slot != 0) m.calc.area_fx_flow(a, slot, side, fx_line) += amount;
}

// "1", "2", "3" an area, "H" the home office (4); 0 after noting a problem.
int area_or_home(FormReader& f, char letter) {
    if (letter >= '1' && letter <= '3') return letter - '0';
    if (letter == 'H') return 4;
    // Callers test ok() before they use the result, so the 0 returned after this never serves as
    // an area.
    f.fail(std::string("area \"") + letter + "\" is not 1, 2, 3 or H");
    return 0;
}

void book_h3(PlannerData& m, OtherForm form) {
    const int c = form.f.currency(form.value(h3::currency));
    const double PR = form.value(h3::principal) * 1000;
    const double RP = form.value(h3::repayment) * 1000;
    const double qfp = form.value(h3::qfp), qir = form.value(h3::qir);
    if (!form.f.ok()) return;
    // The rate is passed before the final period, the reverse of the order in which they are read.
    // Both are doubles, so a swap would compile unnoticed.
    const double payment = annuity_payment(PR, RP, qir, qfp, m.calc.forms_period);
    if (!finite_payment(form.f, payment)) return;
    m.calc.home_flow(c, 1, 5) += PR;
    m.calc.home_flow(c, 2, 5) += payment;
}

void book_h4(PlannerData& m, OtherForm form) {
    const Sides s{m};
    const bool lends = s.is_own(form.value(h4::lender));
    const bool borrows = s.is_own(form.value(h4::borrower));
    // Loans between other companies end here, so faults in their remaining fields are not noted.
    if (!form.f.ok() || (!lends && !borrows)) return;
    const int c = form.f.currency(form.value(h4::currency));
    const double PR = form.value(h4::principal) * 1000;
    const double RP = form.value(h4::repayment) * 1000;
    const double qfp = form.value(h4::qfp), qir = form.value(h4::qir);
    if (!form.f.ok()) return;
    const double payment = annuity_payment(PR, RP, qir, qfp, m.calc.forms_period);
    if (!finite_payment(form.f, payment)) return;
    if (lends) {
        m.calc.home_flow(c, 2, 6) += PR;
        m.calc.home_flow(c, 1, 6) += payment;
    }
    if (borrows) {
        m.calc.home_flow(c, 1, 10) += PR;
        m.calc.home_flow(c, 2, 5) += payment;
    }
}

void book_h5(PlannerData& m, OtherForm form) {
    const Sides s{m};
    const bool grants = s.is_own(form.value(h5::licensor));
    const bool receives = s.is_own(form.value(h5::licensee));
    const double period = form.value(h5::period);
    const bool world = form.letter(h5::terr1) == 'W' || form.letter(h5::terr2) == 'W';
    // As with the own form, only worldwide licences with period 99 pass, and a company on both
    // sides books both a receipt and a payment.
    if (!form.f.ok() || !world || period != 99 || (!grants && !receives)) return;
    const int c = form.f.currency(form.value(h5::payment_currency));
    const double A = form.value(h5::lumpsum) * 1000;
    if (!form.f.ok()) return;
    if (grants) m.calc.home_flow(c, 1, 20) += A;
    if (receives) m.calc.home_flow(c, 2, 20) += A;
}

// Booked whatever its QEX: the editor refuses forms of other periods.
void book_h6(PlannerData& m, OtherForm form) {
    const Sides s{m};
    FormReader& f = form.f;
    const bool sells = s.is_own(form.value(h6::sc));
    const bool buys = s.is_own(form.value(h6::bc));
    if (!f.ok() || (!sells && !buys)) return;
    // Seller's area and product stay 0 for a pure purchase, so errors in those two fields do not
    // stop the buyer's booking.
    const int sa = sells ? f.area(form.value(h6::sa)) : 0;
    const int ba = f.area(form.value(h6::ba));  // the buyer's area is the freight's destination too
    const int p = sells ? f.product_letter(form.letter(h6::prod)) : 0;
    const double U = form.value(h6::units) * 1000;
    const int c = f.currency(form.value(h6::curr));
    const double price = form.value(h6::price);
    const double cash1 = form.value(h6::cash1);
    if (!f.ok()) return;

    // cash1 is used as it stands, with no default split when it is 0. At 25 percent, 4.00 thousand
    // units at a price of 30 give 0.25 * 4000 * 30 = 30000.
    const IndustrialSale sale{sa, ba, p, U, c, cash1 / 100 * U * price, form.letter(h6::ac) != 'N',
                              form.letter(h6::trip) == 'S'};
    if (sells) book_sale_for_seller(m.company, m.calc, sale);
    if (buys) book_in_area(m, f, ba, c, 2, 18, 3, sale.value);
}

void book_h7(PlannerData& m, OtherForm form) {
    const Sides s{m};
    FormReader& f = form.f;
    const bool party_a = s.is_own(form.value(h7::acomp));
    const bool party_b = s.is_own(form.value(h7::bcomp));
    const bool a_pays = s.in_period(form.value(h7::aqex));
    const bool b_pays = s.in_period(form.value(h7::bqex));
    // Two conditions must hold: the company is one of the parties, and at least one leg falls in
    // the period of the forms.
    if (!f.ok() || (!party_a && !party_b) || (!a_pays && !b_pays)) return;
    const int a_currency = a_pays ? f.currency(form.value(h7::acurr)) : 0;
    // Both amounts are read even when a leg is not due, unlike the currencies, so an unusable
    // amount on either leg keeps the form from being booked.
    const double A = form.value(h7::aamount) * 1000;
    const int b_currency = b_pays ? f.currency(form.value(h7::bcurr)) : 0;
    const double B = form.value(h7::bamount) * 1000;
    if (!f.ok()) return;
    const ExchangePayment a{a_pays, a_currency, A}, b{b_pays, b_currency, B};
    // Each party is booked with its own leg first; a company that is both parties gets both
    // bookings.
    if (party_a) book_exchange_side(m.calc, a, b);
    if (party_b) book_exchange_side(m.calc, b, a);
}

void book_w1(PlannerData& m, OtherForm form) {
    const Sides s{m};
    FormReader& f = form.f;
    const bool receives = s.is_own(form.value(w1::crc));
    const bool pays = s.is_own(form.value(w1::cpc));
    if (!f.ok() || (!receives && !pays)) return;
    // An area is read only for the side the own company is on, so a bad letter on the other
    // party's side does no harm.
    const int to = receives ? area_or_home(f, form.letter(w1::arc)) : 0;
    const int from = pays ? area_or_home(f, form.letter(w1::apc)) : 0;
    const int c = f.currency(form.value(w1::curr));
    const double A = form.value(w1::amount) * 1000;
    if (!f.ok()) return;
    if (receives) {
        if (to == 4) m.calc.home_flow(c, 1, 8) += A;
        else book_in_area(m, f, to, c, 1, 9, 5, A);
    }
    if (pays) {
        if (from == 4) m.calc.home_flow(c, 2, 8) += A;
        else book_in_area(m, f, from, c, 2, 19, 4, A);
    }
}

void book_w2(PlannerData& m, OtherForm form) {
    const Sides s{m};
    FormReader& f = form.f;
    const bool sells = s.is_own(form.value(w2::seller));
    const bool buys = s.is_own(form.value(w2::buyer));
    if (!f.ok() || (!sells && !buys)) return;
    const int a = f.area(form.value(w2::area));
    const int c = f.currency(form.value(w2::curr));
    const double P = form.value(w2::price) * 1000;
    if (!f.ok()) return;
    if (sells) book_in_area(m, f, a, c, 1, 10, 6, P);
    if (buys) book_in_area(m, f, a, c, 2, 20, 5, P);
}

void book_l1(PlannerData& m, OtherForm form) {
    const Sides s{m};
    const bool lends = s.is_own(form.value(l1::lender));
    const bool borrows = s.is_own(form.value(l1::borrower));
    if (!form.f.ok() || (!lends && !borrows)) return;
    const int c = form.f.currency(form.value(l1::curr));
    const double A = form.value(l1::amount) * 1000;
    if (!form.f.ok()) return;
    if (lends) m.calc.home_flow(c, 2, 6) += A;
    if (borrows) m.calc.home_flow(c, 1, 10) += A;
}

// The lender's side wins when the company stands on both.
void book_l2(PlannerData& m, OtherForm form) {
    const Sides s{m};
    const bool lends = s.is_own(form.value(l2::lender));
    const bool borrows = s.is_own(form.value(l2::borrower));
    if (!form.f.ok() || (!lends && !borrows)) return;
    const int c = form.f.currency(form.value(l2::curr));
    // Amount and interest are added before scaling: 20.00 and 1.50 give 21500.
    const double T = (form.value(l2::amount) + form.value(l2::interest)) * 1000;
    if (!form.f.ok()) return;
    if (lends) m.calc.home_flow(c, 1, 6) += T;
    else m.calc.home_flow(c, 2, 5) += T;
}

struct Rule {
    std::string_view code;
    void (*book)(PlannerData&, OtherForm);
};

// A code that has a layout but no entry in this table runs through the loop and is neither booked
// nor noted.
constexpr Rule rules[] = {
    {"H3", book_h3}, {"H4", book_h4}, {"H5", book_h5}, {"H6", book_h6}, {"H7", book_h7},
    {"W1", book_w1}, {"W2", book_w2}, {"L1", book_l1}, {"L2", book_l2},
};

void book_other_party_form(PlannerData& model, const std::string& file, int r, std::string_view record) {
    const FormLayout* layout = find_form_layout(record);
    if (!layout) return;  // "XX" and unknown codes are skipped
    for (const Rule& rule : rules) {
        if (rule.code != layout->code) continue;
        FormReader f(file, r, record);
        // The struct holds references to f and the layout; both outlive the call, and f is still
        // needed below for the problem text.
        rule.book(model, OtherForm{f, *layout});
        // Rules that stop because the company is not involved leave no problem behind, so such
        // forms do not count as skipped.
        if (f.had_problem()) model.calc.skipped.note(f.describe());
        return;
    }
}

}  // namespace

// Reads the header, then records 2 to the stated count, and books each one as it arrives.
void load_other_party_forms(PlannerData& model) {
    const std::string name = shared::trim_blanks(model.files.other_forms.view());
    std::optional<platform::TextRecordFile> opened = platform::TextRecordFile::open_if_present(name, form_record_length);
    // A missing file is no problem here: it leaves neither a notice nor a skipped record.
    if (!opened) return;
    platform::TextRecordFile& file = *opened;
    const std::optional<std::string_view> header = file.next();
    if (!header) return;  // an empty file holds no forms
    const FormsCount count = read_forms_count(name, *header);
    if (!count.last) {
        // The reason comes ready-made from read_forms_count; without a usable count no record is
        // read.
        model.calc.skipped.note(count.problem);
        return;
    }
    const int last = *count.last;
    for (int r = 2; r <= last; ++r) {
        const std::optional<std::string_view> record = file.next();
        if (!record) {
            // One note stands for the whole missing rest: with last 12 and record 9 absent, 12 - 9
            // + 1 = 4 are counted.
            model.calc.skipped.note(name + " record " + std::to_string(r) +
                                        ": beyond the end of the file (record 1 says " + std::to_string(last) +
                                        ")",
                                    last - r + 1);
            break;
        }
        book_other_party_form(model, name, r, *record);
    }
}

}  // namespace planner
