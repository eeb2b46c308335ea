#include "planner/app/print_layout.hpp"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using planner::PrintUnit;

TEST(PrintUnit, CarriageControlMovesThePaper) {
    struct Case {
        std::vector<std::string> records;
        std::string bytes;
    };
    const Case cases[] = {
        // Right after opening: a blank sends nothing, a "0" one line end.
        {{" A", " B"}, "A\r\nB\r\n"},
        {{"0A", "0B"}, "\r\nA\r\n\r\nB\r\n"},
        {{"1A", "1B"}, "\r\n\f\b \rA\r\n\f\b \rB\r\n"},
        {{" ", " ", "0"}, "\r\n\r\n\r\n\r\n"},
        {{}, "\r\n"},
    };
    for (const auto& c : cases) {
        PrintUnit unit;
        for (const auto& r : c.records) unit.record(r);
        EXPECT_EQ(unit.close(), c.bytes) << ::testing::PrintToString(c.records);
    }
}

TEST(PrintUnit, EachOpeningStartsWithTheFirstRecordRule) {
    PrintUnit unit;
    unit.record(" A");
    EXPECT_EQ(unit.close(), "A\r\n");
    unit.record(" B");
    EXPECT_EQ(unit.close(), "B\r\n");
}

TEST(PrintFields, AmountsAreWholeWithThePointOrAsterisks) {
    struct Case {
        double value;
        std::string text;
    };
    const Case cases[] = {
        {0, "        0."},
        {1234.5, "     1235."},
        {-1234.5, "    -1235."},
        {-0.4, "        0."},
        {999999999.4, "999999999."},
        {999999999.5, "**********"},
        {1e9, "**********"},
        {-99999999.4, "-99999999."},
        {-99999999.6, "**********"},
        {1e300, "**********"},
        {std::numeric_limits<double>::quiet_NaN(), "**********"},
        {-std::numeric_limits<double>::infinity(), "**********"},
    };
    for (const auto& c : cases) EXPECT_EQ(planner::amount_field(c.value), c.text) << c.value;
}

TEST(PrintFields, IntegersTextsAndPlacedLines) {
    EXPECT_EQ(planner::integer_field(7, 3), "  7");
    EXPECT_EQ(planner::integer_field(1000, 3), "***");
    EXPECT_EQ(planner::integer_field(-5, 3), " -5");
    EXPECT_EQ(planner::integer_field(3, 4, 3), " 003");
    EXPECT_EQ(planner::integer_field(12345, 4, 3), "****");
    EXPECT_EQ(planner::right_field("NORTH   ", 8), "   NORTH");
    EXPECT_EQ(planner::right_field(" A ", 4), "   A");
    EXPECT_EQ(planner::left_field("LONGER THAN", 6), "LONGER");

    planner::PrintLine line;
    line.put(1, "AB");
    line.put(131, "XYZ");  // cut at position 132
    const auto record = line.record('0');
    ASSERT_EQ(record.size(), 133u);
    EXPECT_EQ(record.substr(0, 3), "0AB");
    EXPECT_EQ(record.substr(130), " XY");
}
