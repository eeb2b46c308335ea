/*
 * Words the notices on a period mismatch and on skipped form records, the latter as one notice
 * with the count and the first record's description.
 */
#include "planner/calc/calc_notices.hpp"

#include "shared/fixed_width.hpp"

namespace planner {

std::string period_mismatch_text(double current_period, int forms_period) {
    // The data holds the last finished period, so a current_period of 6 is shown as 7.
    return "Company data is for period " + shared::fixed_whole(current_period + 1, 2) + " while forms are" +
           " for period " + shared::fixed_whole(forms_period, 2) + ".";
}

void note_skipped_records(const SkippedRecords& skipped, Notices& notices) {
    if (skipped.count == 0) return;
    const std::string count = std::to_string(skipped.count);
    const std::string line1 = skipped.count == 1 ? "1 form record could not be booked; the first:"
                                                 : count + " form records could not be booked; the first:";
    // Trailing blanks are padding, and an entirely blank text becomes empty.
    std::string_view first = skipped.first.view();
    while (!first.empty() && first.back() == ' ') first.remove_suffix(1);
    notices.push_back({line1, std::string(first)});
}

}  // namespace planner
