/*
 * Runs the list viewer against a scripted transport: each test queues the screen's replies, calls
 * the viewer or one of its drawing steps, and compares the commands sent back. The replies must
 * match the order in which the viewer asks for them, because one too many or too few puts every
 * later answer out of step. Lines, indicator, paging, picking and editing are covered in that
 * order. A top line plus a cursor row gives an item as first + row - 1, and most expected numbers
 * below come from that sum.
 */
#include "planner/screens/list_viewer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace planner;

namespace {

using Commands = std::vector<std::string>;

// Items "ITEM 1".. with values 10, 20, ...
ListBuffer numbered_list(int n) {
    ListBuffer list;
    for (int i = 1; i <= n; ++i) {
        list.caption(i).assign("ITEM " + std::to_string(i));
        list.value(i) = 10.0 * i;
    }
    return list;
}

// The command text up to the equals sign, used both to build whole expected lines and as a search
// prefix. The row goes through int_field so that its padding matches what the viewer sends.
std::string lista(int row) { return "DISPLAY,LISTA," + channel::int_field(row) + ",="; }
std::string mom(int row, char cell) { return "DISPLAY,MOM," + channel::int_field(row) + ",=" + cell; }

// The item drawn on `row` by each LISTA command, in order.
std::vector<std::string> drawn_on_row(const Commands& cmds, int row) {
    // Seven characters are enough to tell the items apart. "ITEM 4" is followed by caption
    // padding, so it comes back as "ITEM 4 " with a trailing blank, while "ITEM 17" fills the
    // width.
    std::vector<std::string> items;
    for (const std::string& c : cmds)
        if (c.rfind(lista(row), 0) == 0) items.push_back(c.substr(lista(row).size(), 7));
    return items;
}

// The transport is declared before the channel because the channel is built on it, and members are
// constructed in declaration order.
struct ViewerRun {
    channel::MemoryTransport t;
    channel::Channel ch{t};
    ListBuffer list;
    int first_line = 1;
    int page_rows = 14;
    // Starts at a value that is neither an item nor the viewer's "nothing picked", so a test that
    // finds 0 knows the viewer wrote it.
    int picked = -1;

    ViewerRun(int n, std::vector<std::string> replies) : t(std::move(replies)), list(numbered_list(n)) {}
    Commands view(int n, int mode = list_view_only, int decimals = 0) {
        run_list_viewer(list, ch, first_line, page_rows, n, picked, mode, decimals);
        // Leftover replies mean the viewer ended early or skipped a question, which the command
        // list alone might not show.
        EXPECT_EQ(t.replies_left(), 0u);
        return t.commands();
    }
};

// A key followed by the cursor position the indicator asks for.
void key(std::vector<std::string>& replies, const char* k, int cursor_row = 1) {
    replies.push_back(k);
    // Esc ends the viewer before the indicator is drawn again, so no cursor reply may follow it.
    if (std::string(k) != "ESC") {
        replies.push_back("LISTA");
        replies.push_back(std::to_string(cursor_row));
    }
}

}  // namespace

// A line is 66 characters: a 50-character caption, a blank, the vertical bar and a 14-character
// value. With no decimals -1234.5 rounds to "-1235.", the point being kept. A caption that starts
// with a dash is a heading: the dash becomes a blank and the value 99 is not shown. The closing
// rule has its joint in column 52, right under the bar.
TEST(ListLines, ValueHeadingAndClosingRule) {
    channel::MemoryTransport t;
    channel::Channel ch(t);
    ListBuffer list;
    list.caption(1).assign("Initial Holdings");
    list.value(1) = -1234.5;
    list.caption(2).assign("-RECEIPTS");
    list.value(2) = 99;
    show_list_page(list, ch, 1, 14, 2, 0);
    const std::string value_line = "Initial Holdings" + std::string(34, ' ') + " \xB3" + "        -1235.";
    const std::string heading_line = " RECEIPTS" + std::string(41, ' ') + " \xB3" + std::string(14, ' ');
    const std::string closing = std::string(51, '\xC4') + '\xC1' + std::string(14, '\xC4');
    EXPECT_EQ(t.commands(), (Commands{lista(1) + value_line, lista(2) + heading_line, lista(3) + closing,
                                      "DISPLAY,X,=\xC4"}));
    EXPECT_EQ(value_line.size(), 66u);
    EXPECT_EQ(heading_line.size(), 66u);
}

