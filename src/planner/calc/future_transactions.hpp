// The future transactions file DECFOR.FUT: payments agreed in earlier
// periods that fall due in the period of the forms.
#pragma once

#include <string_view>

#include "planner/calc/calc_notices.hpp"
#include "planner/data/planner_data.hpp"

namespace planner {

inline constexpr std::size_t future_transaction_length = 190;

// Books the transactions of records 2..N that concern forms_period and
// forms_company. A missing file is a notice and books nothing.
void load_future_transactions(PlannerData& model, Notices& notices);

// Books one transaction record by its four-character code; "XXXX", "FL1 "
// and unknown codes are skipped.
void book_future_transaction(PlannerData& model, std::string_view file_name, int record_number,
                             std::string_view record);

}  // namespace planner
