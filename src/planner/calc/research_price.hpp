// Price of a market-research study by its code.
#pragma once

#include "planner/data/company_data.hpp"

namespace planner {

// The price of the study's class, or -1.0 when the code has no price
// (0, above research_code_limit, 50, 60, 70, not a whole number).
double market_research_price(const CompanyData& company, double code);

}  // namespace planner
