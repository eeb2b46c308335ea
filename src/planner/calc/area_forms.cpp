// Area forms A1 to A3 and company-to-company forms W1 to W3.
#include "planner/calc/booking_rules.hpp"
#include "planner/calc/cash_flow.hpp"
#include "planner/calc/form_rules.hpp"

namespace planner::form_rules {

namespace {

// Receipt or disbursement in currency c of area a: on the local line when
// c is the area's currency, else on the foreign slot's line.
struct AreaLines {
    int local_line;
    int fx_line;
};

// Side 1 is a receipt, side 2 a disbursement. The amount is added in its own currency,
// unconverted, and nothing is checked here, so the caller must have validated a and c.
void book_in_area(PlannerData& m, int a, int c, int side, AreaLines lines, double amount) {
    if (c == a)
        m.calc.area_local_flow(a, side, lines.local_line) += amount;
    else
        m.calc.area_fx_flow(a, currency_slot_table(a, c), side, lines.fx_line) += amount;
}

// "1", "2", "3" an area, "H" the home office (returned as 4), else 0 after noting it.
int area_or_home(FormReader& f, char letter) {
    if (letter == 'H') return 4;
    if (letter >= '1' && letter <= '3') return letter - '0';
    f.fail(std::string("area \"") + letter + "\" is not 1, 2, 3 or H");
    // The 0 is not a usable index: book_w1 tests f.ok() after both calls and returns before it
    // books.
    return 0;
}

// Books entry e of five, 11 columns each: entry 1 begins at column 9 and entry 5 ends at 63, just
// before the loan in column 64. F moves money from the home office to the area; T and R are booked
// alike, from the area to the home office.
void book_a3_transfer(PlannerData& m, FormReader& f, int a, int e) {
    const int at = 9 + 11 * (e - 1);
    const char direction = f.letter(at);
    if (direction != 'F' && direction != 'T' && direction != 'R') return;
    // Comes after the direction test, so an unused entry is passed over without complaint and an
    // unreadable one costs its own booking, not those of its neighbours.
    f.start_entry();
    const int c = f.currency(f.number(at + 1, at + 1));
    const double amount = f.number(at + 2, at + 9, 2);
    if (c != a) f.slot(a, c);
    if (!f.ok()) return;

    // The form gives thousands: 12.5 is booked as 12500.
    const double A = amount * 1000;
    const bool convert = f.letter(at + 10) == 'Y';
    const auto& r = m.company.exchange_rate;
    const auto& ecr = m.company.exchange_commission_rate;
    auto& local = m.calc.area_local_flow;
    auto& home = m.calc.home_flow;
    if (c == a) {
        if (direction == 'F') {
            local(a, 1, 7) += A;
            home(a, 2, 2) += A;
        } else if (convert) {
            local(a, 2, 17) += A;
            local(a, 2, 9) += r(a, 4) * ecr(a, 4) * A / 100;
            home(4, 1, 2) += r(a, 4) * A;
        } else {
            local(a, 2, 17) += A;
            home(a, 1, 2) += A;
        }
        return;
    }
    const int s = currency_slot_table(a, c);
    if (direction == 'F') {
        if (convert) {
            local(a, 1, 7) += r(c, a) * A;
            local(a, 2, 9) += r(c, a) * ecr(a, c) * A / 100;
        } else {
            m.calc.area_fx_flow(a, s, 1, 3) += A;
        }
        home(c, 2, 2) += A;
    } else if (convert) {
        m.calc.area_fx_flow(a, s, 2, 2) += A;
        local(a, 2, 9) += r(c, a) * ecr(a, c) * A / 100 + r(a, 4) * ecr(a, 4) * r(c, a) * A / 100;
        home(4, 1, 2) += r(c, 4) * A;
    } else {
        m.calc.area_fx_flow(a, s, 2, 2) += A;
        home(c, 1, 2) += A;
    }
}

void book_a3_loan(PlannerData& m, FormReader& f, int a) {
    const char kind = f.letter(64);
    auto& local = m.calc.area_local_flow;
    if (kind != 'B' && kind != 'I') {
        local(a, 1, 3) = 0;
        local(a, 2, 14) = 0;
        return;
    }
    f.start_entry();
    const double B = f.number(65, 72, 2) * 1000;
    if (!f.ok()) return;
    if (kind == 'B') {
        local(a, 1, 3) = B;
        local(a, 2, 15) = m.company.local_borrowing_rate(a) * B / 100;
    } else {
        local(a, 2, 14) = B;
        local(a, 1, 5) = m.company.local_govsec_rate(a) * B / 100;
    }
}

// `place` is the area 1..3, 4 for the home office, 0 when position 8 is neither.
void book_w3_entry(PlannerData& m, FormReader& f, int place, int e) {
    const int at = 9 + 10 * (e - 1);
    const char kind = f.letter(at);
    if (kind != 'B' && kind != 'S') return;
    f.start_entry();
    // Reported here and not in book_w3, so that a bad column 8 counts only when an entry is in
    // use.
    if (place == 0) f.fail(std::string("area \"") + f.letter(8) + "\" is not 1, 2, 3 or H");
    const int c = f.currency(f.number(at + 1, at + 1));
    const double amount = f.number(at + 2, at + 9, 2);
    // Asked for the area's own currency too, unlike on A3, because an area's entry goes to a
    // foreign line whichever currency it names.
    if (place >= 1 && place <= 3) f.slot(place, c);
    if (!f.ok()) return;

    const double A = amount * 1000;
    const auto& r = m.company.exchange_rate;
    if (place == 4) {
        auto& home = m.calc.home_flow;
        if (kind == 'B') {
            home(c, 1, 9) += A;
            home(4, 2, 12) += r(c, 4) * A;
        } else {
            home(c, 2, 9) += A;
            home(4, 1, 12) += r(c, 4) * A;
        }
        home(4, 2, 13) += r(c, 4) * m.company.ho_exchange_commission_rate(c) * A / 100;
        return;
    }
    const int a = place;
    const int s = currency_slot_table(a, c);
    auto& local = m.calc.area_local_flow;
    if (kind == 'B') {
        m.calc.area_fx_flow(a, s, 1, 7) += A;
        local(a, 2, 21) += r(c, a) * A;
    } else {
        m.calc.area_fx_flow(a, s, 2, 6) += A;
        local(a, 1, 11) += r(c, a) * A;
    }
    local(a, 2, 9) += r(c, a) * m.company.exchange_commission_rate(a, c) * A / 100;
}

}  // namespace

void book_a1(PlannerData& m, FormReader& f) {
    const int a = f.area(f.number(8, 8));
    double q[2][2], advertising1, advertising2;
    f.number_pair(11, 2, q[0][0], q[0][1]);
    f.number_pair(27, 2, q[1][0], q[1][1]);
    f.number_pair(43, 2, advertising1, advertising2);
    if (!f.ok()) return;

    double sales = 0;
    for (int g = 1; g <= 2; ++g)
        for (int p = 1; p <= 2; ++p) sales += m.estimates.sales_units_estimate(g, p, a) * q[g - 1][p - 1];
    auto& local = m.calc.area_local_flow;
    // The part received at once is what the two delayed percentages leave: sales of 1000000 with
    // 30 and 20 percent delayed book 500000.
    local(a, 1, 2) = sales * (100 - m.company.ap_ar_two_periods_pct(a) - m.company.ap_ar_one_period_pct(a)) / 100;
    local(a, 2, 11) = (advertising1 + advertising2) * 1000;
}

void book_a2(PlannerData& m, FormReader& f) {
    const int a = f.area(f.number(8, 8));
    const double new_plants_x = f.number(9, 9);
    const double new_plants_y = f.number(10, 10);
    double methods1, methods2;
    f.number_pair(11, 2, methods1, methods2);
    double digits[2][2];
    double units[2][3][2];
    // Unrolled, so that every field's place is known when it is read.
#pragma GCC unroll 2
    for (int g = 1; g <= 2; ++g) {
        const int at = g == 1 ? 27 : 47;
#pragma GCC unroll 2
        for (int p = 1; p <= 2; ++p) digits[g - 1][p - 1] = f.number(at + p - 1, at + p - 1);
#pragma GCC unroll 3
        for (int k = 1; k <= 3; ++k)
#pragma GCC unroll 2
            for (int p = 1; p <= 2; ++p) {
                // Each g has 20 columns: two digits, then six numbers of three columns with p
                // changing fastest. For g 1, k 3, p 2 this gives 27 + 2 + 12 + 3 = 44, so the
                // block ends at 46 and the next starts at 47.
                const int first = at + 2 + 6 * (k - 1) + 3 * (p - 1);
                units[g - 1][k - 1][p - 1] = f.number(first, first + 2);
            }
    }
    // The values wait in local arrays until here, so an unreadable field leaves the company data
    // and the flow tables as they were.
    if (!f.ok()) return;

    auto& local = m.calc.area_local_flow;
    CompanyData& d = m.company;
    local(a, 2, 12) = d.plant_acquisition_cost(1, a) * new_plants_x + d.plant_acquisition_cost(2, a) * new_plants_y;
    local(a, 2, 13) = (methods1 + methods2) * 1000;
    for (int g = 1; g <= 2; ++g)
        for (int p = 1; p <= 2; ++p) {
            d.production_digit(g, p, a) = digits[g - 1][p - 1];
            // book_local_opening_and_estimates later multiplies these units by the unit costs.
            // clear_results has zeroed them, so an area without this form produces nothing.
            for (int k = 1; k <= 3; ++k) d.production_units(g, k, p, a) = units[g - 1][k - 1][p - 1] * 1000;
        }
}

void book_a3(PlannerData& m, FormReader& f) {
    const int a = f.area(f.number(8, 8));
    if (!f.ok()) return;
    for (int e = 1; e <= 5; ++e) book_a3_transfer(m, f, a, e);
    book_a3_loan(m, f, a);
    // Set even when an entry above failed; work_out_foreign_positions reads it once the forms are
    // loaded.
    m.company.auto_conversion(a) = f.letter(73) == 'Y' ? 1 : 0;
}

void book_w1(PlannerData& m, FormReader& f) {
    const bool receives = is_own(m, f.number(6, 7));
    const bool pays = is_own(m, f.number(9, 10));
    if (!f.ok() || (!receives && !pays)) return;
    // The letter is checked for the own side alone, since the other party's place is not booked
    // here. When the own company stands on both sides, both are booked.
    const int to = receives ? area_or_home(f, f.letter(8)) : 0;
    const int from = pays ? area_or_home(f, f.letter(11)) : 0;
    const double A = f.number(12, 19, 2) * 1000;
    const int c = f.currency(f.number(20, 20));
    if (!f.ok()) return;

    if (receives) {
        if (to == 4)
            m.calc.home_flow(c, 1, 8) += A;
        else
            book_in_area(m, to, c, 1, {9, 5}, A);
    }
    if (pays) {
        if (from == 4)
            m.calc.home_flow(c, 2, 8) += A;
        else
            book_in_area(m, from, c, 2, {19, 4}, A);
    }
}

void book_w2(PlannerData& m, FormReader& f) {
    const bool sells = is_own(m, f.integer(6, 7));
    const bool buys = is_own(m, f.integer(11, 12));
    if (!f.ok() || (!sells && !buys)) return;
    const int a = f.area(f.integer(8, 8));
    const double P = f.number(13, 20, 2) * 1000;
    const int c = f.currency(f.integer(21, 21));
    if (!f.ok()) return;

    if (sells) book_in_area(m, a, c, 1, {10, 6}, P);
    if (buys) book_in_area(m, a, c, 2, {20, 5}, P);
}

void book_w3(PlannerData& m, FormReader& f) {
    const char where = f.letter(8);
    const int place = where == 'H' ? 4 : where >= '1' && where <= '3' ? where - '0' : 0;
    for (int e = 1; e <= 5; ++e) book_w3_entry(m, f, place, e);
}

}  // namespace planner::form_rules