// Items 4 to 17 fill rows 1 to 14, which leaves no row for the closing rule, so exactly 14
// commands are sent.
TEST(ListLines, FullPageHasNoClosingRule) {
    channel::MemoryTransport t;
    channel::Channel ch(t);
    const ListBuffer list = numbered_list(20);
    show_list_page(list, ch, 4, 14, 20, 0);
    const Commands cmds = t.commands();
    ASSERT_EQ(cmds.size(), 14u);
    EXPECT_EQ(drawn_on_row(cmds, 1), std::vector<std::string>{"ITEM 4 "});
    EXPECT_EQ(drawn_on_row(cmds, 14), std::vector<std::string>{"ITEM 17"});
}

TEST(ListIndicator, ArrowsAndMarkerAtBothEnds) {
    // Two cursor replies serve three calls: the first drawing does not ask for the cursor, as the
    // missing CURRENT in the expected commands shows.
    channel::MemoryTransport t({"LISTA", "14", "LISTA", "1"});
    channel::Channel ch(t);
    int marker = no_marker_row;
    show_list_indicator(ch, 1, 14, 40, marker);  // first drawing: position 1
    EXPECT_EQ(marker, 1);
    // Row 14 of a page that starts at 27 is item 40. The proportional sum would give 40/40*12+1 =
    // 13, but the last item is marked on row 12.
    show_list_indicator(ch, 27, 14, 40, marker);  // cursor on row 14: item 40, the last
    EXPECT_EQ(marker, 12);
    show_list_indicator(ch, 1, 14, 40, marker);  // back on the first item
    EXPECT_EQ(marker, 1);
    EXPECT_EQ(t.commands(), (Commands{
        "DISPLAY,ARRIBA,=\xF0", "DISPLAY,ABAJO,=\x19", mom(1, '\xFE'),
        "DISPLAY,ARRIBA,=\x18", "DISPLAY,ABAJO,=\xF0", "CURRENT", mom(1, '\xB0'), mom(12, '\xFE'),
        "DISPLAY,ARRIBA,=\xF0", "DISPLAY,ABAJO,=\x19", "CURRENT", mom(12, '\xB0'), mom(1, '\xFE'),
    }));
}

// The marker row is also the memory between calls. A call that computes the row already held
// leaves both marker cells alone, so only the two arrows and the cursor question go out.
TEST(ListIndicator, UnchangedMarkerIsNotRedrawnAndMiddleIsProportional) {
    channel::MemoryTransport t({"LISTA", "10", "LISTA", "10"});
    channel::Channel ch(t);
    int marker = 5;
    show_list_indicator(ch, 11, 14, 40, marker);  // item 20: 20/40*12+1 = 7
    EXPECT_EQ(marker, 7);
    const std::size_t sent = t.commands().size();
    show_list_indicator(ch, 11, 14, 40, marker);
    EXPECT_EQ(t.commands().size(), sent + 3);  // arrows and CURRENT only
}

// No list line is among these commands: the viewer starts with the indicator and does not draw the
// opening page itself. Leaving sends a blank message and takes back the selection and the verify
// setting made on entry.
TEST(ListViewer, EscAtOnceOnAShortList) {
    ViewerRun r(3, {"ESC"});
    EXPECT_EQ(r.view(3), (Commands{
        "DISPLAY,ARRIBA,=\xF0", "DISPLAY,ABAJO,=\xF0", mom(1, '\xFE'),
        "EXIT,ESC=A,PGU=A,PGD=A,HOM=A,END=A,RET=A", "SELECT,-,*", "SELECT,+,LISTA", "VERIFY,+,LISTA",
        "SCREEN,VERIFY,+",
        "MESSAGE, ", "SELECT,-,*", "EXIT,ESC=A,PGU=A,PGD=A,HOM=A,END=A,RET=V", "VERIFY,-,LISTA",
    }));
    EXPECT_EQ(r.picked, 0);
    EXPECT_EQ(r.first_line, 1);
}

