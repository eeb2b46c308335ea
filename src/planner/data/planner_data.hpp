// What the planner knows of the company: the files of the run, the loaded
// company data and estimates, the name table and the calculation's result
// tables. Fixed-size tables only.
#pragma once

#include "planner/data/calc_state.hpp"
#include "planner/data/company_data.hpp"
#include "planner/data/file_names.hpp"
#include "shared/names.hpp"

namespace planner {

struct PlannerData {
    FileNames files;
    CompanyData company;
    Estimates estimates;
    shared::NameTable names;
    CalcState calc;
};

}  // namespace planner
