/*
 * Checks the blank-trimming and fixed-width helpers on short literal texts, with no state shared
 * between the tests. The padding helpers differ in how they treat a text longer than the width:
 * left_aligned and right_aligned keep its start, while right_aligned_or_stars gives stars instead.
 */
#include "shared/text.hpp"

#include <gtest/gtest.h>

namespace {

TEST(TrimBlanks, DropsBlanksAtBothEndsOnly) {
    EXPECT_EQ(shared::trim_blanks("  A:DECFOR.TXT  "), "A:DECFOR.TXT");
    EXPECT_EQ(shared::trim_blanks(" A B "), "A B");
    EXPECT_EQ(shared::trim_blanks("    "), "");
    EXPECT_EQ(shared::trim_blanks(""), "");
}

TEST(LeftAligned, PadsOrCutsToTheWidth) {
    EXPECT_EQ(shared::left_aligned("AB", 4), "AB  ");
    EXPECT_EQ(shared::left_aligned("ABCDEF", 4), "ABCD");
    EXPECT_EQ(shared::left_aligned("", 2), "  ");
}

TEST(WithoutTrailingBlanks, KeepsLeadingBlanks) {
    EXPECT_EQ(shared::without_trailing_blanks("  AB  "), "  AB");
    // A text of blanks alone counts as trailing blanks and becomes empty.
    EXPECT_EQ(shared::without_trailing_blanks("   "), "");
}

TEST(RightAligned, PadsOnTheLeftOrCuts) {
    EXPECT_EQ(shared::right_aligned("NORTH", 8), "   NORTH");
    EXPECT_EQ(shared::right_aligned("ABCDEF", 4), "ABCD");  // the text's start is kept
    EXPECT_EQ(shared::right_aligned("", 2), "  ");
}

TEST(RightAlignedOrStars, FillsExactlyTheWidth) {
    // The number of stars follows the width, not the text: six characters in a width of 5 give
    // five stars.
    struct Case {
        std::string_view text;
        std::size_t width;
        std::string_view expected;
    } cases[] = {
        {"42", 5, "   42"},
        {"12345", 5, "12345"},   // exact fit keeps every character
        {"123456", 5, "*****"},  // one too long is never cut
        {"", 3, "   "},
        {"-0.5", 4, "-0.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shared::right_aligned_or_stars(c.text, c.width), c.expected) << c.text << " in " << c.width;
}

}  // namespace
