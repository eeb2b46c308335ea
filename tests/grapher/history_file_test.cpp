/*
 * Checks which periods a chart covers and how numbers are read from a history file. A helper
 * builds each history and writes it to a temporary folder, where it is opened by name and read by
 * period, record and place. Files that cannot hold what they announce have to be refused.
 */
#include "graph_fixture.hpp"
#include "grapher/history_file.hpp"

using namespace grapher;
using graph_test::History;
using graph_test::InTempFolder;

namespace {

TEST(ChartWindow, LastTwelvePeriodsAtMost) {
    struct Case {
        int periods, first, last, n;
    };
    // 20 periods give 9 to 20, since 20 - 12 + 1 = 9. With 0 periods the range 1 to 0 is empty, so
    // a loop over it does nothing.
    for (Case c : {Case{20, 9, 20, 12}, Case{5, 1, 5, 5}, Case{12, 1, 12, 12}, Case{13, 2, 13, 12}, Case{0, 1, 0, 0}}) {
        const ChartWindow w = chart_window(c.periods);
        EXPECT_EQ(w.first, c.first) << c.periods;
        EXPECT_EQ(w.last, c.last) << c.periods;
        EXPECT_EQ(w.n, c.n) << c.periods;
    }
}

class HistoryFileTest : public InTempFolder {};

TEST_F(HistoryFileTest, ReadsValuesByPeriodRecordAndPlace) {
    History h;
    h.periods = 20;
    h.set(20, 7, 2, 3, 42.5);
    h.set_place(9, 39, 5, -1.25);
    h.write("COMPANY.DBK");
    const HistoryFile file = open_history_file("COMPANY.DBK     ");
    EXPECT_EQ(file.window().first, 9);
    EXPECT_EQ(file.value(20, 7, 2, 3), 42.5);
    // Place 6 and the pair 2, 3 reach the same number.
    EXPECT_EQ(file.value(20, 7, 6), 42.5);
    EXPECT_EQ(file.value(9, 39, 5), -1.25);
    EXPECT_EQ(file.value(9, 39, 4), 0.0);
}

TEST_F(HistoryFileTest, MissingShortOrNegativeFilesAreRefusedWithTheirName) {
    EXPECT_THROW(open_history_file("COMPANY.DBK"), platform::FileError);

    History h;
    h.periods = 3;
    // A header and 39 records per period make 1 + 39 * 3 = 118, the count the message has to give;
    // 117 are written.
    h.write("COMPANY.DBK", 1 + 39 * 3 - 1);  // last record of period 3 missing
    try {
        open_history_file("COMPANY.DBK");
        FAIL() << "a short file was accepted";
    } catch (const platform::FileError& e) {
        EXPECT_NE(std::string(e.what()).find("COMPANY.DBK"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("118"), std::string::npos) << e.what();
    }

    // -4 periods would need 1 - 156 = -155 records, which a file of any length exceeds, so a
    // length check alone would not refuse it.
    h.periods = -4;
    h.write("COMPANY.DBK", 1);
    EXPECT_THROW(open_history_file("COMPANY.DBK"), platform::FileError);

    std::ofstream("COMPANY.DBK", std::ios::binary) << "abc";  // not even a header
    EXPECT_THROW(open_history_file("COMPANY.DBK"), platform::FileError);
}

}  // namespace
