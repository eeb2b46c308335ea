// The nine editors of the other parties' forms. r = 0 enters a new form and
// appends it to DECFOR.OTH; r > 0 shows record r, lets the user change it
// and rewrites it in place; r < 0 shows record -r and returns at once.
#pragma once

#include <string_view>

#include "channel/channel.hpp"
#include "planner/screens/planner_model.hpp"

namespace planner {

void edit_form_h3(PlannerModel& model, channel::Channel& ch, int& r);
void edit_form_h4(PlannerModel& model, channel::Channel& ch, int& r);
void edit_form_h5(PlannerModel& model, channel::Channel& ch, int& r);
void edit_form_h6(PlannerModel& model, channel::Channel& ch, int& r);
void edit_form_h7(PlannerModel& model, channel::Channel& ch, int& r);
void edit_form_w1(PlannerModel& model, channel::Channel& ch, int& r);
void edit_form_w2(PlannerModel& model, channel::Channel& ch, int& r);
void edit_form_l1(PlannerModel& model, channel::Channel& ch, int& r);
void edit_form_l2(PlannerModel& model, channel::Channel& ch, int& r);

// The editor of a form code ("H3" ... "L2"); false for an unknown code.
bool edit_form_of_code(std::string_view code, PlannerModel& model, channel::Channel& ch, int& r);

}  // namespace planner
