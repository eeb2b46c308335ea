// The planner's file-name record: every name 16 characters, blank-padded,
// optionally with the drive letter and colon chosen at start-up.
#pragma once

#include "shared/table.hpp"

namespace planner {

struct FileNames {
    shared::FixedText<16> company_data{"COMPANY.DAT"};
    shared::FixedText<16> decision_forms{"DECFOR.TXT"};
    shared::FixedText<16> other_forms{"DECFOR.OTH"};
    shared::FixedText<16> future_transactions{"DECFOR.FUT"};
    shared::FixedText<16> estimates{"COMPANY.EST"};
    shared::FixedText<16> memo_library{"CASH.LBR"};
};

}  // namespace planner
