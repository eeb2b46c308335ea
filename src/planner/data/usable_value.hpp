// Which numbers from the planner's binary files the calculation can work
// with. A NaN or an infinity would pass into every total it is part of, and
// so would a value so large that the calculation's products overflow: no
// company holds an amount of 10^15 (the figures are kept to 15 digits).
#pragma once

#include <cmath>
#include <string>

namespace planner {

inline constexpr double largest_usable_value = 1e15;

// Why `value` cannot be planned with, or empty when it can.
inline std::string unusable_value_reason(double value) {
    if (!std::isfinite(value)) return "is not a number";
    if (std::fabs(value) >= largest_usable_value) return "is too large to plan with";
    return {};
}

}  // namespace planner
