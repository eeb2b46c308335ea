// The lines of the assumption and estimate lists: captions and values in the
// list buffer, and the way back from the buffer into the company data.
#pragma once

#include "planner/screens/list_buffer.hpp"
#include "planner/screens/planner_model.hpp"

namespace planner {

inline constexpr int area_assumption_lines = 57;
inline constexpr int home_assumption_lines = 34;
inline constexpr int area_estimate_lines = 26;
inline constexpr int home_estimate_lines = 6;

// Estimates of an area (1..3, 26 lines) or of the home office (4, 6 lines):
// fills captions and values 1..n of `list` and returns n. Later lines are
// left as they were.
int fill_estimate_lines(const PlannerModel& model, int area, ListBuffer& list);
// Copies values 1..n of `list` back into the estimates; returns n.
int store_estimate_lines(PlannerModel& model, int area, const ListBuffer& list);

// Assumptions of an area (1..3, 57 lines) or of the home office (4, 34 lines).
int fill_assumption_lines(const PlannerModel& model, int area, ListBuffer& list);
int store_assumption_lines(PlannerModel& model, int area, const ListBuffer& list);

}  // namespace planner
