// Notices the calculation shows on CFABORT.AID: missing files, a period
// mismatch, records that could not be booked.
#pragma once

#include <string>
#include <string_view>

#include "channel/channel.hpp"
#include "planner/data/calc_state.hpp"

namespace planner {

// Shows the two ERRMESS lines and waits for a key.
void show_notice(channel::Channel& ch, std::string_view line1, std::string_view line2);

// "Company data is for period  7 while forms are for period  6."
std::string period_mismatch_text(double current_period, int forms_period);

// The one notice per calculation about records that could not be booked;
// nothing when every record was bookable.
void show_skipped_records(const SkippedRecords& skipped, channel::Channel& ch);

}  // namespace planner
