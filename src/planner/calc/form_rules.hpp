// The booking rules of the own decision forms, one per code, each reading
// its record through a FormReader and booking only when every field it
// needs is usable.
#pragma once

#include "planner/data/form_fields.hpp"
#include "planner/data/planner_data.hpp"

namespace planner::form_rules {

void book_a1(PlannerData& m, FormReader& f);
void book_a2(PlannerData& m, FormReader& f);
void book_a3(PlannerData& m, FormReader& f);
void book_w1(PlannerData& m, FormReader& f);
void book_w2(PlannerData& m, FormReader& f);
void book_w3(PlannerData& m, FormReader& f);
void book_h1(PlannerData& m, FormReader& f);
void book_h2(PlannerData& m, FormReader& f);
void book_h3(PlannerData& m, FormReader& f);
void book_h4(PlannerData& m, FormReader& f);
void book_h5(PlannerData& m, FormReader& f);
void book_h6(PlannerData& m, FormReader& f);
void book_h7(PlannerData& m, FormReader& f);
void book_l1(PlannerData& m, FormReader& f);
void book_l2(PlannerData& m, FormReader& f);

}  // namespace planner::form_rules
