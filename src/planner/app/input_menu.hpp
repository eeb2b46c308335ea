// The input menu: assumptions, estimates, exchange rates, other parties'
// forms, with the area chooser for the first two.
#pragma once

#include "channel/channel.hpp"
#include "planner/screens/planner_model.hpp"

namespace planner {

// Always ends with a cash-flow calculation, so the summary is current.
void input_menu(PlannerModel& model, channel::Channel& ch);

}  // namespace planner
