#include "planner/app/session.hpp"

#include "planner/app/main_menu.hpp"
#include "planner/calc/cash_flow.hpp"

namespace planner {

void run_session(PlannerModel& model, channel::Channel& ch) {
    calculate_cash_flow(model, ch);
    int selection = 1;
    int ran = 0;
    main_menu(model, ch, selection, ran);
}

}  // namespace planner
