/*
 * Shows two-line notices one at a time, each waiting for a key, and runs the cash-flow calculation
 * with its notices shown before the calculation screen closes.
 */
#include "planner/screens/notices.hpp"

#include <string>

#include "planner/calc/cash_flow.hpp"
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

void show_notices(channel::Channel& ch, const Notices& notices) {
    for (const Notice& notice : notices) show_notice(ch, notice.line1, notice.line2);
}

void calculate_and_show_notices(PlannerData& model, channel::Channel& ch) {
    ch.send("OPEN,CFCALC.AID");
    Notices notices;
    try {
        notices = calculate_cash_flow(model);
    } catch (const CalculationStopped& stopped) {
        // Taken from the exception because the local notices were never assigned; it holds the
        // ones found before the stop.
        show_notices(ch, stopped.notices);
        throw;
    }
    show_notices(ch, notices);
    ch.send("CLOSE");
}

}  // namespace planner
