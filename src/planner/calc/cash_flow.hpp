// The cash-flow calculation engine.
#pragma once

#include "planner/calc/calc_notices.hpp"
#include "planner/data/currency_slots.hpp"
#include "planner/data/planner_data.hpp"
#include "shared/table.hpp"

namespace planner {

// Clears the results, books the decision forms, the future transactions and
// the other parties' forms, then works out totals, conversions, interest,
// values of holdings, supplier credit and final cash. Writes no file and
// shows nothing: returns the notices it found, in the order to show them.
// A forms file that cannot be read throws platform::FileError (as
// CalculationStopped when notices were found before it).
Notices calculate_cash_flow(PlannerData& model);

// Interest on x >= 0: the low rate up to the break, the high rate above it.
double tiered_interest(double x, double brk, double low_rate, double high_rate);

}  // namespace planner
