// The count of unbookable records never wraps round, however many records
// the files' counts claim.
#include <gtest/gtest.h>

#include <limits>

#include "planner/data/calc_state.hpp"

namespace {

TEST(SkippedRecords, CountStopsAtTheLargestCountAndKeepsTheFirstDescription) {
    constexpr int most = std::numeric_limits<int>::max();
    struct Case {
        int first, second, expected;
    } cases[] = {{1, 1, 2}, {most - 1, 1, most}, {most - 1, 5, most}, {most, 1, most}, {most, most, most}};
    for (const auto& c : cases) {
        planner::SkippedRecords s;
        s.note("first", c.first);
        s.note("second", c.second);
        EXPECT_EQ(s.count, c.expected) << c.first << " + " << c.second;
        EXPECT_EQ(s.first.str().substr(0, 6), "first ");
    }
}

}  // namespace
