// The planner's one model object: owned by main, passed by reference. The
// data and result tables, and what the screens remember between passes.
#pragma once

#include "planner/data/planner_data.hpp"
#include "planner/screens/list_buffer.hpp"
#include "planner/screens/other_forms_state.hpp"

namespace planner {

struct PlannerModel : PlannerData {
    ListBuffer list;
    OtherFormsState other_forms;
    // The print menu's last choice (0 before the first); highlighted next time.
    int print_selection = 0;
};

}  // namespace planner
