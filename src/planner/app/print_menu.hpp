// The main menu's "Print area, Home Office or all" item.
#pragma once

#include "channel/channel.hpp"
#include "planner/screens/planner_model.hpp"

namespace planner {

void run_print_menu(PlannerModel& model, channel::Channel& ch);

}  // namespace planner
