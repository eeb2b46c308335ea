// The notices a calculation finds: missing files, a period mismatch,
// records that could not be booked. The calculation only collects them;
// the screens show them, in order, after it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "planner/data/calc_state.hpp"

namespace planner {

// The two lines of a notice (ERRMESS 1 and 2 of CFABORT.AID).
struct Notice {
    std::string line1;
    std::string line2;
    bool operator==(const Notice&) const = default;
};

using Notices = std::vector<Notice>;

// "Company data is for period  7 while forms are for period  6."
std::string period_mismatch_text(double current_period, int forms_period);

// The one notice per calculation about records that could not be booked;
// nothing when every record was bookable.
void note_skipped_records(const SkippedRecords& skipped, Notices& notices);

}  // namespace planner
