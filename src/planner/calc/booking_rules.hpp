// Shared booking rules: rounding, loan and bond payments, freight.
#pragma once

#include "planner/data/calc_state.hpp"
#include "planner/data/company_data.hpp"
#include "planner/data/planner_data.hpp"

namespace planner {

// Whether a company number on a form is the company of the forms.
inline bool is_own(const PlannerData& m, double company) { return company == m.calc.forms_company; }

// trunc(x + 0.5), truncation toward zero.
double round0(double x);

// The constant payment per period that, over m = final_period - forms_period
// periods at `rate` percent, reduces `principal` to `repayment`. At a rate
// of 0 the difference is paid in m equal parts; when the final period is not
// after forms_period the difference is due at once.
double annuity_payment(double principal, double repayment, double rate, double final_period,
                       int forms_period);

// Payment per period on a bond issued for `amount` at `rate` percent, repaid
// over `term_periods` periods; in equal parts at a rate of 0, at once when
// the term is not positive.
double bond_payment(double amount, double rate, double term_periods);

// Freight of `units` of product p shipped from area `origin` to area
// `destination`, by surface or by air, with the discount above the break.
// 0 for an origin outside 1..3; destination (1..3) and product (1..2) must be valid.
double freight_cost(const CompanyData& company, int origin, int destination, int product,
                    double units, bool surface);

// An industrial sale as both its seller and its buyer book it.
struct IndustrialSale {
    int seller_area;
    int buyer_area;  // the freight's destination too
    int product;
    double units;
    int currency;
    double value;  // the cash part of the sale, in `currency`
    bool convert;  // the seller converts a foreign currency into its local one
    bool surface;  // shipped by surface, not by air
};

// The seller's receipt in its area (in local currency, converted with
// commission, or kept in the foreign currency) and the freight it pays.
void book_sale_for_seller(const CompanyData& company, CalcState& calc, const IndustrialSale& sale);
// The buyer's payment in its area, in local or in foreign currency.
void book_sale_for_buyer(CalcState& calc, const IndustrialSale& sale);

// One payment of a currency exchange (hedging): booked only when due.
struct ExchangePayment {
    bool due;
    int currency;
    double amount;
};

// The own company's side of a currency exchange: what it pays goes out,
// what the other party pays comes in.
void book_exchange_side(CalcState& calc, const ExchangePayment& pays, const ExchangePayment& receives);

}  // namespace planner
