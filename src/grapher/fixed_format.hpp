// Fixed-width number and text layouts of the chart files and worksheets.
#pragma once

#include <string>
#include <string_view>

#include "shared/text.hpp"

namespace grapher {

// A real right-aligned in `width` with `decimals` decimals; no 0 before the
// decimal point when the whole part is 0 (.25, -.25, .00); asterisks filling
// the field when the value does not fit or is not a number.
std::string fixed_real(double value, int width, int decimals);
// A 12-position real with 2 decimals, the number layout of every chart file.
inline std::string real12(double value) { return fixed_real(value, 12, 2); }
// An integer right-aligned in `width`; asterisks when it does not fit.
std::string fixed_int(long long value, int width);
// `text` blank-padded or cut to exactly `width` characters.
inline std::string padded(std::string_view text, std::size_t width) { return shared::left_aligned(text, width); }
// `text` right-aligned in `width` (cut to its first `width` characters).
std::string right_aligned(std::string_view text, std::size_t width);
// `text` without trailing blanks.
inline std::string_view trim_right(std::string_view text) { return shared::without_trailing_blanks(text); }

}  // namespace grapher
