/*
 * Checks the small selection screens and the value tables of the graph program. A selection test
 * scripts one key and checks both the number it is turned into and the commands that drew the
 * screen. The table tests fill a chart by hand and compare the DISPLAY commands with positions
 * worked out beforehand. Table and selection alike send their commands through the scripted
 * screen, which records them in order.
 */
#include "graph_fixture.hpp"
#include "grapher/selections.hpp"
#include "grapher/value_table.hpp"

using namespace grapher;
using graph_test::Screen;

namespace {

TEST(SelectArea, SendsNamesWithoutTrailingBlanksAndMapsKeys) {
    const auto names = graph_test::names_for_test();
    // XXX is not a choice on this screen and gives 0, just as ESC does.
    for (auto [key, area] : {std::pair{"001", 1}, {"002", 2}, {"003", 3}, {"ESC", 0}, {"XXX", 0}}) {
        Screen s({key});
        EXPECT_EQ(select_area(s.ch, names), area) << key;
        EXPECT_EQ(s.commands(), (std::vector<std::string>{"USE,SELEAREA.AID", "DISPLAY,AREA,1=NORTHLAND",
                                                          "DISPLAY,AREA,2=SOUTHLAND", "DISPLAY,AREA,3=EASTLAND",
                                                          "SCREEN,INPUT"}));
    }
}

TEST(SelectProduct, ThreeOrTwoChoices) {
    const auto names = graph_test::names_for_test();
    struct Case {
        // The value passed in picks the screen: 0 offers three choices, 1 offers two. XAY is
        // therefore 3 on the first screen but 0 on the second, where it is not offered.
        int entry;
        const char* key;
        int result;
        const char* screen;
    };
    const Case cases[] = {
        {0, "XXX", 1, "USE,SELEPRO3.AID"}, {0, "YYY", 2, "USE,SELEPRO3.AID"}, {0, "XAY", 3, "USE,SELEPRO3.AID"},
        {0, "ESC", 0, "USE,SELEPRO3.AID"}, {1, "YYY", 2, "USE,SELEPRO2.AID"}, {1, "XAY", 0, "USE,SELEPRO2.AID"},
    };
    for (const Case& c : cases) {
        Screen s({c.key});
        // The same variable carries the entry in and the result out, so a 0 at the end has to be
        // written by the call when the entry was 1.
        int product = c.entry;
        select_product(s.ch, names, product);
        EXPECT_EQ(product, c.result) << c.key;
        EXPECT_EQ(s.commands(), (std::vector<std::string>{c.screen, "DISPLAY,PRODUCT,1=WIDGET",
                                                          "DISPLAY,PRODUCT,2=GADGET", "SCREEN,INPUT"}));
    }
}

TEST(ChartIcons, KeysMapToChartTypeCodes) {
    struct Case {
        bool xy;
        const char* key;
        int code;
    };
    // Code 5 stands for ESC and also for keys that the icon set does not offer. GRA gives 6 on the
    // xy icons but 5 on the others, while BAR gives 1 on the others and 5 on xy.
    const Case cases[] = {{false, "BAR", 1}, {false, "SBR", 2}, {false, "LIN", 3}, {false, "TAB", 4},
                          {false, "WKS", 7}, {false, "ESC", 5}, {false, "GRA", 5}, {true, "GRA", 6},
                          {true, "TAB", 4},  {true, "WKS", 7},  {true, "BAR", 5},  {true, "ESC", 5}};
    for (const Case& c : cases) {
        Screen s({c.key});
        // None of the expected codes is 0, so a call that leaves the variable alone is noticed.
        int code = 0;
        if (c.xy)
            choose_xy_chart_icon(s.ch, code);
        else
            choose_chart_icon(s.ch, code);
        EXPECT_EQ(code, c.code) << c.key;
        EXPECT_EQ(s.commands(), (std::vector<std::string>{c.xy ? "MERGE,GRICONTB.AID" : "MERGE,GRICON.AID", "SCREEN,INPUT"}));
    }
}

TEST(ValueTable, TwoSeriesThreePeriods) {
    ChartData c;
    c.title.assign("T");
    c.legend(1).assign("COGS");
    c.legend(2).assign("SALES");
    c.s = 2;
    c.n = 3;
    // The second series has the opposite sign, so swapped series would show in the commands.
    for (int t = 1; t <= 3; ++t) c.value(1, t) = t, c.value(2, t) = -t;
    Screen s;
    show_value_table(s.ch, c);
    using channel::int_field;
    using channel::real_field;
    std::vector<std::string> expected = {"USE,TABLA.AID", "DISPLAY,TABLENAME=" + c.title.str(),
                                         "DISPLAY,YNAME," + int_field(1) + "=COGS        ",
                                         "DISPLAY,YNAME," + int_field(2) + "=SALES       "};
    // A period owns six positions, whether or not the chart has six series: position = (t - 1) * 6
    // + series. Period 2 therefore starts at 7 and period 3 at 13, and the unused positions get no
    // command.
    const int y_index[3][2] = {{1, 2}, {7, 8}, {13, 14}};
    for (int t = 1; t <= 3; ++t) {
        expected.push_back("DISPLAY,Q," + int_field(t) + "=" + int_field(t));
        expected.push_back("DISPLAY,Y," + int_field(y_index[t - 1][0]) + "=" + real_field(t));
        expected.push_back("DISPLAY,Y," + int_field(y_index[t - 1][1]) + "=" + real_field(-t));
    }
    EXPECT_EQ(s.commands(), expected);
    Screen r;
    show_ratio_table(r.ch, c);
    // The ratio table differs from the value table only in the screen it loads.
    expected[0] = "USE,TABLADEC.AID";
    EXPECT_EQ(r.commands(), expected);
}

TEST(ValueTable, SixSeriesTwelvePeriodsUseEveryIndexOnce) {
    ChartData c;
    c.s = 6;
    c.n = 12;
    Screen s;
    show_value_table(s.ch, c);
    std::vector<int> indices;
    // The prefix is 10 characters long, so the number starts at position 10, and stoi stops at the
    // equals sign. The values are all left as they are, since only the positions matter.
    for (const std::string& cmd : s.commands())
        if (cmd.rfind("DISPLAY,Y,", 0) == 0) indices.push_back(std::stoi(cmd.substr(10, 11)));
    // 12 periods * 6 series fill 1 to 72. Comparing whole lists also checks that they are sent in
    // rising order, without gaps or repeats.
    std::vector<int> expected(72);
    for (int i = 0; i < 72; ++i) expected[static_cast<std::size_t>(i)] = i + 1;
    EXPECT_EQ(indices, expected);
}

}  // namespace
