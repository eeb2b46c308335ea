// The notices a calculation finds: missing files, a period mismatch,
// records that could not be booked. The calculation only collects them;
// the screens show them, in order, after it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "planner/data/calc_state.hpp"
#include "platform/files.hpp"

namespace planner {

// The two lines of a notice (ERRMESS 1 and 2 of CFABORT.AID).
struct Notice {
    std::string line1;
    std::string line2;
    bool operator==(const Notice&) const = default;
};

using Notices = std::vector<Notice>;

// A forms file that cannot be read stops the calculation; the notices found
// before it travel with the error, so that they are still shown first.
struct CalculationStopped : platform::FileError {
    CalculationStopped(const platform::FileError& error, Notices found)
        : platform::FileError(error), notices(std::move(found)) {}
    Notices notices;
};

// "Company data is for period  7 while forms are for period  6."
std::string period_mismatch_text(double current_period, int forms_period);

// The one notice per calculation about records that could not be booked;
// nothing when every record was bookable.
void note_skipped_records(const SkippedRecords& skipped, Notices& notices);

}  // namespace planner
