/*
 * Turns loans, bonds, shipments, industrial sales and currency exchanges into amounts, and adds
 * the sales and exchanges to the flow tables. The payment and freight functions are pure
 * arithmetic, while the booking functions add to what is already there, so calling one twice
 * counts the transaction twice. Currency and area indexes must be valid on entry.
 */
#include "planner/calc/booking_rules.hpp"

#include <algorithm>
#include <cmath>

#include "planner/calc/cash_flow.hpp"

namespace planner {

// Halves go up for positive values, but negative ones lean toward zero: 2.5 gives 3 and -2.7 gives
// -2.
double round0(double x) { return std::trunc(x + 0.5); }

double annuity_payment(double principal, double repayment, double rate, double final_period,
                       int forms_period) {
    const double m = final_period - forms_period;
    if (m <= 0) return round0(principal - repayment);
    if (rate == 0) return round0((principal - repayment) / m);
    const double i = rate / 100;
    const double v = std::pow(1 + i, -m);
    // The final repayment is discounted over m periods before the rest is spread. A principal of
    // 1000 with no repayment, at 10 percent over 2 periods, gives 576. A rate of 0 would divide by
    // zero here, hence the earlier branch.
    return round0((principal - repayment * v) * i / (1 - v));
}

double bond_payment(double amount, double rate, double term_periods) {
    const double n = term_periods;
    if (n <= 0) return round0(amount);
    if (rate == 0) return round0(amount / n);
    const double i = rate / 100;
    return round0(amount * i / (1 - std::pow(1 + i, -n)));
}

double freight_cost(const CompanyData& company, int origin, int destination, int product,
                    double units, bool surface) {
    if (origin < 1 || origin > 3) return 0;
    if (surface) {
        const double cost = company.surface_freight_cost(origin, product, destination);
        const double brk = company.surface_freight_break(origin, product, destination);
        // The two prices meet at the break; above it further units cost half. With cost 2 and
        // break 100, 50 units cost 100 and 300 units cost 400 instead of 600.
        return std::min(units * cost, (units + brk) * cost / 2);
    }
    const double cost = company.air_freight_cost(origin, product, destination);
    const double brk = company.air_freight_break(origin, product, destination);
    return std::min(units * cost, (2 * units + brk) * cost / 3);
}

void book_sale_for_seller(const CompanyData& company, CalcState& calc, const IndustrialSale& sale) {
    const int sa = sale.seller_area, c = sale.currency;
    const double V = sale.value;
    const auto& r = company.exchange_rate;
    auto& local = calc.area_local_flow;
    if (c == sa) {
        local(sa, 1, 8) += V;
    } else if (!sale.convert) {
        calc.area_fx_flow(sa, currency_slot_table(sa, c), 1, 4) += V;
    } else {
        local(sa, 1, 8) += r(c, sa) * V;
        local(sa, 2, 9) += r(c, sa) * company.exchange_commission_rate(sa, c) * V / 100;
    }
    local(sa, 2, 8) += freight_cost(company, sa, sale.buyer_area, sale.product, sale.units, sale.surface);
}

void book_sale_for_buyer(CalcState& calc, const IndustrialSale& sale) {
    const int ba = sale.buyer_area, c = sale.currency;
    if (c == ba)
        calc.area_local_flow(ba, 2, 18) += sale.value;
    else
        calc.area_fx_flow(ba, currency_slot_table(ba, c), 2, 3) += sale.value;
}

void book_exchange_side(CalcState& calc, const ExchangePayment& pays, const ExchangePayment& receives) {
    if (pays.due) calc.home_flow(pays.currency, 2, 7) += pays.amount;
    if (receives.due) calc.home_flow(receives.currency, 1, 7) += receives.amount;
}

}  // namespace planner
