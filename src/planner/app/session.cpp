/*
 * Calls the calculation first, then the main menu, whose summary reads model.calc.
 */
#include "planner/app/session.hpp"

#include "planner/app/main_menu.hpp"
#include "planner/screens/notices.hpp"

namespace planner {

void run_session(PlannerModel& model, channel::Channel& ch) {
    calculate_and_show_notices(model, ch);
    main_menu(model, ch);
}

}  // namespace planner
