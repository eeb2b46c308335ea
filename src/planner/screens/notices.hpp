// Notices on CFABORT.AID, and the calculation run under its own screen with
// the notices it found shown after it.
#pragma once

#include <string_view>

#include "channel/channel.hpp"
#include "planner/calc/calc_notices.hpp"
#include "planner/data/planner_data.hpp"

namespace planner {

// Shows the two ERRMESS lines and waits for a key.
void show_notice(channel::Channel& ch, std::string_view line1, std::string_view line2);

// Each in turn, as show_notice.
void show_notices(channel::Channel& ch, const Notices& notices);

// The cash-flow calculation on CFCALC.AID; each notice it found is shown
// and waits for a key before the screen closes. When a forms file cannot be
// read, the notices found before it are shown and the error goes on.
void calculate_and_show_notices(PlannerData& model, channel::Channel& ch);

}  // namespace planner
