/*
 * Checks the path from ticked ratios to a chart: reading the ratio numbers from the history file,
 * turning ticks into series, and the screen dialogue around both. The first tests call the series
 * functions directly with ticks and blocks made by hand. The later ones write a history file to a
 * temporary folder and drive performance_ratios with scripted replies, one for each tick field. A
 * script that is out of step with the questions would give ticks to the wrong fields.
 */
#include <gmock/gmock.h>

#include "graph_fixture.hpp"
#include "grapher/chart_files.hpp"
#include "grapher/performance_ratios.hpp"
#include "shared/text.hpp"

using namespace grapher;
using graph_test::History;
using graph_test::InTempFolder;
using graph_test::lines_of;
using graph_test::Screen;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

namespace {

RatioTicks ticks_of(std::initializer_list<std::pair<char, int>> ticked) {
    RatioTicks t;
    for (auto [field, k] : ticked) {
        if (field == 'C') t.company(k) = true;
        if (field == 'I') t.industry(k) = true;
        if (field == 'M') t.market(k) = true;
        if (field == 'P') t.product(k) = true;
    }
    return t;
}

std::vector<std::string> legends(const ChartData& c) {
    std::vector<std::string> r;
    for (int i = 1; i <= c.s; ++i) r.push_back(c.legend(i).str());
    return r;
}

TEST(RatioSeries, OrderIsRatioByRatioCompanyFirstThenMarkets) {
    RatioBlocks blocks;
    // The values differ, so a series taken from the wrong cell shows up. Market and product
    // numbers follow the 19 ratios in block C at 19 + 2 * (market - 1) + product: market 1 with
    // product 2 is 21, market 3 with product 2 is 25.
    blocks.block_c(1, 1) = 11;
    blocks.block_i(1, 1) = 21;
    blocks.block_c(1, 2) = 12;
    blocks.block_c(1, 21) = 31;  // WORLD Y
    blocks.block_c(1, 25) = 35;  // AREA 2 Y
    ChartData c;
    // The ticks are listed out of order on purpose: the order of the series has to come from the
    // chart builder. Three ratio ticks and 2 markets * 1 product make 5 series.
    const RatioTicks t = ticks_of({{'C', 2}, {'I', 1}, {'C', 1}, {'M', 1}, {'M', 3}, {'P', 2}});
    EXPECT_EQ(count_ratio_series(t), 5);
    build_ratio_chart(t, blocks, 1, c);
    EXPECT_THAT(legends(c), ElementsAre("C:ROI       ", "I:ROI       ", "C:ROS       ", "WORLD Y     ", "AREA 2 Y    "));
    EXPECT_THAT((std::vector<double>{c.value(1, 1), c.value(2, 1), c.value(3, 1), c.value(4, 1), c.value(5, 1)}),
                ElementsAre(11, 21, 12, 31, 35));
    EXPECT_EQ(c.title.str(), shared::left_aligned("PERFORMANCE ANALISYS", 70));

    const auto lines = lines_of(chart_data_text(c, {}));
    // The legend is stored with 12 characters, but the data text takes 9: C:ROI and four blanks.
    EXPECT_EQ(lines[1], "#1 C:ROI    ");
    EXPECT_EQ(lines[4], "#4 WORLD Y  ");
}

TEST(RatioSeries, LegendLinesShowNineCharacters) {
    ChartData c;
    // The count passed is 0, yet the legends still have to be filled in.
    build_ratio_chart(ticks_of({{'C', 7}, {'M', 2}, {'P', 1}}), RatioBlocks{}, 0, c);
    const auto lines = lines_of(chart_data_text(c, {}));
    EXPECT_EQ(lines[1], "#1 C:CUM DIV");
    EXPECT_EQ(lines[2], "#2 AREA 1 X ");
}

TEST(RatioSeries, MarketsTimesProductsCount) {
    // Four ratio ticks and 2 markets * 2 products give 4 + 4 = 8.
    EXPECT_EQ(count_ratio_series(ticks_of({{'C', 1}, {'I', 4}, {'C', 9}, {'I', 19}, {'M', 1}, {'M', 4}, {'P', 1}, {'P', 2}})), 8);
    EXPECT_EQ(count_ratio_series(ticks_of({{'M', 1}, {'M', 4}})), 0);  // a market without a product is nothing
}

class RatioScreen : public InTempFolder {
protected:
    // The replies to the 44 SCREEN,RECOVER commands, "Y" where ticked.
    static std::vector<std::string> tick_replies(std::initializer_list<std::pair<char, int>> ticked) {
        std::vector<std::string> r;
        // The fields have to come in the order in which the screen is read back, 19 + 19 + 4 + 2 =
        // 44 replies. One too many or too few would shift the replies that follow.
        for (auto [field, count] : {std::pair{'C', 19}, {'I', 19}, {'M', 4}, {'P', 2}})
            for (int k = 1; k <= count; ++k) {
                bool on = false;
                for (auto t : ticked) on = on || (t.first == field && t.second == k);
                r.push_back(on ? "Y" : " ");
            }
        return r;
    }
    static std::vector<std::string> screen_commands() {
        return {"USE,CLS.AID", "OPTION,VERTICAL,YES", "USE,RATIOS.AID",
                "EXIT,RET=N,FK0=V,ESC=A,LEA=P,RIA=N,UPA=U,DNA=D,TAB=N,BAT=P", "SCREEN,INPUT/RC"};
    }
};

TEST_F(RatioScreen, ReadsBothBlocksOfEveryWindowPeriodFromTheirPlaces) {
    History h;
    // The blocks count from the start of the window, so period 13 is row 12 and period 2 is row 1.
    h.periods = 13;  // window 2..13
    h.set_place(13, 30, 1, 1.5);   // I value 1
    // The numbers lie six to a record: 12 places after record 30, place 1, comes record 32, place
    // 1. Places 2 and 3 are then skipped, so value 14 is at place 4 and value 19 at record 33,
    // place 3.
    h.set_place(13, 32, 1, 2.5);   // I value 13
    h.set_place(13, 32, 4, 3.5);   // I value 14
    h.set_place(13, 33, 3, 4.5);   // I value 19
    h.set_place(2, 38, 4, 5.5);    // C value 20
    h.set_place(2, 39, 5, 6.5);    // C value 27
    h.set_place(13, 32, 2, 99.0);  // not a ratio
    h.write("COMPANY.DBK");
    RatioBlocks b;
    read_ratio_blocks(open_history_file("COMPANY.DBK"), b);
    EXPECT_EQ(b.block_i(12, 1), 1.5);
    EXPECT_EQ(b.block_i(12, 13), 2.5);
    EXPECT_EQ(b.block_i(12, 14), 3.5);
    EXPECT_EQ(b.block_i(12, 19), 4.5);
    EXPECT_EQ(b.block_c(1, 20), 5.5);
    EXPECT_EQ(b.block_c(1, 27), 6.5);
}

TEST_F(RatioScreen, TooManySeriesWarnThenNothingTickedAsksAgainThenEscLeaves) {
    History h;
    h.periods = 2;
    h.write("COMPANY.DBK");
    std::vector<std::string> replies = {"RET"};
    // Four ratios and 2 markets * 2 products make 8 series, which is more than the screen accepts.
    for (const auto& r : tick_replies({{'C', 1}, {'C', 2}, {'C', 3}, {'C', 4}, {'M', 1}, {'M', 2}, {'P', 1}, {'P', 2}}))
        replies.push_back(r);
    replies.insert(replies.end(), {"RET", " "});  // the warning
    replies.push_back("RET");
    for (const auto& r : tick_replies({})) replies.push_back(r);
    replies.push_back("ESC");
    Screen s(replies);
    GraphModel model;
    performance_ratios(s.ch, model);

    std::vector<std::string> expected = screen_commands();
    for (auto [field, count] : {std::pair{"C", 19}, {"I", 19}, {"M", 4}, {"P", 2}})
        for (int k = 1; k <= count; ++k) expected.push_back(std::string("SCREEN,RECOVER,") + field + "," + channel::int_field(k));
    expected.insert(expected.end(), {"EXIT,RET=V,ESC=A", "OPTION,VERTICAL,NO", "OPEN,2MNYRT.AID", "INPUT,ICCPS,RC", "CLOSE"});
    const auto commands = s.commands();
    // The comparison below takes a prefix of the commands, so there have to be enough of them.
    ASSERT_GT(commands.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + static_cast<long>(expected.size())), expected);
    // The last seven commands are one pass through the screen ended by ESC. No SCREEN,RECOVER
    // stands among them, so the ticks are not read after ESC.
    EXPECT_THAT(std::vector<std::string>(commands.end() - 7, commands.end()),
                ElementsAre("USE,CLS.AID", "OPTION,VERTICAL,YES", "USE,RATIOS.AID",
                            "EXIT,RET=N,FK0=V,ESC=A,LEA=P,RIA=N,UPA=U,DNA=D,TAB=N,BAT=P", "SCREEN,INPUT/RC",
                            "EXIT,RET=V,ESC=A", "OPTION,VERTICAL,NO"));
    // No reply is left over, which shows that the second, empty set of ticks was read as well.
    EXPECT_EQ(s.transport.replies_left(), 0u);
    EXPECT_FALSE(fs::exists("G.TMP"));
}

