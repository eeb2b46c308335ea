// The main menu with its summary screen, the input menu and the area chooser.
#include <algorithm>

#include "calc_fixture.hpp"
#include "planner/app/input_menu.hpp"
#include "planner/app/main_menu.hpp"

using namespace planner;
using channel::int_field;
using channel::real_field;
using Commands = std::vector<std::string>;

namespace {

// Pads to exactly 78 characters, so a shorter text overwrites what a longer one left behind; an
// empty text gives 78 blanks, which clears the line.
std::string description(std::string_view text) {
    std::string s(text);
    s.resize(78, ' ');
    return "DISPLAY,MES,=" + s;
}

// The left operand must already be a Commands: a bare braced list cannot be an operand, hence the
// Commands{...} around single entries in the tests.
Commands operator+(Commands a, const Commands& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Tests script the terminal as a flat list of replies. A menu takes two of them, the key and then
// the item number, except that ESC comes alone. A reply too many or too few therefore shifts the
// meaning of all that follow, which is why several tests also check that none are left.
class Menus : public ::testing::Test {
protected:
    void SetUp() override {
        calc_test::set_up_company(m);
        calc_test::use_drive_t(m);
        // The 7 and 3 of this header come back in summary() as the CQ and CIA fields.
        drive.write("DECFOR.TXT", {calc_test::header(1, 7, 3)});
        drive.write("DECFOR.FUT", {calc_test::header(1, 0, 0, 190)});
        const char* names[] = {"North", "South", "East", "Holding Co"};
        for (int a = 1; a <= 4; ++a) {
            m.names.area_name(a).assign(names[a - 1]);
            m.names.area_name_length(a) = static_cast<int>(std::string_view(names[a - 1]).size());
        }
    }
    // Results as the last calculation left them: only area 2 and the home
    // office needed supplier credit.
    void set_results() {
        // Gives 1000.5, 2001 and 3001.5. Area 1 gets a negative credit and area 3 none, so that
        // summary() can expect SUPPCREDIT for 2 and 4 alone.
        for (int a = 1; a <= 3; ++a) m.calc.area_final(a, 10) = 1000.5 * a;
        m.calc.area_final(1, 9) = -3;
        m.calc.area_final(2, 9) = 250;
        m.calc.home_final(10) = 2000;
        m.calc.home_final(9) = 1500.25;
    }
    // Holds only after set_results(). The home office is displayed as area 4, with its cash and
    // credit taken from home_final instead of area_final.
    Commands summary() const {
        return {"USE,CF1.AID",
                "MERGE,CFCHKLST.AID",
                "DISPLAY,CQ,=" + int_field(7),
                "DISPLAY,CIA,=" + int_field(3),
                "MESSAGE,TO CONTINUE MAKE A SELECTION IN TOP LINE MENU",
                "MERGE,CFSUMM.AID",
                "DISPLAY,AREA," + int_field(1) + ",=North",
                "DISPLAY,AREA," + int_field(2) + ",=South",
                "DISPLAY,AREA," + int_field(3) + ",=East",
                "DISPLAY,AREA," + int_field(4) + ",=Holding Co",
                "DISPLAY,FINALCASH," + int_field(1) + ",=" + real_field(1000.5),
                "DISPLAY,FINALCASH," + int_field(2) + ",=" + real_field(2001),
                "DISPLAY,FINALCASH," + int_field(3) + ",=" + real_field(3001.5),
                "DISPLAY,FINALCASH," + int_field(4) + ",=" + real_field(2000),
                "DISPLAY,SUPPCREDIT," + int_field(2) + ",=" + real_field(250),
                "DISPLAY,SUPPCREDIT," + int_field(4) + ",=" + real_field(1500.25),
                "COLOR,B=71",
                "IMENU"};
    }
    // The description goes out before the menu command, so the pair shows the text of the item
    // about to be highlighted.
    static Commands zmenu(int item, std::string_view text) {
        return {description(text), "ZMENU," + int_field(item) + ",RC"};
    }
    static Commands input_screen() { return {"USE,CF2.AID", "MERGE,CFH.AID", "EXIT,ESC=A", "IMENU"}; }
    // Sent when the input menu is left and the figures are recalculated; the tests use it as the
    // mark of that step.
    const Commands calculation{"OPEN,CFCALC.AID", "CLOSE"};

    calc_test::TempDrive drive;
    PlannerModel m;
};

const char* const input_text = "Input of assumptions, estimates, exchange rates, other forms";
const char* const view_text = "View area or Home Office";
const char* const print_text = "Print area, Home Office or all";

}  // namespace

TEST_F(Menus, MovingTheHighlightOnlyChangesTheDescription) {
    set_results();
    channel::MemoryTransport t({"XXX", "2", "XXX", "9", "PGD", "3", "ESC"});
    channel::Channel ch(t);
    main_menu(m, ch);
    // Item 9 has no text: the previous one stays. Before anything ran, other keys do not redraw.
    const Commands expected = Commands{"EXIT,ESC=A"} + summary() + zmenu(1, input_text) + zmenu(2, view_text) +
                              zmenu(9, view_text) + zmenu(3, print_text);
    EXPECT_EQ(t.commands(), expected);
}

// RET 1 opens the input menu and RET 5 there leaves it. Back in the main menu PGD 4 redraws, and
// RET 4 ends it. That makes three summaries: at the start, after the input menu and after PGD.
TEST_F(Menus, InputItemRecalculatesAndRedrawsTheSummary) {
    channel::MemoryTransport t({"RET", "1", "RET", "5", "PGD", "4", "RET", "4"});
    channel::Channel ch(t);
    m.company.holdings(2, 2) = 700;
    main_menu(m, ch);
    EXPECT_EQ(m.calc.area_final(2, 10), 700);  // the input menu recalculated
    const Commands cmds = t.commands();
    // RET blanks the description before it acts, so the blank stands between the menu and the
    // calculation. Leaving with ESC sends no such blank.
    Commands input = input_screen() + zmenu(1, "Update ASSUMPTIONS") + Commands{description("")} + calculation;
    const auto at = std::find(cmds.begin(), cmds.end(), "USE,CF2.AID");
    // If the input menu was never drawn, the search gives the end and the distance is 0; stopping
    // here keeps the range below from running past the end.
    ASSERT_GE(cmds.end() - at, static_cast<std::ptrdiff_t>(input.size()));
    EXPECT_EQ(Commands(at, at + static_cast<std::ptrdiff_t>(input.size())), input);
    // Once an item has run, any key redraws the summary.
    std::size_t summaries = 0;
    for (const auto& c : cmds) summaries += c == "USE,CF1.AID";
    EXPECT_EQ(summaries, 3u);
    EXPECT_EQ(cmds.back(), "ZMENU," + int_field(4) + ",RC");
    EXPECT_EQ(t.replies_left(), 0u);
}

TEST_F(Menus, SummaryLeavesSupplierCreditOfZeroOrLessUntouched) {
    channel::MemoryTransport t;
    channel::Channel ch(t);
    draw_summary_screen(m, ch);
    for (const auto& c : t.commands()) EXPECT_EQ(c.find("SUPPCREDIT"), std::string::npos) << c;
}

// The cursor move to item 2 sends a new description and menu but no screen. The holding of 9
// reaching area_final shows that ESC recalculates too.
TEST_F(Menus, InputMenuEscRecalculatesAndReturns) {
    channel::MemoryTransport t({"XXX", "2", "ESC"});
    channel::Channel ch(t);
    m.company.holdings(1, 1) = 9;
    input_menu(m, ch);
    EXPECT_EQ(t.commands(), input_screen() + zmenu(1, "Update ASSUMPTIONS") +
                                zmenu(2, "Change ESTIMATES for this period") + calculation);
    EXPECT_EQ(m.calc.area_final(1, 10), 9);
}

// PGD 3 redraws the whole screen, then highlights 3. RET 7 blanks the description, redraws and
// highlights 7 with an empty text, whereas the main menu keeps the previous text for an item
// without one.
TEST_F(Menus, InputMenuOtherKeysRedrawAndUnknownItemsReturnToTheMenu) {
    channel::MemoryTransport t({"PGD", "3", "RET", "7", "ESC"});
    channel::Channel ch(t);
    input_menu(m, ch);
    const std::string exchange = "Enter exchange rates for this period";
    EXPECT_EQ(t.commands(), input_screen() + zmenu(1, "Update ASSUMPTIONS") + input_screen() + zmenu(3, exchange) +
                                Commands{description("")} + input_screen() + zmenu(7, "") + calculation);
}

// In the first chooser XXX 3 moves from item 1 to 3 without redrawing, and ESC goes back. The
// second opening starts on 3, and RET 5 goes back as well. The input menu's own selection stays 1
// throughout.
TEST_F(Menus, AreaChooserWaitsOnCursorMovesAndGoesBack) {
    channel::MemoryTransport t({"RET", "1", "XXX", "3", "ESC", "RET", "1", "RET", "5", "ESC"});
    channel::Channel ch(t);
    input_menu(m, ch);
    const Commands chooser = {"OPEN,CFAREA.AID",
                              "DISPLAY,AREA," + int_field(1) + ",=North",
                              "DISPLAY,AREA," + int_field(2) + ",=South",
                              "DISPLAY,AREA," + int_field(3) + ",=East",
                              "DISPLAY,H,=H -",
                              "DISPLAY,AREA,4,=Holding Co"};
    // The chooser's selection carries over from one opening to the next.
    const Commands expected = input_screen() + zmenu(1, "Update ASSUMPTIONS") + Commands{description("")} + chooser +
                              Commands{"MENU," + int_field(1) + ",RC", "MENU," + int_field(3) + ",RC", "CLOSE"} +
                              input_screen() + zmenu(1, "Update ASSUMPTIONS") + Commands{description("")} + chooser +
                              Commands{"MENU," + int_field(3) + ",RC", "CLOSE"} + input_screen() +
                              zmenu(1, "Update ASSUMPTIONS") + calculation;
    EXPECT_EQ(t.commands(), expected);
    EXPECT_EQ(t.replies_left(), 0u);
}

TEST_F(Menus, InputMenuComesBackFromTheRateScreenWithItsSelection) {
    // RET on item 3; Esc on the rate screen, then the five values it recovers
    // (not numbers: the values stay); the menu is drawn again on item 3.
    channel::MemoryTransport t({"XXX", "3", "RET", "3", "ESC", "x", "x", "x", "x", "x", "ESC"});
    channel::Channel ch(t);
    input_menu(m, ch);
    const Commands cmds = t.commands();
    // Compares just the tail of the commands, since what the rate screen itself sends is not this
    // test's concern; CLOSE is the end of that screen.
    const Commands back = Commands{"CLOSE"} + input_screen() + zmenu(3, "Enter exchange rates for this period") +
                          calculation;
    ASSERT_GE(cmds.size(), back.size());
    EXPECT_EQ(Commands(cmds.end() - static_cast<std::ptrdiff_t>(back.size()), cmds.end()), back);
    EXPECT_NE(std::find(cmds.begin(), cmds.end(), "OPEN,CFRATE.AID"), cmds.end());
    EXPECT_EQ(t.replies_left(), 0u);
}
