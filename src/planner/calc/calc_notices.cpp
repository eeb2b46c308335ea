#include "planner/calc/calc_notices.hpp"

#include "shared/fixed_width.hpp"
#include "shared/key_wait.hpp"

namespace planner {

void show_notice(channel::Channel& ch, std::string_view line1, std::string_view line2) {
    ch.send("OPEN,CFABORT.AID");
    ch.send("DISPLAY,ERRMESS,1,=" + std::string(line1));
    ch.send("DISPLAY,ERRMESS,2,=" + std::string(line2));
    ch.send("EXIT,ESC=A");
    shared::wait_for_key(ch);
    ch.send("CLOSE");
}

std::string period_mismatch_text(double current_period, int forms_period) {
    return "Company data is for period " + shared::fixed_whole(current_period + 1, 2) + " while forms are" +
           " for period " + shared::fixed_whole(forms_period, 2) + ".";
}

void show_skipped_records(const SkippedRecords& skipped, channel::Channel& ch) {
    if (skipped.count == 0) return;
    const std::string count = std::to_string(skipped.count);
    const std::string line1 = skipped.count == 1 ? "1 form record could not be booked; the first:"
                                                 : count + " form records could not be booked; the first:";
    std::string_view first = skipped.first.view();
    while (!first.empty() && first.back() == ' ') first.remove_suffix(1);
    show_notice(ch, line1, first);
}

}  // namespace planner
