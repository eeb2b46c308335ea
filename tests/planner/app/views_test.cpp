/*
 * Checks the result views at two levels. The ViewLines tests put a few distinct numbers into the
 * calculated results, let the fill functions build a ListBuffer, and compare line counts, captions
 * and values. The ViewsMenu tests play a list of replies through run_views_menu and compare the
 * commands sent, with the list viewer's own commands filtered out. In those runs control goes from
 * the area list to the currency list, the kind list and a view, then back the same way, and the
 * replies must match the reads one for one.
 */
#include "planner/app/views.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "planner/app/view_lines.hpp"
#include "planner/calc/cash_flow.hpp"

using namespace planner;

namespace {

using Commands = std::vector<std::string>;

// Stores the length beside the text, so that name and length always agree for the code that reads
// them.
void set_name(shared::Name16& name, int& length, const std::string& text) {
    name.assign(text);
    length = static_cast<int>(text.size());
}

// Names only; each test puts the results it looks at.
std::unique_ptr<PlannerModel> named_company() {
    // The model's areas and currencies count from 1 and the arrays here from 0, hence the - 1.
    // Amounts are left for each test to set.
    auto m = std::make_unique<PlannerModel>();
    auto& n = m->names;
    const char* areas[] = {"NORTH", "SOUTH", "EAST", "ACME CO"};
    for (int a = 1; a <= 4; ++a) set_name(n.area_name(a), n.area_name_length(a), areas[a - 1]);
    const char* currencies[] = {"CROWN", "PESO", "YEN", "DOLLAR", "(NOT USED)"};
    for (int c = 1; c <= 5; ++c) set_name(n.currency_name(c), n.currency_name_length(c), currencies[c - 1]);
    return m;
}

// Captions are blank-filled to a fixed width, so the trailing blanks are cut before comparing. An
// all-blank caption gives an empty string, since npos + 1 is 0.
std::string caption(const ListBuffer& list, int i) {
    std::string text = list.caption(i).str();
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace

TEST(ViewLines, AreaInAnotherCurrencyUsesItsSlotAndName) {
    auto m = named_company();
    const int slot = currency_slot_table(2, 5);
    m->calc.area_fx_flow(2, slot, 1, 7) = 70;
    m->calc.area_fx_flow(2, slot, 2, 6) = 60;
    m->calc.area_fx_flow(2, slot, 1, 14) = 140;
    ListBuffer list;
    ASSERT_EQ(fill_area_other_lines(*m, 2, 5, ViewKind::receipts, list), 8);
    EXPECT_EQ(caption(list, 7), "(NOT USED) purchase");
    EXPECT_EQ(list.value(7), 70);
    EXPECT_EQ(list.caption(7).str().size(), 50u);
    ASSERT_EQ(fill_area_other_lines(*m, 2, 5, ViewKind::disbursements, list), 7);
    EXPECT_EQ(caption(list, 6), "(NOT USED) sale");
    EXPECT_EQ(list.value(6), 60);
    ASSERT_EQ(fill_area_other_lines(*m, 2, 5, ViewKind::balance, list), 3);
    EXPECT_EQ(caption(list, 3), "FINAL BALANCE FOR (NOT USED)");
    EXPECT_EQ(list.value(3), 140);
}

// Line numbers and stored entries are not the same thing: the last receipts line, 12, shows entry
// 26, and the last balance line, 6, shows entry 32.
TEST(ViewLines, AreaInItsOwnCurrency) {
    auto m = named_company();
    m->calc.area_local_flow(3, 1, 26) = 1;
    m->calc.area_local_flow(3, 2, 23) = 2;
    m->calc.area_local_flow(3, 1, 32) = 3;
    ListBuffer list;
    ASSERT_EQ(fill_area_own_lines(*m, 3, ViewKind::receipts, list), 12);
    EXPECT_EQ(caption(list, 12), "INITIAL HOLDINGS+RECEIPTS");
    EXPECT_EQ(list.value(12), 1);
    ASSERT_EQ(fill_area_own_lines(*m, 3, ViewKind::disbursements, list), 24);
    EXPECT_EQ(caption(list, 23), "Other Expenses (for contingencies)");
    EXPECT_EQ(list.value(23), 2);
    ASSERT_EQ(fill_area_own_lines(*m, 3, ViewKind::balance, list), 6);
    EXPECT_EQ(caption(list, 6), "FINAL BALANCE FOR THIS CURRENCY");
    EXPECT_EQ(list.value(6), 3);
}

TEST(ViewLines, HomeOfficeCurrencyFourSellsInW3AndOthersBuyAndSell) {
    auto m = named_company();
    m->calc.home_flow(4, 1, 12) = 12;
    m->calc.home_flow(2, 1, 9) = 9;
    m->calc.home_flow(2, 2, 9) = 29;
    m->calc.home_final(7) = 7;
    m->calc.home_flow(4, 1, 30) = 30;
    m->calc.home_flow(2, 1, 29) = 229;
    ListBuffer list;
    ASSERT_EQ(fill_home_lines(*m, 0, ViewKind::receipts, list), 13);  // 0: the home currency
    EXPECT_EQ(caption(list, 11), "From Currency sold in W3");
    EXPECT_EQ(list.value(11), 12);
    ASSERT_EQ(fill_home_lines(*m, 2, ViewKind::receipts, list), 13);
    EXPECT_EQ(caption(list, 11), "PESO purchase");
    EXPECT_EQ(list.value(11), 9);
    ASSERT_EQ(fill_home_lines(*m, 4, ViewKind::disbursements, list), 18);
    EXPECT_EQ(caption(list, 8), "Foreign Currency purchased");
    ASSERT_EQ(fill_home_lines(*m, 2, ViewKind::disbursements, list), 10);
    EXPECT_EQ(caption(list, 8), "PESO sale");
    EXPECT_EQ(list.value(8), 29);
    EXPECT_EQ(caption(list, 10), "TOTAL DISBURSEMENTS");
    ASSERT_EQ(fill_home_lines(*m, 4, ViewKind::balance, list), 5);
    EXPECT_EQ(caption(list, 4), "Supplier Credit, principal");
    // This balance line comes from home_final, while the line after it comes from home_flow.
    EXPECT_EQ(list.value(4), 7);
    EXPECT_EQ(list.value(5), 30);
    ASSERT_EQ(fill_home_lines(*m, 2, ViewKind::balance, list), 3);
    EXPECT_EQ(caption(list, 3), "FINAL BALANCE FOR PESO");
    EXPECT_EQ(list.value(3), 229);
}

TEST(ViewLines, FinalResultsNameEveryCurrency) {
    auto m = named_company();
    for (int i = 1; i <= 10; ++i) m->calc.area_final(1, i) = i, m->calc.home_final(i) = 100 + i;
    ListBuffer list;
    ASSERT_EQ(fill_area_final_lines(*m, 1, list), 10);
    EXPECT_EQ(caption(list, 1), "Value of Holdings Currency: CROWN");
    EXPECT_EQ(caption(list, 5), "Value of Holdings Currency: (NOT USED)");
    EXPECT_EQ(caption(list, 10), "FINAL CASH");
    EXPECT_EQ(list.value(10), 10);
    ASSERT_EQ(fill_home_final_lines(*m, list), 10);
    EXPECT_EQ(caption(list, 4), "Value of Holdings Currency: DOLLAR");
    EXPECT_EQ(list.value(8), 108);
}

namespace {

const std::string select_message = "MESSAGE,[\x11\xC4\xD9] To Select        [Esc] to Exit";
// Builds number fields with the channel's own function, so the expected commands carry numbers in
// the channel's format.
std::string n11(int v) { return channel::int_field(v); }

// What the area list sends each time it is drawn. The highlighted entry is the area chosen last,
// or 1 at the start.
Commands area_list(int highlighted) {
    return {"USE,CFL2A.AID", "DISPLAY,AREA," + n11(1) + ",=NORTH", "DISPLAY,AREA," + n11(2) + ",=SOUTH",
            "DISPLAY,AREA," + n11(3) + ",=EAST", "DISPLAY,AREA," + n11(4) + ",=ACME CO", select_message,
            "MENU," + n11(highlighted) + ",RC"};
}

// What the currency list sends for an area. The first number in USE is area + 1, and the area is
// also the highlighted entry. The 6 and 31 in MERGE are the two numbers the tests reply with each
// time this list opens, ahead of the key.
Commands currency_list(int area, const std::string& own_name) {
    return {"USE,CFL2C.AID," + n11(area + 1) + ",30", "COORD,CUR," + n11(area),
            "DISPLAY,CUR," + n11(1) + ",=CROWN", "DISPLAY,CUR," + n11(2) + ",=PESO",
            "DISPLAY,CUR," + n11(3) + ",=YEN", "DISPLAY,CUR," + n11(4) + ",=DOLLAR",
            "DISPLAY,CUR," + n11(5) + ",=(NOT USED)", "MERGE,CFCCC.AID," + n11(6) + "," + n11(31),
            "DISPLAY,CCC,=" + own_name, select_message, "MENU," + n11(area) + ",RC"};
}

void append(Commands& to, const Commands& more) { to.insert(to.end(), more.begin(), more.end()); }

// The commands of a views-menu run without the list viewer's own commands
// (its lines, indicator and arming), which its own tests cover.
Commands menu_commands(const Commands& all) {
    Commands kept;
    bool in_view = false;
    for (const std::string& c : all) {
        // The flag is set before the test below and cleared after it, so both the OPEN and the
        // CLOSE of a view are kept. Inside a view only the heading fields pass; the = straight
        // after the field name tells them from list entries, which carry a number there.
        if (c == "OPEN,CFL1.AID") in_view = true;
        if (!in_view || c.rfind("OPEN,", 0) == 0 || c.rfind("DISPLAY,AREA,=", 0) == 0 ||
            c.rfind("DISPLAY,CUR,=", 0) == 0 || c.rfind("DISPLAY,TIPO,=", 0) == 0 || c == "CLOSE")
            kept.push_back(c);
        if (c == "CLOSE") in_view = false;
    }
    return kept;
}

// Holds one menu run. The channel refers to the transport, so t has to stay declared before ch.
struct MenuRun {
    std::unique_ptr<PlannerModel> model = named_company();
    channel::MemoryTransport t;
    channel::Channel ch{t};
    explicit MenuRun(std::vector<std::string> replies) : t(std::move(replies)) {}
    Commands run() {
        try {
            run_views_menu(*model, ch);
        } catch (const channel::ChannelClosed&) {
            // Too few replies become a test failure naming the last command sent, and the caller
            // can still compare the commands up to that point.
            ADD_FAILURE() << "replies ran out after " << t.commands().back();
        }
        // Replies left over mean that the menu read less than the script expects, for example
        // because it ended early.
        EXPECT_EQ(t.replies_left(), 0u);
        return t.commands();
    }
};

}  // namespace

// Follows area 1 in its own currency through a statement and the final results, then goes back
// with ESC one list at a time.
TEST(ViewsMenu, OwnCurrencyReceiptsThenFinalResultsOfAnArea) {
    MenuRun r({
        "XXX", "2",          // cursor moved: the item is read and dropped
        "RET", "1",          // area 1
        "6", "31", "RET", "0",  // currency pop-up; 0 is the own currency
        "RET", "1", "0",     // receipts; YMENU differs
        "ESC",               // leave the view
        "RET", "4", "9",     // final results
        "ESC",
        "ESC",               // kind list: back to the currency list
        "6", "31", "ESC",    // currency list back to the area list,
        "ESC",               // which ends
    });
    const Commands all = r.run();
    Commands expected{"EXIT,ESC=A"};
    // Drawn twice with 1 highlighted: the key XXX makes the menu read its item, 2, but that
    // neither selects an area nor moves the highlight.
    append(expected, area_list(1));
    append(expected, area_list(1));
    append(expected, currency_list(1, "CROWN"));
    // The first number in USE follows area + currency + 2 in these tests, so area 1 with currency
    // 1 gives 4. After a statement in the own currency the currency part drops out and the list
    // comes back at 3; after the final results it is 4 again.
    append(expected, {"SAVE", "USE,CFL3.AID," + n11(4) + ",46", "DISPLAY,OPOP,=4.FINAL RESULT FOR AREA",
                      "MENU," + n11(1) + ",RC", "YMENU",
                      "OPEN,CFL1.AID", "DISPLAY,AREA,=NORTH", "DISPLAY,CUR,=CROWN", "DISPLAY,TIPO,=RECEIPTS",
                      "CLOSE", "RESTORE",
                      "USE,CFL3.AID," + n11(3) + ",46", "DISPLAY,OPOP,=4.FINAL RESULT FOR AREA",
                      "MENU," + n11(1) + ",RC", "YMENU",
                      "OPEN,CFL1.AID", "DISPLAY,AREA,=NORTH", "DISPLAY,CUR,=CROWN",
                      "DISPLAY,TIPO,=FINAL CALCULATIONS", "CLOSE", "RESTORE",
                      // the final results put the kind list back where it first stood
                      "USE,CFL3.AID," + n11(4) + ",46", "DISPLAY,OPOP,=4.FINAL RESULT FOR AREA",
                      "MENU," + n11(4) + ",RC", "RESTORE"});
    append(expected, currency_list(1, "CROWN"));
    append(expected, area_list(1));
    // The filter removes the viewer's key settings, so the count below goes over the unfiltered
    // commands.
    EXPECT_EQ(menu_commands(all), expected);
    // The receipts view pages 12 lines, the final results 10, in 14 rows.
    EXPECT_EQ(std::count(all.begin(), all.end(), "EXIT,ESC=A,PGU=A,PGD=A,HOM=A,END=A,RET=A"), 1 + 1 + 1);
}

// In a foreign currency the kind list has three statements, and entry 4 is its way back.
TEST(ViewsMenu, AnotherCurrencyOffersThreeStatementsOnly) {
    MenuRun r({
        "RET", "2",
        "6", "31", "RET", "3",   // area 2 in YEN
        "RET", "3", "0", "ESC",  // balance
        "RET", "4", "0",         // no fourth entry: back to the currency list
        "6", "31", "ESC",        // currency list back to the area list
        "RET", "5",              // and its way back
    });
    const Commands all = r.run();
    Commands expected{"EXIT,ESC=A"};
    append(expected, area_list(1));
    append(expected, currency_list(2, "PESO"));
    // Area 2 with currency 3 gives 2 + 3 + 2 = 7, and after the view the list returns at 7, unlike
    // in the own currency. The BM and EM fields are blanked where the own-currency list shows its
    // final-results entry. The second MENU highlights 3, the statement just seen.
    append(expected, {"SAVE", "USE,CFL3.AID," + n11(7) + ",46", "DISPLAY,BM,= ", "DISPLAY,EM,= ",
                      "MENU," + n11(1) + ",RC", "YMENU",
                      "OPEN,CFL1.AID", "DISPLAY,AREA,=SOUTH", "DISPLAY,CUR,=YEN", "DISPLAY,TIPO,=BALANCE",
                      "CLOSE", "RESTORE",
                      "USE,CFL3.AID," + n11(7) + ",46", "DISPLAY,BM,= ", "DISPLAY,EM,= ",
                      "MENU," + n11(3) + ",RC", "YMENU"});
    // Choosing the way back sends no RESTORE first, while leaving the kind list with ESC does.
    append(expected, currency_list(2, "PESO"));
    append(expected, area_list(2));
    EXPECT_EQ(menu_commands(all), expected);
}

// Area 4 is opened twice, first in currency 4, its own, and then in currency 5.
TEST(ViewsMenu, HomeOfficeInItsOwnAndInAnotherCurrency) {
    MenuRun r({
        "RET", "4",
        "6", "31", "RET", "4",   // the home-office currency
        "RET", "1", "0", "ESC",
        "TAB", "2",              // another key in the kind list: back to the area list
        "RET", "4",
        "6", "31", "RET", "5",   // currency 5
        "RET", "2", "0", "ESC",
        "RET", "2", "2",         // YMENU equals the kind: nothing shown
        "6", "31", "ESC", "ESC",
    });
    const Commands all = r.run();
    Commands expected{"EXIT,ESC=A"};
    append(expected, area_list(1));
    append(expected, currency_list(4, "DOLLAR"));
    // The own currency is chosen by its number here, not by 0, and is still treated as own: the
    // list opens at 4 + 4 + 2 = 10 and offers the final results. After the receipts it returns at
    // 6. TAB then ends it without a YMENU, which is sent only after RET.
    append(expected, {"SAVE", "USE,CFL3.AID," + n11(10) + ",46", "DISPLAY,OPOP,=4.FINAL RESULT FOR AREA",
                      "MENU," + n11(1) + ",RC", "YMENU",
                      "OPEN,CFL1.AID", "DISPLAY,AREA,=ACME CO", "DISPLAY,CUR,=DOLLAR", "DISPLAY,TIPO,=RECEIPTS",
                      "CLOSE", "RESTORE",
                      "USE,CFL3.AID," + n11(6) + ",46", "DISPLAY,OPOP,=4.FINAL RESULT FOR AREA",
                      "MENU," + n11(1) + ",RC"});
    append(expected, area_list(4));
    append(expected, currency_list(4, "DOLLAR"));
    // Starts at 4 + 5 + 2 = 11 with 1 highlighted, as the 2 that came with TAB was dropped. In the
    // second round YMENU answers 2, the same as the chosen kind, so no view opens: RESTORE follows
    // and the currency list is drawn again.
    append(expected, {"SAVE", "USE,CFL3.AID," + n11(11) + ",46", "DISPLAY,BM,= ", "DISPLAY,EM,= ",
                      "MENU," + n11(1) + ",RC", "YMENU",
                      "OPEN,CFL1.AID", "DISPLAY,AREA,=ACME CO", "DISPLAY,CUR,=(NOT USED)",
                      "DISPLAY,TIPO,=DISBURSEMENTS", "CLOSE", "RESTORE",
                      "USE,CFL3.AID," + n11(11) + ",46", "DISPLAY,BM,= ", "DISPLAY,EM,= ",
                      "MENU," + n11(2) + ",RC", "YMENU", "RESTORE"});
    append(expected, currency_list(4, "DOLLAR"));
    append(expected, area_list(4));
    EXPECT_EQ(menu_commands(all), expected);
}

// The highlight of the kind list is kept when the list is left and opened again for another
// currency.
TEST(ViewsMenu, TheKindListHighlightsTheWayBackLastChosen) {
    MenuRun r({
        "RET", "1",
        "6", "31", "RET", "2",   // area 1 in PESO
        "RET", "4", "0",         // the list's way back: to the currency list
        "6", "31", "RET", "1",   // the own currency
        "RET", "5", "0",         // the own-currency list's way back
        "6", "31", "ESC", "ESC",
    });
    const Commands all = r.run();
    Commands expected{"EXIT,ESC=A"};
    append(expected, area_list(1));
    append(expected, currency_list(1, "CROWN"));
    append(expected, {"SAVE", "USE,CFL3.AID," + n11(5) + ",46", "DISPLAY,BM,= ", "DISPLAY,EM,= ",
                      "MENU," + n11(1) + ",RC", "YMENU"});
    append(expected, currency_list(1, "CROWN"));
    // The 4 comes from the PESO list, where it was the way back. In the own-currency list the same
    // number is the final results, and the way back is entry 5.
    append(expected, {"SAVE", "USE,CFL3.AID," + n11(4) + ",46", "DISPLAY,OPOP,=4.FINAL RESULT FOR AREA",
                      "MENU," + n11(4) + ",RC", "YMENU"});
    append(expected, currency_list(1, "CROWN"));
    append(expected, area_list(1));
    EXPECT_EQ(menu_commands(all), expected);
}
