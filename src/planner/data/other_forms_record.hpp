// Reading the fixed-width fields of the other parties' forms records (Iw
// integers and Fw.d reals; shared/fixed_width.hpp writes them).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace planner {

// An Iw field: blanks read as 0; nullopt when the text is not a whole number.
std::optional<int> parse_iw(std::string_view field);
// An Fw.d field: blanks read as 0; without a decimal point the last
// `decimals` digits are the decimals; nullopt when not a number.
std::optional<double> parse_fwd(std::string_view field, int decimals);

}  // namespace planner
