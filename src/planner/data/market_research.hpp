// Prices of market-research studies from the company data's price classes.
#pragma once

#include "planner/data/company_data.hpp"

namespace planner {

// Price of a market-research study, or -1.0 when the code has no price.
double market_research_price(const CompanyData& company, double code);

// A zero estimate becomes the sum of the prices of the obligatory studies.
void fill_market_research_estimate(const CompanyData& company, Estimates& estimates);

}  // namespace planner
