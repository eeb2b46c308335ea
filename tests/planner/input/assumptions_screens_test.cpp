/*
 * Checks the editing screens for assumptions and estimates: model items become numbered lines with
 * captions, the user edits them, and the lines go back into the model. The first tests call the
 * fill and store functions directly. The others run a whole screen against scripted replies and
 * then look at the commands sent and the items changed. Areas 1 to 3 have their own lists, and 4
 * stands for the home office.
 */
#include "planner/input/assumptions_screens.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "planner/input/estimates_lines.hpp"
#include "planner/input/input_screens.hpp"

using namespace planner;

namespace {

using Commands = std::vector<std::string>;

// The length is taken from the text and not from the fixed 16 positions, so the text must not be
// longer than 16; SOUTHERN REGIONS just fits.
void set_name(shared::Name16& name, int& length, const std::string& text) {
    name.assign(text);
    length = static_cast<int>(text.size());
}

std::unique_ptr<PlannerModel> assumption_company() {
    auto m = std::make_unique<PlannerModel>();
    auto& n = m->names;
    const char* areas[] = {"NORTH", "SOUTHERN REGIONS", "EAST", "ACME CO"};
    for (int a = 1; a <= 4; ++a) set_name(n.area_name(a), n.area_name_length(a), areas[a - 1]);
    const char* currencies[] = {"CROWN", "PESO", "YEN", "DOLLAR", "(NOT USED)"};
    for (int c = 1; c <= 5; ++c) set_name(n.currency_name(c), n.currency_name_length(c), currencies[c - 1]);
    set_name(n.product_name(1), n.product_name_length(1), "ALPHA");
    set_name(n.product_name(2), n.product_name_length(2), "BETA");
    // These differ from the names set above, so the tests can tell which one a screen heading
    // uses. The two leading blanks must show up there too.
    m->company.stored_area_name(2).assign("  SOUTHERN");
    m->company.home_office_name.assign("ACME INTERNATIONAL TRADING");
    return m;
}

// Cuts the padding. A blank caption gives an empty string, because npos + 1 wraps to 0.
std::string caption(const ListBuffer& list, int i) {
    std::string text = list.caption(i).str();
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The estimates screen sends this right after its heading and the assumptions screen does not.
const std::string hint = "MESSAGE,Press [\x11\xC4\xD9] to select or [Esc] to save and exit";

}  // namespace

TEST(AssumptionLines, AreaListWithFreightAndOtherCurrencies) {
    auto m = assumption_company();
    auto& c = m->company;
    c.surface_freight_cost(2, 1, 1) = 12;
    c.surface_freight_break(2, 1, 1) = 13;
    c.air_freight_cost(2, 1, 1) = 18;
    c.surface_freight_cost(2, 2, 1) = 24;
    c.air_freight_break(2, 2, 3) = 35;
    c.plant_acquisition_cost(2, 2) = 37;
    c.positive_balance_rate(2, 1) = 38;
    c.exchange_commission_rate(2, 5) = 57;
    c.negative_balance_break(2, 2) = 8;
    ListBuffer list;
    ASSERT_EQ(fill_assumption_lines(*m, 2, list), 57);
    EXPECT_EQ(caption(list, 1), "Accounts Payable/Receivable 1 period  from now (%)");
    EXPECT_EQ(list.value(8), 8);
    EXPECT_EQ(caption(list, 12), "Surface freight of X to NORTH            - COST");
    EXPECT_EQ(list.caption(12).str().find("- COST"), 41u);  // position 42 whatever the name's length
    EXPECT_EQ(caption(list, 16), "Surface freight of X to EAST             - COST");
    EXPECT_EQ(caption(list, 14), "Surface freight of X to SOUTHERN REGIONS - COST");
    EXPECT_EQ(caption(list, 13), "Surface freight above break 50% discount - BREAK");
    EXPECT_EQ(caption(list, 18), "Air     freight of X to NORTH            - COST");
    EXPECT_EQ(caption(list, 35), "Air     freight above break 33% discount - BREAK");
    const double expected[][2] = {{12, 12}, {13, 13}, {18, 18}, {24, 24}, {35, 35}, {37, 37}};
    for (const auto& e : expected) EXPECT_EQ(list.value(static_cast<int>(e[0])), e[1]) << e[0];
    // Area 2's foreign currencies come in the order 1, 3, 4, 5.
    EXPECT_EQ(caption(list, 38), "CROWN: Positive Balance - rate      (%)");
    EXPECT_EQ(list.value(38), 38);
    EXPECT_EQ(caption(list, 43), "YEN: Positive Balance - rate      (%)");
    EXPECT_EQ(caption(list, 48), "DOLLAR: Positive Balance - rate      (%)");
    EXPECT_EQ(caption(list, 57), "(NOT USED): Exchange Commission - rate   (%)");
    EXPECT_EQ(list.value(57), 57);
}

TEST(AssumptionLines, HomeOfficeListAndWriteBack) {
    auto m = assumption_company();
    m->company.ho_minimum_cash = 500;
    m->company.ho_negative_balance_break(5) = 33;
    ListBuffer list;
    ASSERT_EQ(fill_assumption_lines(*m, 4, list), 34);
    EXPECT_EQ(caption(list, 5), "CROWN: Rate in Goverment Securities    (%)");
    EXPECT_EQ(caption(list, 33), "(NOT USED): Negative Balance - BREAK");
    EXPECT_EQ(list.value(33), 33);
    // With each line set to its own number, an item shows which line it was stored from. Four
    // general lines come first, then six for each currency: the low rate of currency 2 is the
    // third of its group, 4 + 6 + 3 = 13.
    for (int i = 1; i <= 34; ++i) list.value(i) = i;
    store_assumption_lines(*m, 4, list);
    EXPECT_EQ(m->company.ho_minimum_cash, 1);
    EXPECT_EQ(m->company.ho_supplier_credit_break, 4);
    EXPECT_EQ(m->company.ho_govsec_rate(1), 5);
    EXPECT_EQ(m->company.ho_exchange_commission_rate(5), 34);
    EXPECT_EQ(m->company.ho_negative_balance_low_rate(2), 13);
}

TEST(EstimateLines, UnitCostCaptionsShowThePlannedProduction) {
    auto m = assumption_company();
    auto& c = m->company;
    c.production_digit(1, 1, 3) = 2;
    c.production_units(1, 1, 1, 3) = 1234.7;   // line 7
    c.production_units(2, 1, 1, 3) = 0;        // line 8
    c.production_digit(1, 2, 3) = 12;          // too wide for its one position
    c.production_units(1, 2, 2, 3) = 1234567;  // line 15: too wide for six
    c.production_units(2, 3, 2, 3) = -5;       // line 18
    m->estimates.unit_production_cost(2, 1, 1, 3) = 8.5;
    ListBuffer list;
    ASSERT_EQ(fill_estimate_lines(*m, 3, list), 26);
    EXPECT_EQ(caption(list, 1), "UNITS of ALPHA standard, sales estimate");
    EXPECT_EQ(caption(list, 4), "UNITS of BETA deluxe,   sale estimate");
    EXPECT_EQ(caption(list, 7), "UNIT production cost-X2 in plant 1 (  1234 UNITS)");
    EXPECT_EQ(caption(list, 8), "No production of    -X  in plant 1");
    // The cost stays on the line even when nothing is produced.
    EXPECT_EQ(list.value(8), 8.5);
    EXPECT_EQ(caption(list, 15), "UNIT production cost-Y* in plant 2 (****** UNITS)");
    EXPECT_EQ(caption(list, 18), "No production of    -Y  in plant 3");
    EXPECT_EQ(caption(list, 20), "Sales expediting, Inter-co.sales -ALPHA");
    EXPECT_EQ(caption(list, 25), "Fixed factory cost      - BETA");
    EXPECT_EQ(caption(list, 26), "Other Expenses -Local Currency- for contingencies");
}

TEST(EstimateScreens, AreaEstimatesOpenEditAndWriteBack) {
    auto m = assumption_company();
    // Fills more lines than the screen has, so that a write past its 26 lines would be noticed.
    for (int i = 1; i <= 70; ++i) m->list.caption(i).assign("OLD"), m->list.value(i) = -1;
    m->estimates.other_expenses(2) = 250;
    m->estimates.sales_units_estimate(1, 1, 2) = 100;
    // Line 1 changed, then Esc.
    channel::MemoryTransport t({"RET", "LISTA", "1", "RET", "4321.5", "LISTA", "1", "ESC"});
    channel::Channel ch(t);
    edit_estimates(*m, ch, 2);
    // No reply left over means that the screen read the whole script and did not stop early.
    EXPECT_EQ(t.replies_left(), 0u);
    EXPECT_EQ(m->estimates.sales_units_estimate(1, 1, 2), 4321.5);
    EXPECT_EQ(m->estimates.other_expenses(2), 250);
    EXPECT_EQ(caption(m->list, 27), "OLD");  // lines past the screen's count untouched
    const Commands cmds = t.commands();
    // Ends the test before the iterators below could run outside a short list.
    ASSERT_GE(cmds.size(), 5u);
    EXPECT_EQ(Commands(cmds.begin(), cmds.begin() + 4),
              (Commands{"OPEN,CF4.AID", "DISPLAY,AREA,=  SOUTHERN      ", hint,
                        "DISPLAY,LISTA," + channel::int_field(1) + ",=" + m->list.caption(1).str() + " \xB3" +
                            "        100.00"}));
    EXPECT_EQ(Commands(cmds.end() - 3, cmds.end()), (Commands{"VERIFY,-,LISTA", "MESSAGE, ", "CLOSE"}));
    // 15 rows of a 26-line list
    EXPECT_EQ(std::count_if(cmds.begin(), cmds.end(),
                            [](const std::string& c) { return c.rfind("DISPLAY,LISTA,", 0) == 0; }),
              15 + 1);
}

// The heading takes the first 16 characters of the home office name, which ends it in the middle
// of a word, and not the name ACME CO of area 4.
TEST(EstimateScreens, HomeOfficeScreensUseTheCompanyName) {
    auto m = assumption_company();
    m->estimates.market_research_estimate = 75;
    m->company.ho_minimum_cash = 1000;
    struct Case { bool assumptions; const char* screen; bool hint; };
    for (const Case& c : {Case{false, "OPEN,CF4.AID", true}, Case{true, "OPEN,CF3.AID", false}}) {
        channel::MemoryTransport t({"ESC"});
        channel::Channel ch(t);
        if (c.assumptions) edit_assumptions(*m, ch, 4);
        else edit_estimates(*m, ch, 4);
        const Commands cmds = t.commands();
        EXPECT_EQ(cmds[0], c.screen);
        EXPECT_EQ(cmds[1], "DISPLAY,AREA,=ACME INTERNATION");
        EXPECT_EQ(cmds[2] == hint, c.hint);
        EXPECT_EQ(cmds.back(), "CLOSE");
        // At most one blank message may come before CLOSE; the next line requires it for estimates
        // and rules it out for assumptions.
        EXPECT_EQ(cmds[cmds.size() - 2] == "MESSAGE, " && cmds[cmds.size() - 3] == "MESSAGE, ", false);
        EXPECT_EQ(cmds[cmds.size() - 2] == "MESSAGE, ", c.hint);
    }
    // Esc at once writes every value back unchanged.
    EXPECT_EQ(m->estimates.market_research_estimate, 75);
    EXPECT_EQ(m->company.ho_minimum_cash, 1000);
}

TEST(AssumptionScreens, EveryChangedLineReachesItsItem) {
    auto m = assumption_company();
    channel::MemoryTransport t;
    // Row 11 after Page Down, then the last line after End.
    for (const char* r : {"PGD", "LISTA", "1", "RET", "LISTA", "11", "RET", "9.25", "LISTA", "11",
                          "END", "LISTA", "15", "RET", "LISTA", "15", "DNA", "0.75", "LISTA", "15", "ESC"})
        t.add_reply(r);
    channel::Channel ch(t);
    edit_assumptions(*m, ch, 1);
    EXPECT_EQ(t.replies_left(), 0u);
    // Page Down from 1 shows 16..30: row 11 is line 26, the surface cost of Y to area 2.
    EXPECT_EQ(m->company.surface_freight_cost(1, 2, 2), 9.25);
    EXPECT_EQ(m->company.exchange_commission_rate(1, 5), 0.75);
    // An item whose line was not edited keeps its 0 when the list is written back.
    EXPECT_EQ(m->company.surface_freight_cost(1, 1, 1), 0);
}
