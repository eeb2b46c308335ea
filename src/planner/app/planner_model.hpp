// The planner's one model object: owned by main, passed by reference,
// fixed-size tables only.
#pragma once

#include "planner/app/list_buffer.hpp"
#include "planner/calc/calc_state.hpp"
#include "planner/data/company_data.hpp"
#include "planner/data/file_names.hpp"
#include "planner/input/other_forms_state.hpp"
#include "shared/names.hpp"

namespace planner {

struct PlannerModel {
    FileNames files;
    CompanyData company;
    Estimates estimates;
    shared::NameTable names;
    CalcState calc;
    ListBuffer list;
    OtherFormsState other_forms;
    // The print menu's last choice (0 before the first); highlighted next time.
    int print_selection = 0;
};

}  // namespace planner
