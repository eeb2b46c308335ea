// A second, deliberately plain computation of the cash flow, written from the
// booking rules alone, to compare the engine against on generated companies.
// It reads the three forms files itself (straight from their paths, not
// through the platform layer) and touches nothing but its own result.
#pragma once

#include <filesystem>

#include "planner/data/calc_state.hpp"
#include "planner/data/company_data.hpp"

namespace refcalc {

struct ForecastFiles {
    std::filesystem::path decision_forms;       // DECFOR.TXT
    std::filesystem::path future_transactions;  // DECFOR.FUT
    std::filesystem::path other_forms;          // DECFOR.OTH
};

struct Result {
    planner::CalcState calc;  // the five tables, header values and skipped count
    shared::Table<double, 2, 3, 2, 3> production_units;
    shared::Table<double, 2, 2, 3> production_digit;
    shared::Table<double, 3> auto_conversion;
};

// `calc_before` supplies the header values kept when DECFOR.TXT is missing.
Result calculate(const planner::CompanyData& company, const planner::Estimates& estimates,
                 const ForecastFiles& files, const planner::CalcState& calc_before = {});

// Shared rules, exposed so their worked examples can be checked directly.
double round0(double x);
double tiered_interest(double x, double brk, double low, double high);
double annuity_payment(double principal, double repayment, double rate, double final_period,
                       int forms_period);
double bond_payment(double amount, double rate, double term);
double market_research_price(const planner::CompanyData& company, double code);

}  // namespace refcalc