TEST(ListViewer, PagingKeysStayInsideTheList) {
    struct Case { int n; int first; std::vector<const char*> keys; int expected_first; int redraws; };
    const Case cases[] = {
        {40, 3, {"PGU"}, 1, 1},           // not onto a negative line
        {40, 1, {"PGU"}, 1, 0},
        {40, 1, {"PGD", "PGD"}, 27, 2},   // 15, then the last full page
        {40, 27, {"PGD"}, 27, 0},
        {20, 1, {"END", "HOM"}, 1, 2},
        {20, 1, {"END"}, 7, 1},
        {5, 1, {"PGD", "END", "PGU", "LST", "FST"}, 1, 1},  // only END redraws the same page
        {20, 1, {"LST", "LST", "FST"}, 2, 0},
        {20, 7, {"LST"}, 7, 0},
        {20, 1, {"FST", "TAB", "RET"}, 1, 0},
        {20, 50, {"TAB"}, 7, 0},         // a top line past the list is brought back
    };
    for (const Case& c : cases) {
        std::vector<std::string> replies;
        for (const char* k : c.keys) key(replies, k);
        key(replies, "ESC");
        ViewerRun r(c.n, replies);
        r.first_line = c.first;
        const Commands cmds = r.view(c.n);
        EXPECT_EQ(r.first_line, c.expected_first) << c.n << " " << c.keys[0];
        // A page redraw draws row 1; so does the one-line scroll down.
        const auto downs = std::count(cmds.begin(), cmds.end(), "SDOWN,LISTA,1");
        // The scroll down also draws row 1, so its commands are subtracted to leave whole-page
        // redraws. For LST, LST, FST the top goes 1, 2, 3, 2 and the result is 0.
        EXPECT_EQ(static_cast<long>(drawn_on_row(cmds, 1).size()) - downs, c.redraws)
            << c.n << " " << c.keys[0];
    }
}

// After LST the top line is 2 and the cursor on row 14 stands on item 15, so the marker moves to
// 15/20*12+1 = 10. Only the uncovered row is drawn after a scroll: row 14 going down the list, row
// 1 coming back.
TEST(ListViewer, PushingPastTheEdgesScrollsOneLine) {
    std::vector<std::string> replies;
    key(replies, "LST", 14);
    key(replies, "FST", 1);
    key(replies, "ESC");
    ViewerRun r(20, replies);
    const Commands cmds = r.view(20);
    const Commands expected_tail{
        "SCREEN,VERIFY,+", "SUP,LISTA,1", lista(14) + "ITEM 15" + std::string(43, ' ') + " \xB3" + "          150.",
        "DISPLAY,ARRIBA,=\x18", "DISPLAY,ABAJO,=\x19", "CURRENT", mom(1, '\xB0'), mom(10, '\xFE'),
    };
    auto at = std::search(cmds.begin(), cmds.end(), expected_tail.begin(), expected_tail.end());
    EXPECT_NE(at, cmds.end());
    EXPECT_NE(std::find(cmds.begin(), cmds.end(), "SDOWN,LISTA,1"), cmds.end());
    EXPECT_EQ(drawn_on_row(cmds, 1), std::vector<std::string>{"ITEM 1 "});
    EXPECT_EQ(r.first_line, 1);
}

// PGD moves the top line to 15, and Return on row 3 picks 15 + 3 - 1 = 17. The chosen row comes
// back through page_rows, so a caller has to set that again before the next call.
TEST(ListViewer, PickModeReturnsItemAndRow) {
    ViewerRun r(30, {"PGD", "LISTA", "1", "RET", "LISTA", "3"});
    r.view(30, list_pick_line);
    EXPECT_EQ(r.first_line, 15);
    EXPECT_EQ(r.picked, 17);
    EXPECT_EQ(r.page_rows, 3);
}

// Row 5 lies below the three items, so the viewer goes on. The first LISTA pair answers Return's
// own cursor question and the second answers the indicator that follows.
TEST(ListViewer, ReturnOnARowWithoutItemPicksNothing) {
    std::vector<std::string> replies{"RET", "LISTA", "5", "LISTA", "1"};
    key(replies, "ESC");
    ViewerRun r(3, replies);
    r.view(3, list_pick_line);
    EXPECT_EQ(r.picked, 0);
}

namespace {

// Return on `row`, then the edit box closed with `box_key` (and `typed`
// unless Esc), the indicator's cursor on `cursor_row`, then Esc.
std::vector<std::string> edit_replies(int row, const char* box_key, const char* typed, int cursor_row) {
    std::vector<std::string> replies{"RET", "LISTA", std::to_string(row), box_key};
    // The box is read as a key and then its text, but Esc sends no text. An extra reply here would
    // be taken for the cursor position.
    if (std::string(box_key) != "ESC") replies.push_back(typed);
    replies.push_back("LISTA");
    replies.push_back(std::to_string(cursor_row));
    replies.push_back("ESC");
    return replies;
}

}  // namespace

