// The exchange-rate table derived from the currency values.
#pragma once

#include "planner/data/company_data.hpp"

namespace planner {

// Three decimals: trunc(x * 1000 + 0.5) / 1000 (halves of positive values round up).
double round3(double x);

// Rebuilds exchange_rate from currency_value and extra_currency_count, then
// stores the currency values relative to currency 1.
void build_exchange_rates(CompanyData& company);

}  // namespace planner
