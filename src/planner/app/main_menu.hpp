// The main menu on the summary screen: final cash and supplier credit of
// every area and of the home office; input, view, print, quit.
#pragma once

#include "channel/channel.hpp"
#include "planner/screens/planner_model.hpp"

namespace planner {

// Returns when the participant quits (item 4 or Esc).
void main_menu(PlannerModel& model, channel::Channel& ch);

// Draws the summary screen (CF1.AID with the check list and the summary).
void draw_summary_screen(const PlannerModel& model, channel::Channel& ch);

}  // namespace planner
