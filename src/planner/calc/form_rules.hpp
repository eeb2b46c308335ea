// The booking rules of the own decision forms, one per code, each reading
// its record through a FormReader and booking only when every field it
// needs is usable.
#pragma once

#include "planner/app/planner_model.hpp"
#include "planner/calc/form_fields.hpp"

namespace planner::form_rules {

void book_a1(PlannerModel& m, FormReader& f);
void book_a2(PlannerModel& m, FormReader& f);
void book_a3(PlannerModel& m, FormReader& f);
void book_w1(PlannerModel& m, FormReader& f);
void book_w2(PlannerModel& m, FormReader& f);
void book_w3(PlannerModel& m, FormReader& f);
void book_h1(PlannerModel& m, FormReader& f);
void book_h2(PlannerModel& m, FormReader& f);
void book_h3(PlannerModel& m, FormReader& f);
void book_h4(PlannerModel& m, FormReader& f);
void book_h5(PlannerModel& m, FormReader& f);
void book_h6(PlannerModel& m, FormReader& f);
void book_h7(PlannerModel& m, FormReader& f);
void book_l1(PlannerModel& m, FormReader& f);
void book_l2(PlannerModel& m, FormReader& f);

}  // namespace planner::form_rules
