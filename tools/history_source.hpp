// COMPANY.DBK from its description (history.desc).
//
//   periods 15
//   <K> <growth %> <wiggle %> v1 ... v6     # record K of every period block
//   <K> cumulative <K1> <K2> ...            # running total of records K1+K2+...
//
// v1..v6 are the values of period 1 (product X in areas 1-3, then product Y
// in areas 1-3; for the ratio records the six places). Period p gets
// v × (1 + growth/100)^(p-1) × (1 + wiggle/100 × sin(0.9 p + K)), rounded to
// whole numbers when all six values of the line are whole, else to cents.
// Record 1 holds the number of periods as a 32-bit integer; period p fills
// records 39 (p-1) + 2 to 39 p + 1. Records not described stay 0.
#pragma once

#include <string>
#include <string_view>

namespace sample {

inline constexpr int history_block_records = 39;

std::string build_history_file(std::string_view file_label, std::string_view description);

}  // namespace sample
