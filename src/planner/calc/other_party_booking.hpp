// Booking of the other parties' forms (DECFOR.OTH) into the result tables.
#pragma once

#include "planner/data/planner_data.hpp"

namespace planner {

// Called by calculate_cash_flow after the future transactions. Forms that
// cannot be booked are counted in model.calc.skipped (SkippedRecords::note).
void load_other_party_forms(PlannerData& model);

}  // namespace planner
