// The main menu's "View area or Home Office" item.
#pragma once

#include "channel/channel.hpp"
#include "planner/screens/planner_model.hpp"

namespace planner {

void run_views_menu(PlannerModel& model, channel::Channel& ch);

}  // namespace planner
