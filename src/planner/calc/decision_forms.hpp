// The own decision forms file DECFOR.TXT: header, loading loop and the
// booking rules of the fifteen form codes.
#pragma once

#include <string_view>

#include "planner/calc/calc_notices.hpp"
#include "planner/data/planner_data.hpp"

namespace planner {

inline constexpr std::size_t decision_form_length = 140;

// Reads the header (forms_period, forms_company, printer_codes) and books
// every form of records 2..N. A missing file is a notice and books nothing.
void load_decision_forms(PlannerData& model, Notices& notices);

// Books one form record by its code (positions 2-3); unknown codes are
// skipped. A form that cannot be booked is counted in model.calc.skipped.
void book_decision_form(PlannerData& model, std::string_view file_name, int record_number,
                        std::string_view record);

}  // namespace planner
