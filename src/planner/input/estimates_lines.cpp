/*
 * Turns the estimates and assumptions of an area or the home office into numbered list lines and
 * writes the values back. Each visit template walks its items in a fixed order and hands caption
 * and item to a callback; fill_lines copies the items into the buffer, store_lines copies the
 * buffer into the items. Both directions share one walk, so line n means the same item in each. A
 * store must therefore name the same area as the fill before it.
 */
#include "planner/input/estimates_lines.hpp"

#include <cmath>
#include <string>
#include <type_traits>

#include "shared/text.hpp"

namespace planner {
namespace {

// Indexed with p - 1, since products count from 1.
constexpr char product_letter[] = {'X', 'Y'};

// Integer part of `value` (toward zero) right-aligned in `width`;
// asterisks when it does not fit or is not a number.
std::string integer_caption_field(double value, int width) {
    const std::string stars(static_cast<std::size_t>(width), '*');
    // The limit keeps the cast to long long in range; a double too large for it would be undefined
    // behaviour. 12.9 in width 6 gives 12 after four blanks, while in width 1 it gives one
    // asterisk.
    if (!std::isfinite(value) || std::fabs(value) >= 1e15) return stars;
    const std::string digits = std::to_string(static_cast<long long>(std::trunc(value)));
    return shared::right_aligned_or_stars(digits, static_cast<std::size_t>(width));
}

// Production changes only the caption: a plant without units still gets its line, so the numbering
// of the lines after it does not shift.
std::string unit_cost_caption(const CompanyData& company, int g, int k, int p, int a) {
    const char letter = product_letter[p - 1];
    const std::string plant = std::to_string(k);
    if (company.production_units(g, k, p, a) > 0.0)
        return std::string("UNIT production cost-") + letter +
               integer_caption_field(company.production_digit(g, p, a), 1) + " in plant " + plant +
               " (" + integer_caption_field(company.production_units(g, k, p, a), 6) + " UNITS)";
    return std::string("No production of    -") + letter + "  in plant " + plant;
}

// `Model` is PlannerModel or const PlannerModel; `line(caption, item)` is
// called once per line with the item of the company data it shows.
template <typename Model, typename Line>
void visit_area_estimates(Model& m, int a, Line line) {
    const shared::NameTable& names = m.names;
    // The reference takes over the constness of Model, so the same body yields read-only items for
    // a fill and writable ones for a store.
    auto& e = m.estimates;
    const std::string x = names.product(1), y = names.product(2);
    line("UNITS of " + x + " standard, sales estimate", e.sales_units_estimate(1, 1, a));
    line("UNITS of " + x + " deluxe,   sales extimate", e.sales_units_estimate(2, 1, a));
    line("UNITS of " + y + " standard, sale estimate", e.sales_units_estimate(1, 2, a));
    line("UNITS of " + y + " deluxe,   sale estimate", e.sales_units_estimate(2, 2, a));
    for (int p = 1; p <= 2; ++p) line("C & A cost expected for " + names.product(p), e.ca_cost_estimate(p, a));
    for (int p = 1; p <= 2; ++p)
        for (int k = 1; k <= 3; ++k)
            for (int g = 1; g <= 2; ++g)
                line(unit_cost_caption(m.company, g, k, p, a), e.unit_production_cost(g, k, p, a));
    line("Components expediting - Total Cost", e.components_expediting_cost(a));
    for (int p = 1; p <= 2; ++p)
        line("Sales expediting, Inter-co.sales -" + names.product(p), e.sales_expediting_cost(p, a));
    for (int p = 1; p <= 2; ++p)
        line("Inventory Carrying Cost - " + names.product(p), e.inventory_carrying_cost(p, a));
    for (int p = 1; p <= 2; ++p)
        line("Fixed factory cost      - " + names.product(p), e.fixed_factory_cost(p, a));
    line("Other Expenses -Local Currency- for contingencies", e.other_expenses(a));
}

template <typename Model, typename Line>
void visit_home_estimates(Model& m, Line line) {
    for (int j = 1; j <= 5; ++j)
        line("INCOME from restricted licenses in " + m.names.currency(j), m.estimates.licence_income_estimate(j));
    line("EXPENSE for obligatory Market Research", m.estimates.market_research_estimate);
}

// Gives 57 lines: 11 up to the supplier credit break, 24 for freight, 2 for plants and 5 for each
// of the 4 foreign currencies. A line added or removed here must be matched in
// area_assumption_lines.
template <typename Model, typename Line>
void visit_area_assumptions(Model& m, int a, Line line) {
    auto& c = m.company;
    line("Accounts Payable/Receivable 1 period  from now (%)", c.ap_ar_one_period_pct(a));
    line("Accounts Payable/Receivable 2 periods from now (%)", c.ap_ar_two_periods_pct(a));
    line("LOCAL CURRENCY: Interest Govt. Securities      (%)", c.local_govsec_rate(a));
    line("LOCAL CURRENCY: Borrowing  - rate              (%)", c.local_borrowing_rate(a));
    // The second index is the currency, and area a has currency a as its own, hence (a, a).
    line("LOCAL CURRENCY: Positive Balance - rate        (%)", c.positive_balance_rate(a, a));
    line("LOCAL CURRENCY: Negative Balance - LOW  rate   (%)", c.negative_balance_low_rate(a, a));
    line("LOCAL CURRENCY: Negative Balance - HIGH rate   (%)", c.negative_balance_high_rate(a, a));
    line("LOCAL CURRENCY: Negative Balance - BREAK", c.negative_balance_break(a, a));
    line("Supplier Credit  - LOW  rate                   (%)", c.supplier_credit_low_rate(a));
    line("Supplier Credit  - HIGH rate                   (%)", c.supplier_credit_high_rate(a));
    line("Supplier Credit  - BREAK", c.supplier_credit_break(a));
    for (int p = 1; p <= 2; ++p) {
        const char letter = product_letter[p - 1];
        for (int air = 0; air <= 1; ++air) {
            for (int d = 1; d <= 3; ++d) {
                // The destination's name keeps all 16 positions so the
                // captions line up.
                const std::string to = std::string(1, letter) + " to " + m.names.area_name(d).str() + " - COST";
                if (air == 0) {
                    line("Surface freight of " + to, c.surface_freight_cost(a, p, d));
                    line("Surface freight above break 50% discount - BREAK", c.surface_freight_break(a, p, d));
                } else {
                    line("Air     freight of " + to, c.air_freight_cost(a, p, d));
                    line("Air     freight above break 33% discount - BREAK", c.air_freight_break(a, p, d));
                }
            }
        }
    }
    line("Acquisition cost of plant X (all cash)", c.plant_acquisition_cost(1, a));
    line("Acquisition cost of plant Y (all cash)", c.plant_acquisition_cost(2, a));
    for (int j = 1; j <= 5; ++j) {
        if (j == a) continue;
        const std::string name = m.names.currency(j);
        line(name + ": Positive Balance - rate      (%)", c.positive_balance_rate(a, j));
        line(name + ": Negative Balance - LOW  rate (%)", c.negative_balance_low_rate(a, j));
        line(name + ": Negative Balance - HIGH rate (%)", c.negative_balance_high_rate(a, j));
        line(name + ": Negative Balance - BREAK", c.negative_balance_break(a, j));
        line(name + ": Exchange Commission - rate   (%)", c.exchange_commission_rate(a, j));
    }
}

template <typename Model, typename Line>
void visit_home_assumptions(Model& m, Line line) {
    auto& c = m.company;
    line("Minimum Cash Balance (in Home Office currency)", c.ho_minimum_cash);
    line("Supplier Credit  - LOW  rate                   (%)", c.ho_supplier_credit_low_rate);
    line("Supplier Credit  - HIGH rate                   (%)", c.ho_supplier_credit_high_rate);
    line("Supplier Credit  - BREAK", c.ho_supplier_credit_break);
    for (int j = 1; j <= 5; ++j) {
        const std::string name = m.names.currency(j);
        line(name + ": Rate in Goverment Securities    (%)", c.ho_govsec_rate(j));
        line(name + ": Positive Balance -      rate (%)", c.ho_positive_balance_rate(j));
        line(name + ": Negative Balance - LOW  rate (%)", c.ho_negative_balance_low_rate(j));
        line(name + ": Negative Balance - HIGH rate (%)", c.ho_negative_balance_high_rate(j));
        line(name + ": Negative Balance - BREAK", c.ho_negative_balance_break(j));
        line(name + ": Exchange Commission - rate   (%)", c.ho_exchange_commission_rate(j));
    }
}

// Fills captions and values of the lines that `visit` produces.
template <typename Visit>
int fill_lines(ListBuffer& list, Visit visit) {
    int i = 0;
    visit([&](const std::string& caption, const double& item) {
        ++i;
        list.caption(i) = ListCaption(caption);
        list.value(i) = item;
    });
    return i;
}

// Copies the values back into the items of the same lines.
template <typename Visit>
int store_lines(const ListBuffer& list, Visit visit) {
    int i = 0;
    // The captions are built again but ignored; position alone decides where a value goes. Each
    // item visited is overwritten, whether its value was changed or not.
    visit([&](const std::string&, double& item) { item = list.value(++i); });
    return i;
}

// A number outside 1..3, such as 0 or 5, is taken as the home office and not reported as an error.
int area_or_home(int area) { return (area >= 1 && area <= 3) ? area : home_office; }

}  // namespace

// The const model makes the visitors instantiate with const PlannerModel, so a fill cannot alter
// the company data.
int fill_estimate_lines(const PlannerModel& model, int area, ListBuffer& list) {
    if (area_or_home(area) == home_office)
        return fill_lines(list, [&](auto line) { visit_home_estimates(model, line); });
    return fill_lines(list, [&](auto line) { visit_area_estimates(model, area, line); });
}

// Needs the non-const model, because the callback of store_lines takes each item as a double& to
// assign to.
int store_estimate_lines(PlannerModel& model, int area, const ListBuffer& list) {
    if (area_or_home(area) == home_office)
        return store_lines(list, [&](auto line) { visit_home_estimates(model, line); });
    return store_lines(list, [&](auto line) { visit_area_estimates(model, area, line); });
}

int fill_assumption_lines(const PlannerModel& model, int area, ListBuffer& list) {
    if (area_or_home(area) == home_office)
        return fill_lines(list, [&](auto line) { visit_home_assumptions(model, line); });
    return fill_lines(list, [&](auto line) { visit_area_assumptions(model, area, line); });
}

int store_assumption_lines(PlannerModel& model, int area, const ListBuffer& list) {
    if (area_or_home(area) == home_office)
        return store_lines(list, [&](auto line) { visit_home_assumptions(model, line); });
    return store_lines(list, [&](auto line) { visit_area_assumptions(model, area, line); });
}

}  // namespace planner
