// The screens the input menu opens. Each returns to the input menu when the
// participant leaves it; the input menu recalculates when it is left.
#pragma once

#include "channel/channel.hpp"
#include "planner/screens/planner_model.hpp"

namespace planner {

// Assumptions of area 1..3, or of the home office for area 4.
void edit_assumptions(PlannerModel& model, channel::Channel& ch, int area);
// Estimates of area 1..3, or of the home office for area 4.
void edit_estimates(PlannerModel& model, channel::Channel& ch, int area);
// Currency values and the exchange-rate table.
void edit_exchange_rates(PlannerModel& model, channel::Channel& ch);

}  // namespace planner
