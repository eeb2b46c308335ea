// The participant's estimates file (COMPANY.EST): 15 records of 48 bytes.
#pragma once

#include <string>
#include <string_view>

#include "planner/data/company_data.hpp"

namespace planner {

inline constexpr int estimates_record_count = 15;

// Reads the 15 records. A missing file gives all estimates 0; the file itself
// is first written by save_estimates, so that a run that stops early (end of
// input, a bad company data file) leaves no file behind. Throws
// platform::FileError naming the file and record when it is short;
// `estimates` is then left as it was.
void load_estimates(std::string_view file_name, Estimates& estimates);
// Writes all 15 records, replacing the file atomically.
void save_estimates(std::string_view file_name, const Estimates& estimates);
// The 15 records as save_estimates writes them.
std::string estimates_bytes(const Estimates& estimates);

}  // namespace planner
