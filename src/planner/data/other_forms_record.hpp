// Fixed-width fields of the other parties' forms records: Iw integers
// (asterisks when too wide), Fw.d reals and Aw texts, blank-padded.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace planner {

// Integer right-aligned in `width`; `width` asterisks when it does not fit.
std::string format_iw(long long value, int width);
// Real right-aligned in `width` with `decimals` places; asterisks when too wide.
std::string format_fwd(double value, int width, int decimals);

// An Iw field: blanks read as 0; nullopt when the text is not a whole number.
std::optional<int> parse_iw(std::string_view field);
// An Fw.d field: blanks read as 0; without a decimal point the last
// `decimals` digits are the decimals; nullopt when not a number.
std::optional<double> parse_fwd(std::string_view field, int decimals);

}  // namespace planner
