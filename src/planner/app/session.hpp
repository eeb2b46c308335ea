// What the planner does between loading and saving: the first calculation
// and the main menu.
#pragma once

#include "channel/channel.hpp"
#include "planner/screens/planner_model.hpp"

namespace planner {

void run_session(PlannerModel& model, channel::Channel& ch);

}  // namespace planner
