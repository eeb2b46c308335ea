/*
 * Checks how print records become printer bytes through the carriage control in their first
 * character, and how a line is filled by position.
 */
#include "planner/app/print_layout.hpp"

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
        // A new unit per case, because the first record follows its own rule.
        PrintUnit unit;
        for (const auto& r : c.records) unit.record(r);
        EXPECT_EQ(unit.close(), c.bytes) << ::testing::PrintToString(c.records);
    }
}

// close() must put the unit back to its opening state; otherwise the second result would start
// with CR LF.
TEST(PrintUnit, EachOpeningStartsWithTheFirstRecordRule) {
    PrintUnit unit;
    unit.record(" A");
    EXPECT_EQ(unit.close(), "A\r\n");
    unit.record(" B");
    EXPECT_EQ(unit.close(), "B\r\n");
}

// The control character takes index 0, so position n sits at index n and 132 positions make 133
// characters.
TEST(PrintLine, PlacesTextByPositionAndCutsAt132) {
    planner::PrintLine line;
    line.put(1, "AB");
    line.put(131, "XYZ");  // cut at position 132
    const auto record = line.record('0');
    ASSERT_EQ(record.size(), 133u);
    EXPECT_EQ(record.substr(0, 3), "0AB");
    EXPECT_EQ(record.substr(130), " XY");
}
