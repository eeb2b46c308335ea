// The four list screens of assumptions and estimates (the input menu reaches
// them through edit_assumptions and edit_estimates).
#pragma once

#include "channel/channel.hpp"
#include "planner/screens/planner_model.hpp"

namespace planner {

void edit_area_assumptions(PlannerModel& model, channel::Channel& ch, int area);  // area 1..3
void edit_home_office_assumptions(PlannerModel& model, channel::Channel& ch);
// Area 1..3; 4 is the home office.
void edit_area_estimates(PlannerModel& model, channel::Channel& ch, int area);
void edit_home_office_estimates(PlannerModel& model, channel::Channel& ch);

}  // namespace planner
