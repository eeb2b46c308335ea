// The fixed-width number fields of both programs' files, screens and printed
// reports. Every field is exactly `width` characters, right-aligned, and all
// asterisks when the number does not fit or is not a number: a field never
// grows and never shows a cut number.
#pragma once

#include <string>

namespace shared {

// How a real is rounded to its decimals.
enum class Rounding {
    // The nearest decimal of the binary value, as the C library writes it
    // (the forms files and the chart files).
    nearest,
    // Half a unit of the last decimal rounds away from zero (the result lists
    // and the printed amounts: 1234.5 is 1235, -2.5 is -3).
    halves_away_from_zero,
};

// Whether a real between -1 and 1 keeps its 0 before the point ("0.25" or ".25").
enum class LeadingZero { written, dropped };

// Iw.m: an integer with at least `min_digits` digits (leading zeros), then
// right-aligned.
std::string fixed_int(long long value, int width, int min_digits = 1);

// Iw of a real's whole part (cut towards zero): a period or a count kept as a real.
std::string fixed_whole(double value, int width);

// Fw.d: a real with `decimals` decimals (0 to 10 when halves round away from
// zero). A value that rounds to zero has no sign ("0.00", never "-0.00"); with
// 0 decimals the point is still written ("1235.") when halves round away from
// zero, and left out ("1235") when rounding to the nearest.
std::string fixed_real(double value, int width, int decimals, Rounding rounding = Rounding::nearest,
                       LeadingZero leading_zero = LeadingZero::written);

}  // namespace shared
