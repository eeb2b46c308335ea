#include <gmock/gmock.h>

#include "graph_fixture.hpp"
#include "grapher/chart_builders.hpp"
#include "shared/text.hpp"

using namespace grapher;
using graph_test::History;
using graph_test::InTempFolder;
using graph_test::lines_of;
using graph_test::read_file;
using graph_test::Screen;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
namespace fs = std::filesystem;

namespace {

// Titles are held blank-padded to 70 characters, so expected text needs the same padding before it
// is compared.
std::string fixed70(std::string_view text) { return shared::left_aligned(text, 70); }

// An unknown code throws rather than falling back to another recipe, so a mistyped code fails the
// test at once.
const ChartSpec& recipe(std::string_view code) {
    for (const ChartSpec& s : chart_specs())
        if (s.code == code) return s;
    throw std::logic_error("no chart " + std::string(code));
}

// The helpers differ in argument order: set() takes product before area, first_period() takes area
// before product. Values stay in `history` for the whole test, so a later first_period() call
// rewrites the file with everything set so far.
class ChartSeries : public InTempFolder {
protected:
    // Series 1..s of window period 1 for a one-period history.
    std::vector<double> first_period(std::string_view code, int area, int product) {
        history.periods = 1;
        history.write("COMPANY.DBK");
        const HistoryFile file = open_history_file("COMPANY.DBK");
        ChartData chart;
        compute_chart(recipe(code), file, area, product, chart);
        std::vector<double> v;
        for (int i = 1; i <= chart.s; ++i) v.push_back(chart.value(i, 1));
        return v;
    }
    void set(int k, int product, int area, double v) { history.set(1, k, product, area, v); }
    History history;
};

// Cost of goods is units times unit cost within each product, added up afterwards. For both
// products (product 3) that is (10*2 + 1*5) + (20*2 + 1*10) = 75; adding units and costs first
// would give 30*4 + 2*15 = 150.
TEST_F(ChartSeries, SalesVsMarketingFormsProductsPerProductBeforeSumming) {
    for (int p = 1; p <= 2; ++p) {
        set(3, p, 2, 10.0 * p);  // standard units sold
        set(11, p, 2, 2.0);      // standard cost per unit
        set(4, p, 2, 1.0);       // deluxe units
        set(12, p, 2, 5.0 * p);  // deluxe cost per unit
        set(9, p, 2, 7.0);
        set(10, p, 2, 3.0);
        set(7, p, 2, 100.0);
        set(8, p, 2, 50.0);
    }
    EXPECT_THAT(first_period("S1", 2, 1), ElementsAre(20 + 5, 7, 3, 150));
    EXPECT_THAT(first_period("S1", 2, 3), ElementsAre((20 + 5) + (40 + 10), 14, 6, 300));
    EXPECT_THAT(first_period("S1", 1, 3), ElementsAre(0, 0, 0, 0));  // other area
}

TEST_F(ChartSeries, MarketingPercentAddsUpToHundredAndIsZeroWithoutSales) {
    // Asked before anything is set: sales are zero, and an unguarded 0/0 would give NaN instead of
    // 0.
    EXPECT_THAT(first_period("S2", 1, 1), ElementsAre(0, 0, 0, 0));
    set(3, 1, 1, 10);
    set(11, 1, 1, 4);  // cost of goods 40
    set(9, 1, 1, 10);
    set(10, 1, 1, 30);
    set(7, 1, 1, 160);
    set(8, 1, 1, 40);  // sales 200
    // Out of sales of 200, K 10 takes 30/200 = 15%, K 9 takes 10/200 = 5% and goods take 40/200 =
    // 20%; the 120 left over make the 60%.
    const auto v = first_period("S2", 1, 1);
    EXPECT_THAT(v, ElementsAre(15, 5, 20, 60));
    EXPECT_DOUBLE_EQ(v[0] + v[1] + v[2] + v[3], 100);
}

// The transfer cost in K 15 is split by units shipped. Product 1 ships 100 units inter-company and
// 300 + 100 intra-company, so S3 bears 1000*100/500 = 200 and S4 1000*400/500 = 800. With both
// products, the 500 units of product 2 raise the total to 1000 and the S3 share to 600; the first
// series stays at 200 because product 2 has no unit cost set.
TEST_F(ChartSeries, InterAndIntraCompanySalesShareTheTransferCost) {
    set(1, 1, 3, 100);
    set(2, 1, 3, 0);
    set(13, 1, 3, 300);
    set(14, 1, 3, 100);
    set(15, 1, 3, 1000);
    set(11, 1, 3, 2);
    set(12, 1, 3, 3);
    set(5, 1, 3, 900);
    set(16, 1, 3, 700);
    set(17, 1, 3, 11);
    set(1, 2, 3, 500);  // product Y must not leak into product X
    EXPECT_THAT(first_period("S3", 3, 1), ElementsAre(200, 200, 900));
    EXPECT_THAT(first_period("S4", 3, 1), ElementsAre(300 * 2 + 100 * 3, 800, 711));
    // Both products: units of Y join the shipped total.
    EXPECT_THAT(first_period("S3", 3, 3), ElementsAre(200, 1000.0 * 600 / 1000, 900));
    // Nothing shipped: no division.
    EXPECT_THAT(first_period("S3", 1, 1), ElementsAre(0, 0, 0));
}

TEST_F(ChartSeries, CostPerUnitIsZeroWhereNothingWasMadeOrBought) {
    set(23, 2, 1, 100);
    set(26, 2, 1, 250);
    set(25, 2, 1, 50);
    set(28, 2, 1, 400);
    set(27, 2, 1, 99);  // cost without units at plant 2
    set(29, 2, 1, 12345);
    set(18, 2, 1, 4);
    set(20, 2, 1, 10);
    set(21, 2, 1, 10);  // intra-company cost without units
    EXPECT_THAT(first_period("S5", 1, 2), ElementsAre(2.5, 0, 8));
    // S7 alternates cost per unit and units for each plant: 250/100 = 2.5 with 100, nothing for
    // plant 2, then 400/50 = 8 with 50.
    EXPECT_THAT(first_period("S7", 1, 2), ElementsAre(2.5, 100, 0, 0, 8, 50));
    // S6 divides the total cost by the total units, so the 99 spent at plant 2 counts here
    // although that plant's own quotient is 0.
    EXPECT_THAT(first_period("S6", 1, 2), ElementsAre((250.0 + 99 + 400) / 150, 12345));
    EXPECT_THAT(first_period("S8", 1, 2), ElementsAre(2.5));
    EXPECT_THAT(first_period("S9", 1, 2), ElementsAre(0));
    EXPECT_THAT(first_period("S6", 2, 2), ElementsAre(0, 0));
}

// Product 3 means both products, and the title then names the area alone.
TEST(ChartTitles, OneProductOrBoth) {
    const auto names = graph_test::names_for_test();
    EXPECT_EQ(chart_title(recipe("S1"), names, 2, 1).str(), fixed70("SALES VS MKTG COST FOR WIDGET IN SOUTHLAND"));
    EXPECT_EQ(chart_title(recipe("S3"), names, 3, 3).str(), fixed70("INTER-CO.SALES VS COST IN EASTLAND"));
    EXPECT_EQ(chart_title(recipe("S9"), names, 1, 2).str(), fixed70("INTRA-CO PURCHASE OF GADGET IN NORTHLAND"));
}

// G1.HSD is gone once a chart is drawn, so shown.hsd is what remains to inspect. Each drawing
// overwrites it, which leaves the last chart.
class ChartBuilder : public InTempFolder {
protected:
    void SetUp() override {
        InTempFolder::SetUp();
        model.names = graph_test::names_for_test();
        // The graph program keeps a copy of what it was given.
        install_graph_program_here("cp G1.HSD shown.hsd");
    }
    GraphModel model;
};

// Of 15 periods the window keeps 4 to 15 and renumbers them 1 to 12; the labels follow the
// window's numbering.
TEST_F(ChartBuilder, FifteenPeriodsChartTheLastTwelveWithWindowLabels) {
    History h;
    h.periods = 15;
    for (int p = 1; p <= 15; ++p) h.set(p, 5, 1, 3, 10.0 * p);  // inter-company revenue
    h.write("COMPANY.DBK");

    Screen s({"003", "XXX", "TAB", "WKS", "ESC", "BAR", "ESC"});
    run_chart_builder(s.ch, model, recipe("S3"));

    const auto commands = s.commands();
    std::vector<std::string> expected = {"USE,CLSSELE.AID", "USE,SELEAREA.AID", "DISPLAY,AREA,1=NORTHLAND",
                                         "DISPLAY,AREA,2=SOUTHLAND", "DISPLAY,AREA,3=EASTLAND", "SCREEN,INPUT",
                                         "USE,SELEPRO3.AID", "DISPLAY,PRODUCT,1=WIDGET", "DISPLAY,PRODUCT,2=GADGET",
                                         "SCREEN,INPUT",
                                         // starts as a line chart
                                         "USE,CLSBORD.AID", "MERGE,GRICON.AID", "SCREEN,INPUT", "USE,TABLA.AID"};
    // Must hold before the next line, whose iterator range would otherwise run past the end.
    ASSERT_GE(commands.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_EQ(commands.back(), "SCREEN,INPUT");
    EXPECT_EQ(s.transport.replies_left(), 0u);

    const auto shown = lines_of(read_file("shown.hsd"));
    // Legends, values (3 series of 12), labels and title, each block under its header line, then
    // the 11 appended graph parameters: 67 lines.
    ASSERT_EQ(shown.size(), 1u + 3 + 1 + 36 + 1 + 12 + 1 + 1 + 11);
    EXPECT_EQ(shown[4 + 1 + 24], shared::left_aligned("#3        40.00", 80));  // period 4 is window period 1
    EXPECT_EQ(shown[4 + 1 + 36 + 1], shared::left_aligned("Q 1", 80));
    EXPECT_EQ(shown[4 + 1 + 36 + 12], shared::left_aligned("Q12", 80));
    EXPECT_EQ(shown[shown.size() - 3], "GRTYPE=2");  // the last chart drawn was the bar chart
    EXPECT_FALSE(fs::exists("G.TMP"));
    EXPECT_FALSE(fs::exists("G1.HSD"));
}

// The pair lines put series 2 (cumulative output) before series 1 (cost per unit). Period 1 has no
// units and gives zeros; period 2 gives 900 with 500/200 = 2.50.
TEST_F(ChartBuilder, XyChartWritesUnitsThenCostAndItsAxisTitles) {
    History h;
    h.periods = 2;
    h.set(2, 23, 1, 1, 200);
    h.set(2, 26, 1, 1, 500);
    h.set(2, 29, 1, 1, 900);
    h.write("COMPANY.DBK");
    Screen s({"001", "XXX", "ESC"});
    run_chart_builder(s.ch, model, recipe("S6"));
    const auto commands = s.commands();
    // The first six commands belong to the area screen, so the comparison starts at the product
    // screen.
    EXPECT_THAT(std::vector<std::string>(commands.begin() + 6, commands.end()),
                ElementsAre("USE,SELEPRO2.AID", "DISPLAY,PRODUCT,1=WIDGET", "DISPLAY,PRODUCT,2=GADGET", "SCREEN,INPUT",
                            "USE,CLSBORD.AID", "MERGE,GRICONTB.AID", "SCREEN,INPUT"));
    std::vector<std::string> shown = lines_of(read_file("shown.hsd"));
    for (std::string& line : shown) line = std::string(shared::without_trailing_blanks(line));
    EXPECT_THAT(std::vector<std::string>(shown.begin() + 3, shown.begin() + 6),
                ElementsAre("#VALUES", "#1          .00;         .00", "#1       900.00;        2.50"));
    EXPECT_THAT(std::vector<std::string>(shown.begin() + 9, shown.begin() + 15),
                ElementsAre("#PARAMETERS", "TITLE=MFG COST/UNIT VS CUM. OUTPUT FOR WIDGET IN NORTHLAND", "LEGENDS=0",
                            "XTITLE=COST/UNIT", "YTITLE=CUMULATIVE PRODUCTION", "YSCALETITLE=(xE+06)"));
    EXPECT_EQ(shown[shown.size() - 3], "GRTYPE=4");
}

TEST_F(ChartBuilder, EscOnTheAreaScreenTouchesNoFile) {
    Screen s({"ESC"});
    run_chart_builder(s.ch, model, recipe("S1"));
    // Six commands are the area screen alone. No history file exists here, so going on to read it
    // would have added a message.
    EXPECT_EQ(s.commands().size(), 6u);
    EXPECT_FALSE(fs::exists("G.TMP"));
}

TEST_F(ChartBuilder, MissingOrShortHistoryShowsAMessageAndReturns) {
    // -1 means no file at all and has to come first, because the file written for 30 stays in the
    // folder. Two periods need 1 + 39*2 = 79 records, so 30 breaks off inside period 1.
    for (int records : {-1, 30}) {
        if (records > 0) {
            History h;
            h.periods = 2;
            h.write("COMPANY.DBK", records);
        }
        Screen s({"001", "YYY"});
        run_chart_builder(s.ch, model, recipe("S1"));
        const auto commands = s.commands();
        // Six commands for the area, four for the product and one message: the history problem is
        // reported after both choices.
        ASSERT_EQ(commands.size(), 11u);
        EXPECT_EQ(commands.back().rfind("MESSAGE,COMPANY.DBK", 0), 0u) << commands.back();
        EXPECT_FALSE(fs::exists("G.TMP"));
    }
}

// With zero periods the headers, legend and title are still written; just the value and label
// lists are empty.
TEST_F(ChartBuilder, EmptyHistoryGivesLegendsWithoutValuesOrLabels) {
    History h;
    h.write("COMPANY.DBK");
    const HistoryFile file = open_history_file("COMPANY.DBK");
    ChartData chart;
    compute_chart(recipe("S9"), file, 1, 1, chart);
    EXPECT_THAT(lines_of(chart_data_text(chart, {})),
                ElementsAre("#LEGENDS", "#1 COST/UNIT", "#VALUES", "#LABELS", "#PARAMETERS", "TITLE=" + chart.title.str()));
}

}  // namespace

namespace {

// The replies run out after area and product, so waiting for the next key throws ChannelClosed.
// The work files have to disappear while that exception unwinds.
TEST_F(ChartBuilder, ChartDataGoesWhenTheScreenManagerGoesAway) {
    History h;
    h.periods = 1;
    h.write("COMPANY.DBK");
    Screen s({"001", "XXX"});
    EXPECT_THROW(run_chart_builder(s.ch, model, recipe("S8")), channel::ChannelClosed);
    EXPECT_FALSE(fs::exists("G.TMP"));
    EXPECT_FALSE(fs::exists("G1.HSD"));
}

}  // namespace
