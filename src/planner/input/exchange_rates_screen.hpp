// The exchange-rate screen's grid (the screen itself is an input screen).
#pragma once

#include "channel/channel.hpp"
#include "planner/screens/planner_model.hpp"

namespace planner {

// GR 1..5 take exchange_rate(i, 1); R 1..20 rows 2..5 of the grid, row r and
// column t showing exchange_rate(t, r).
void show_rate_grid(const PlannerModel& model, channel::Channel& ch);

}  // namespace planner
