#include "planner/calc/booking_rules.hpp"

#include <algorithm>
#include <cmath>

namespace planner {

double round0(double x) { return std::trunc(x + 0.5); }

double annuity_payment(double principal, double repayment, double rate, double final_period,
                       int forms_period) {
    const double m = final_period - forms_period;
    if (m <= 0) return round0(principal - repayment);
    if (rate == 0) return round0((principal - repayment) / m);
    const double i = rate / 100;
    const double v = std::pow(1 + i, -m);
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
        return std::min(units * cost, (units + brk) * cost / 2);
    }
    const double cost = company.air_freight_cost(origin, product, destination);
    const double brk = company.air_freight_break(origin, product, destination);
    return std::min(units * cost, (2 * units + brk) * cost / 3);
}

void book_exchange_side(CalcState& calc, const ExchangePayment& pays, const ExchangePayment& receives) {
    if (pays.due) calc.home_flow(pays.currency, 2, 7) += pays.amount;
    if (receives.due) calc.home_flow(receives.currency, 1, 7) += receives.amount;
}

}  // namespace planner