TEST_F(RatioScreen, ChosenRatiosAreChartedAsLinesAndShownOnTheRatioTable) {
    History h;
    h.periods = 1;
    h.set_place(1, 35, 2, 7.25);  // C value 2: ROS
    h.write("COMPANY.DBK");
    std::vector<std::string> replies = {"RET"};
    for (const auto& r : tick_replies({{'C', 2}})) replies.push_back(r);
    // TAB at the chart icons picks the table; the two ESC replies then lead back out.
    replies.insert(replies.end(), {"TAB", "ESC", "ESC"});
    Screen s(replies);
    GraphModel model;
    {
        // The variable points at a program that does not exist, so the result does not depend on
        // what is installed.
        const test_support::ScopedEnv missing("SUITE_GRAPH_PROGRAM", (fs::current_path() / "NO-SUCH.EXE").string());
        performance_ratios(s.ch, model);
    }
    const auto commands = s.commands();
    // Line chart first (no graph program here, which is said), then the table of ratios.
    const auto table = std::find(commands.begin(), commands.end(), "USE,TABLADEC.AID");
    // This has to stop the test on failure, because the lines below step back and forth from the
    // position found.
    ASSERT_NE(table, commands.end());
    EXPECT_EQ(*(table - 4), "USE,CLSBORD.AID");
    EXPECT_EQ((table - 3)->rfind("MESSAGE,HSGRUN.EXE not found", 0), 0u);
    // The table's commands come in a fixed order: screen, title, legend, period, value. The legend
    // is therefore 2 after the start and the value 4.
    EXPECT_EQ(*(table + 2), "DISPLAY,YNAME," + channel::int_field(1) + "=C:ROS       ");
    EXPECT_EQ(*(table + 4), "DISPLAY,Y," + channel::int_field(1) + "=" + channel::real_field(7.25));
    EXPECT_EQ(model.chart.s, 1);
    EXPECT_FALSE(fs::exists("G.TMP"));
}

TEST_F(RatioScreen, MissingHistoryShowsAMessageAndReturnsToTheMenu) {
    // The screen has no replies, so a question asked here would end in an exception. Only two
    // commands may be sent, the second being the message with the file's name.
    Screen s;
    GraphModel model;
    performance_ratios(s.ch, model);
    const auto commands = s.commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1].rfind("MESSAGE,COMPANY.DBK", 0), 0u);
}

}  // namespace
