/*
 * Checks, row by row, the text that numbers take in fixed-width columns. A row gives a value and
 * its layout, and the result must match to the character, padding included: right-aligned, or a
 * field full of asterisks when the value does not fit. Reals go through fixed_real with a rounding
 * rule and a choice about the leading zero, integers through fixed_int with a minimum number of
 * digits, and the whole part of a real through fixed_whole. A failing row does not stop the ones
 * after it.
 */
#include "shared/fixed_width.hpp"

#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

using shared::LeadingZero;
using shared::Rounding;

// Used as input alone, where it must come out as asterisks; as NaN is unequal to itself, it could
// not serve as an expected value.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Fw.d in the layouts both programs write: forms files (nearest, 0 written),
// chart files (nearest, 0 dropped), result lists (halves away, F14.d) and
// printed amounts (halves away, F10.0).
TEST(FixedReal, EveryLayoutRoundsSignsAndOverflowsAsWritten) {
    // The two rules part at exact halves: 12.5 gives 12 with nearest, -2.5 gives -3 with halves
    // away. In these rows the latter also keeps the point when there are no decimals.
    constexpr Rounding nearest = Rounding::nearest;
    constexpr Rounding away = Rounding::halves_away_from_zero;
    constexpr LeadingZero kept = LeadingZero::written;
    // Turns 0.25 into .25 and -0.25 into -.25, but a lone zero without decimals is still written.
    constexpr LeadingZero dropped = LeadingZero::dropped;
    struct Case {
        double value;
        int width, decimals;
        Rounding rounding;
        LeadingZero zero;
        const char* text;
    };
    // Whether a value fits is decided after rounding: 999999999.4 takes nine digits and a point,
    // exactly 10, while 999999999.5 rounds up to ten digits and overflows. A negative value that
    // rounds to zero loses its sign. 1.0 with 11 decimals would need just 13 of its 14 places, so
    // there the decimals are refused, not the width.
    const Case cases[] = {
        // forms files
        {0.25, 6, 2, nearest, kept, "  0.25"},
        {-0.004, 8, 2, nearest, kept, "    0.00"},
        {12.5, 4, 0, nearest, kept, "  12"},  // the C library rounds the exact half to even
        {123456.0, 5, 0, nearest, kept, "*****"},
        {1e300, 10, 2, nearest, kept, "**********"},
        // chart files (F12.2)
        {1234.5, 12, 2, nearest, dropped, "     1234.50"},
        {-1234.5, 12, 2, nearest, dropped, "    -1234.50"},
        {0.999, 12, 2, nearest, dropped, "        1.00"},
        {0.004, 12, 2, nearest, dropped, "         .00"},
        {0.25, 12, 2, nearest, dropped, "         .25"},
        {-0.25, 12, 2, nearest, dropped, "        -.25"},
        {-0.001, 12, 2, nearest, dropped, "         .00"},
        {0.3, 3, 0, nearest, dropped, "  0"},
        {999999999.99, 12, 2, nearest, dropped, "999999999.99"},
        {-99999999.99, 12, 2, nearest, dropped, "-99999999.99"},
        {-999999999.99, 12, 2, nearest, dropped, "************"},
        {1.5e10, 12, 2, nearest, dropped, "************"},
        {nan, 12, 2, nearest, dropped, "************"},
        // result lists (F14.d)
        {1234.5, 14, 0, away, kept, "         1235."},
        {-2.5, 14, 0, away, kept, "           -3."},
        {0.125, 14, 2, away, kept, "          0.13"},
        {-0.004, 14, 2, away, kept, "          0.00"},
        {12.345678, 14, 2, away, kept, "         12.35"},
        {-1234567.891, 14, 2, away, kept, "   -1234567.89"},
        {9999999999999.0, 14, 0, away, kept, "9999999999999."},
        {10000000000000.0, 14, 0, away, kept, "**************"},
        {-999999999999.0, 14, 0, away, kept, "-999999999999."},
        {-9999999999999.0, 14, 0, away, kept, "**************"},
        {1e300, 14, 2, away, kept, "**************"},
        {1.0, 14, 11, away, kept, "**************"},  // more decimals than a double holds
        {inf, 14, 2, away, kept, "**************"},
        {-inf, 14, 0, away, kept, "**************"},
        // printed amounts (F10.0)
        {0, 10, 0, away, kept, "        0."},
        {-0.4, 10, 0, away, kept, "        0."},
        {-1234.5, 10, 0, away, kept, "    -1235."},
        {999999999.4, 10, 0, away, kept, "999999999."},
        {999999999.5, 10, 0, away, kept, "**********"},
        {-99999999.4, 10, 0, away, kept, "-99999999."},
        {-99999999.6, 10, 0, away, kept, "**********"},
        {nan, 10, 0, away, kept, "**********"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shared::fixed_real(c.value, c.width, c.decimals, c.rounding, c.zero), c.text)
            << c.value << " in F" << c.width << "." << c.decimals;
}

// Iw.m of integers (forms files, chart files, print headings) and Iw of a
// real's whole part (the period in a notice).
TEST(FixedInt, DigitsSignsAndOverflow) {
    struct Case {
        long long value;
        int width, min_digits;
        const char* text;
    };
    // Zeros pad up to the minimum digits and the sign comes on top: -3 with three digits is -003,
    // four characters. The smallest long long has no positive counterpart, so its digits cannot be
    // had by plain negation; with the sign it fills all 20 places.
    const Case cases[] = {
        {7, 3, 1, "  7"},
        {-5, 3, 1, " -5"},
        {1000, 3, 1, "***"},
        {3, 4, 3, " 003"},
        {-3, 5, 3, " -003"},
        {12345, 4, 3, "****"},
        {1, 10, 1, "         1"},
        {std::numeric_limits<long long>::min(), 20, 1, "-9223372036854775808"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shared::fixed_int(c.value, c.width, c.min_digits), c.text) << c.value << " in I" << c.width;

    struct Whole {
        double value;
        const char* text;
    };
    // The fraction is cut off, not rounded, so 99.9 still fits in two places and -0.5 becomes 0
    // without a sign. 1e300 is beyond any long long, and converting it to one would be undefined,
    // so it has to be caught beforehand.
    const Whole wholes[] = {{7, " 7"},     {99.9, "99"},  {100, "**"}, {-9.5, "-9"},
                            {-10, "**"},   {-0.5, " 0"},  {nan, "**"}, {1e300, "**"}};
    for (const Whole& w : wholes) EXPECT_EQ(shared::fixed_whole(w.value, 2), w.text) << w.value;
}

}  // namespace
