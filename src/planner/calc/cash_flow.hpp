// The cash-flow calculation engine and the fixed currency tables it shares
// with the loaders.
#pragma once

#include "channel/channel.hpp"
#include "planner/app/planner_model.hpp"
#include "shared/table.hpp"

namespace planner {

// Clears the results, books the decision forms, the future transactions and
// the other parties' forms, then works out totals, conversions, interest,
// values of holdings, supplier credit and final cash. Writes no file.
void calculate_cash_flow(PlannerModel& model, channel::Channel& ch);

// The currency held in foreign-currency slot k (1..4) of area a (1..3).
int foreign_currency_table(int area, int slot);
// The inverse: 0 for the area's own currency, otherwise its slot.
// Only for area 1..3 and currency 1..5 (check outside data first).
int currency_slot_table(int area, int currency);

// Interest on x >= 0: the low rate up to the break, the high rate above it.
double tiered_interest(double x, double brk, double low_rate, double high_rate);

}  // namespace planner