// The typed 12.345 is stored in full, and only the redrawn line is rounded, to 12.35 for two
// decimals. The line is drawn after the box is closed, and the list's own EXIT line is sent again
// because the box had replaced it with its own key settings.
TEST(ListEditor, ReturnStoresTheTypedValueAndRedrawsTheLine) {
    ViewerRun r(3, edit_replies(2, "RET", " 12.345", 2));
    const Commands cmds = r.view(3, list_edit_values, 2);
    EXPECT_DOUBLE_EQ(r.list.value(2), 12.345);
    EXPECT_EQ(r.list.value(1), 10.0);
    const Commands expected{
        "SCREEN,VERIFY,+", "CURRENT",
        "EXIT,ESC=A,PGU=V,PGD=V,HOM=V,END=V,RET=V,UPA=V,DNA=V",
        "OPEN,CFMODI.AID," + channel::int_field(7) + ",61",
        "DISPLAY,CFMODI,=" + channel::real_field(20.0),
        "INPUT,CFMODI,RC",
        "CLOSE",
        lista(2) + "ITEM 2" + std::string(44, ' ') + " \xB3" + "         12.35",
        "EXIT,ESC=A,PGU=A,PGD=A,HOM=A,END=A,RET=A",
        "DISPLAY,ARRIBA,=\xF0", "DISPLAY,ABAJO,=\xF0", "CURRENT",
    };
    EXPECT_NE(std::search(cmds.begin(), cmds.end(), expected.begin(), expected.end()), cmds.end());
}

// Text that is no finite number leaves the 20.0 in place. The TAB and LEA rows type a valid 55, so
// there it is the key alone that stops the value from being stored.
TEST(ListEditor, EscOrAnUnusableTextKeepsTheOldValue) {
    struct Case { const char* key; const char* typed; };
    const Case cases[] = {{"ESC", ""}, {"RET", "abc"}, {"RET", "nan"}, {"RET", "inf"},
                          {"RET", "1e999"}, {"RET", ""}, {"TAB", "55"}, {"LEA", "55"}};
    for (const Case& c : cases) {
        ViewerRun r(3, edit_replies(2, c.key, c.typed, 2));
        r.view(3, list_edit_values, 2);  // all replies used, in step
        EXPECT_EQ(r.list.value(2), 20.0) << c.key << " " << c.typed;
    }
}

TEST(ListEditor, ArrowKeysStoreAndMoveTheCursor) {
    struct Case { int first; int row; const char* key; const char* expected_move; int expected_first; };
    const Case cases[] = {
        {1, 2, "DNA", "FIRST,LISTA,          3", 1},
        {1, 2, "UPA", "FIRST,LISTA,          1", 1},
        {3, 1, "UPA", "SDOWN,LISTA,1", 2},          // past the top: scroll instead
        {1, 14, "DNA", "SUP,LISTA,1", 2},            // past the bottom
        {1, 2, "PGD", "DISPLAY,ARRIBA,=\x18", 15},   // then pages like the list
    };
    for (const Case& c : cases) {
        ViewerRun r(40, edit_replies(c.row, c.key, "7", c.row));
        r.first_line = c.first;
        const Commands cmds = r.view(40, list_edit_values, 2);
        EXPECT_EQ(r.list.value(c.first + c.row - 1), 7.0) << c.key;
        EXPECT_EQ(r.first_line, c.expected_first) << c.key;
        auto stored = std::find(cmds.begin(), cmds.end(), "EXIT,ESC=A,PGU=A,PGD=A,HOM=A,END=A,RET=A");
        // The search starts after the EXIT line sent on entry, so the CLOSE it finds is the edit
        // box's. The cursor move or scroll must come after that.
        stored = std::find(std::next(stored), cmds.end(), "CLOSE");
        ASSERT_NE(stored, cmds.end());
        EXPECT_NE(std::find(stored, cmds.end(), c.expected_move), cmds.end()) << c.key;
    }
}

// Row 4 holds the closing rule, not an item, so the cursor must not be sent there although the
// page has 14 rows. The value is stored all the same.
TEST(ListEditor, DownArrowOnTheLastRowOfAShortListDoesNotLeaveTheList) {
    ViewerRun r(3, edit_replies(3, "DNA", "7", 3));
    const Commands cmds = r.view(3, list_edit_values, 2);
    EXPECT_EQ(r.list.value(3), 7.0);
    EXPECT_EQ(std::find(cmds.begin(), cmds.end(), "FIRST,LISTA," + channel::int_field(4)), cmds.end());
}
