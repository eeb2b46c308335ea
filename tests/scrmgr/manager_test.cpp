/*
 * Drives the screen manager as a program would, with command texts, and checks the replies, the
 * drawn canvas and the message line. A small library of screens, windows and a menu is loaded for
 * each test, and keys come from a fixed list instead of a user. Most tests first choose a screen
 * with USE, since later commands act on the current one. State carries over from one command to
 * the next within a test, so the order of the run calls matters. The last tests check the
 * library's parser and its errors by themselves.
 */
#include "scrmgr/manager.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

namespace {

using scrmgr::Key;
using Replies = std::vector<std::string>;

// Hands out the keys in order. Asking for one too many throws, so a command that fails to end its
// input stops the test instead of waiting.
class ScriptedKeys : public scrmgr::KeySource {
public:
    ScriptedKeys(std::initializer_list<Key> keys) : keys_(keys) {}
    Key next_key(const scrmgr::Manager&) override {
        if (keys_.empty()) throw std::logic_error("the test ran out of keys");
        Key k = keys_.front();
        keys_.pop_front();
        return k;
    }
    bool used_up() const { return keys_.empty(); }

private:
    std::deque<Key> keys_;
};

// Short forms for the key lists below: k for a key known by its code, c for a typed character.
Key k(const char* code) { return Key::named(code); }
Key c(char ch) { return Key::typed(ch); }

// Positions are row, column and width, counted from 1. "count" repeats a field downwards, or
// sideways with "across", where "step" is the distance: GR lies at columns 9 and 14 of its window.
// Lines after a bar are the drawn background. The tests quote these numbers, so moving an item or
// field here changes expected results below.
const char* const library_text = R"(
screen MAIN.AID
|  MAIN MENU
|  1. First
|  2. Second
|  3. Third
item 2 3 9
item 3 3 10
item 4 3 9
field NAME 6 3 8
field LISTA 8 3 10 count=3 list
end
window BOX.AID 3 20
|┌──────────────────┐
|│ Rate:            │
|└──────────────────┘
field GR 2 9 4 count=2 across step=5
end
screen TICKS.AID
field C 1 1 1 count=3 tick
end
screen GRID.AID
field A 1 1 1 count=2 tick
field B 1 5 1 count=2 tick
end
screen PICK.AID
|  [One]  [Two]
button 001 1 3 5
button 002 1 10 5
field AREA 1 4 3 count=2 across step=7
end
screen LETTERS.AID
|  1 - One
|  H - Home
item 1 3 7
item 2 3 8
end
window LOW.AID 3 20
|H - Here
item 1 1 8
item 14 1 8
end
menu CHARTS.MNU Charts
entry S1 First chart
entry S3 Third chart
entry Q Quit
end
)";

class ManagerTest : public testing::Test {
protected:
    // The manager is built on a still empty library and finds the screens added afterwards. The
    // library is declared first because members are constructed in that order.
    ManagerTest() : manager(library) { library.add_text(library_text, "test.lbr"); }
    // Also checks that no key is left over, so a command that answers too early fails even when
    // its replies look right. With no keys given, a command that asks for one throws.
    Replies run(const std::string& command, std::initializer_list<Key> keys = {}) {
        ScriptedKeys source(keys);
        Replies r = manager.execute(command, source);
        EXPECT_TRUE(source.used_up()) << command;
        return r;
    }
    scrmgr::ScreenLibrary library;
    scrmgr::Manager manager;
};

TEST_F(ManagerTest, DrawsLayoutFieldsAndCodePageTexts) {
    run("USE,MAIN.AID");
    // The literal is split because "a" would be read as a further digit of \xBB. NAME is 8 wide:
    // three corners leave room for "abcde".
    run("DISPLAY,NAME,=\xC9\xCD\xBB" "abcdefghij");  // box corners, cut to the field width
    run("MESSAGE,Reading data, please wait ...");
    scrmgr::Canvas screen = manager.render();
    EXPECT_EQ(screen.line(1), "  MAIN MENU");
    EXPECT_EQ(screen.line(6), "  ╔═╗abcde");
    EXPECT_EQ(screen.line(25), "Reading data, please wait ...");
    // A single space clears the message row; line() leaves out trailing blanks, so the row
    // compares as empty.
    run("MESSAGE, ");
    EXPECT_EQ(manager.render().line(25), "");
}

// Names from the data files reach the screen as code-page-437 glyphs only:
// an ESC, a raw CSI (0x9B), an OSC in UTF-8 (0xC2 0x9D) never as controls.
TEST_F(ManagerTest, ControlBytesInTextsAreDrawnAsTheirGlyphs) {
    run("USE,MAIN.AID");
    run("DISPLAY,NAME,=\x1b[2J\x9b" "1m");
    // The two bytes of the UTF-8 sequence are drawn one by one, 0xC2 as a box piece and 0x9D as
    // the yen sign; they are not joined into one character.
    run("MESSAGE,\xc2\x9d]0;x\x07<&\"'");
    const scrmgr::Canvas screen = manager.render();
    EXPECT_EQ(screen.line(6), "  \u2190[2J\u00a2" "1m");
    EXPECT_EQ(screen.line(25), "\u252c\u00a5]0;x\u2022<&\"'");
    // Checks the bytes of each cell's glyph. As unsigned char the bytes of UTF-8 sequences are
    // 0x80 or more and pass.
    for (int row = 1; row <= scrmgr::screen_rows; ++row)
        for (int col = 1; col <= scrmgr::screen_cols; ++col)
            for (unsigned char c : screen.at(row, col).glyph)
                ASSERT_TRUE(c >= 0x20 && c != 0x7f) << "control byte " << int(c) << " at " << row << "," << col;
}

TEST_F(ManagerTest, WindowsOpenOverTheScreenAndClose) {
    run("USE,MAIN.AID");
    // The window's first row lands on screen row 2, so its row 2 with the field is screen row 3.
    // The second GR starts at column 9 + 5 = 14.
    run("OPEN,BOX.AID,2,1");
    run("DISPLAY,GR,2=1.5");  // the chart program's form, without a comma before '='
    EXPECT_EQ(manager.render().line(3), "│ Rate:      1.5   │");
    EXPECT_EQ(manager.render().line(2), "┌──────────────────┐");
    run("CLOSE");
    EXPECT_EQ(manager.render().line(2), "  1. First");
}

TEST_F(ManagerTest, AWindowOpenedAgainStartsBlankButTheScreenUnderItKeepsItsValues) {
    run("USE,MAIN.AID");
    run("DISPLAY,NAME,=Ann");
    run("OPEN,BOX.AID,2,1");
    run("DISPLAY,GR,2=1.5");
    run("CLOSE");
    run("OPEN,BOX.AID,2,1");
    EXPECT_EQ(manager.render().line(3), "│ Rate:            │");
    run("CLOSE");
    EXPECT_EQ(manager.render().line(6), "  Ann");
}

TEST_F(ManagerTest, MissingScreensFieldsAndBadCommandsOnlyShowAMessage) {
    struct Case {
        const char* command;
        Replies replies;
        const char* message_part;
    };
    // {} and {""} differ: no reply at all against one empty line, which is what RECOVER sends for
    // an unknown field.
    const Case cases[] = {
        {"USE,NOPE.AID", {}, "NOPE.AID is not in the screen library"},
        {"DISPLAY,NOFIELD,3,=x", {}, "Field NOFIELD"},
        {"DISPLAY,NOEQUALS", {}, "without a value"},
        {"FROB,1,2", {}, "Unknown screen command"},
        {"SUP,NOFIELD,1", {}, "Field NOFIELD"},
        {"COORD,NOFIELD,9", {"1", "1"}, "Field NOFIELD"},
        {"INPUT,NOFIELD,RC", {"ESC"}, "Field NOFIELD"},
        {"RECOVER,NOFIELD,2", {""}, "Field NOFIELD"},
    };
    run("USE,MAIN.AID");
    for (const Case& t : cases) {
        EXPECT_EQ(run(t.command), t.replies) << t.command;
        EXPECT_NE(manager.message().find(t.message_part), std::string::npos) << t.command << ": " << manager.message();
    }
    // A menu on a screen without items, after the missing screen: Esc back.
    run("USE,NOPE.AID");
    // With no item to choose, even Enter is answered as Esc.
    EXPECT_EQ(run("ZMENU,          1,RC", {k("RET")}), Replies{"ESC"});
}

// Each command of the protocol's table reaches a handler of its own and is
// answered with the replies its rule gives.
TEST_F(ManagerTest, EveryCommandOfTheTableIsHandledAndAnsweredByItsRule) {
    // An endless supply of Esc, so that any command that waits for a key comes to an end.
    class Escapes : public scrmgr::KeySource {
        Key next_key(const scrmgr::Manager&) override { return Key::named(channel::Key::escape); }
    } escapes;
    for (const channel::CommandRule& rule : channel::command_rules) {
        manager.execute("USE,MAIN.AID", escapes);
        std::string command(rule.word);
        // Some rules apply only for a certain first item, which is added to reach that rule. Where
        // any item will do, NAME is used, a field that MAIN.AID has.
        if (rule.test == channel::ItemTest::equals || rule.test == channel::ItemTest::starts_with)
            command += "," + std::string(rule.item);
        else if (rule.test == channel::ItemTest::any)
            command += ",NAME";
        const Replies replies = manager.execute(command, escapes);
        EXPECT_EQ(manager.message().find("Unknown screen command"), std::string::npos) << command;
        // Compares only whether there is an answer; the exact replies are checked in the tests
        // below.
        EXPECT_EQ(replies.empty(), rule.reply == channel::ReplyShape::none) << command;
    }
    // Shows that the text searched for above is the one an unknown command really produces;
    // otherwise the loop would prove nothing.
    manager.execute("FROB,1", escapes);
    EXPECT_NE(manager.message().find("Unknown screen command"), std::string::npos);
}

TEST(Keys, NamesOfKeysAndOfTheFacesEvents) {
    for (const char* name : {"ESC", "FK0", "XXX", "BSP", "DEL", "CLICK", "RCLICK", "INT", "RESIZE"})
        EXPECT_EQ(Key::named(name).name(), name);
    EXPECT_TRUE(Key::named("PGD").is(channel::Key::page_down));
    // An empty or lower-case code gives a key of kind none, and a typed character has no name.
    EXPECT_EQ(Key::named("").kind, Key::Kind::none);
    EXPECT_EQ(Key::named("esc").kind, Key::Kind::none);
    EXPECT_EQ(Key::typed('a').name(), "");
}

TEST_F(ManagerTest, MenuMovesReportXXXAndChoicesReturnTheItem) {
    run("USE,MAIN.AID");
    // ZMENU answers a move at once with XXX and the new item. Up on item 1 moves nothing, so it is
    // swallowed and the second key gives the answer.
    EXPECT_EQ(run("ZMENU,          1,RC", {k("UPA"), k("DNA")}), (Replies{"XXX", "2"}));  // up at the top: nothing
    EXPECT_EQ(run("ZMENU,          2,RC", {k("RET")}), (Replies{"RET", "2"}));
    // Item 2 starts at row 3, column 3 of MAIN.AID, where the highlight remains after the choice.
    EXPECT_EQ(manager.render().at(3, 3).attr, scrmgr::Attr::highlight);
    EXPECT_EQ(run("MENU,          9,RC", {k("RET")}), (Replies{"RET", "3"}));  // clamped to the last item
    EXPECT_EQ(run("MENU,          1,RC", {c('2')}), (Replies{"RET", "2"}));
    EXPECT_EQ(run("MENU,          1,RC", {k("ESC")}), Replies{"ESC"});
    EXPECT_EQ(run("MENU,          1,RC", {k("PGD")}), (Replies{"PGD", "1"}));
}

TEST_F(ManagerTest, ALetterChoosesTheMenuItemItStarts) {
    run("USE,LETTERS.AID");
    EXPECT_EQ(run("MENU,          1,RC", {c('h')}), (Replies{"RET", "2"}));
    // The x is passed over and the input goes on, so the following 1 is the key that answers.
    EXPECT_EQ(run("ZMENU,          2,RC", {c('x'), c('1')}), (Replies{"RET", "1"}));  // no item starts with x
    // A window put near the bottom has its second item below the screen:
    // a letter looks only at what is shown.
    run("OPEN,LOW.AID,23,1");
    // Opened at row 23, the window has item 14 at row 36, beyond the 25 rows; item 1 is the
    // visible one starting with H.
    EXPECT_EQ(run("MENU,          1,RC", {c('z'), c('h')}), (Replies{"RET", "1"}));
}

// The plain menu's callers take any key but Esc as a choice, so its arrows
// move the highlight without answering.
TEST_F(ManagerTest, PlainMenuArrowsHomeAndEndMoveTheHighlightUntilAChoice) {
    run("USE,MAIN.AID");
    // From 1 the highlight goes to 2, 3, stays at 3, then back to 2. Had it wrapped from 3 to 1,
    // the answer would not be 2.
    EXPECT_EQ(run("MENU,          1,RC", {k("DNA"), k("DNA"), k("DNA"), k("UPA"), k("RET")}), (Replies{"RET", "2"}));
    EXPECT_EQ(manager.render().at(3, 3).attr, scrmgr::Attr::highlight);
    // The right arrow moves on like the down arrow, and Page Down then answers with the item
    // reached.
    EXPECT_EQ(run("MENU,          1,RC", {k("RIA"), k("PGD")}), (Replies{"PGD", "2"}));
    EXPECT_EQ(run("MENU,          2,RC", {k("END"), k("RET")}), (Replies{"RET", "3"}));
    EXPECT_EQ(run("ZMENU,          2,RC", {k("HOM")}), (Replies{"XXX", "1"}));
}

TEST_F(ManagerTest, VerifiedFieldLeftAfterAChangeKeepsCurrentThere) {
    run("USE,MAIN.AID");
    run("OPEN,BOX.AID");
    run("DISPLAY,GR,1=1.000");
    run("DISPLAY,GR,2=2.000");
    run("SELECT,+,GR");
    run("VERIFY,+,GR");
    // The first typed character replaces the old value, so the field ends up as 4.5. Tab out of a
    // changed field is answered with XXX, giving the program its chance to check the value.
    EXPECT_EQ(run("SCREEN,VERIFY,RC", {c('4'), c('.'), c('5'), k("TAB")}), Replies{"XXX"});
    // CURRENT still names the field that was changed, not the one Tab moved to. The name is padded
    // to 10 characters.
    EXPECT_EQ(run("CURRENT"), (Replies{"GR        ", "1"}));
    EXPECT_EQ(run("RECOVER,GR,          1"), Replies{"4.5"});
    // The next input goes on in the field the user moved to; Esc leaves.
    EXPECT_EQ(run("SCREEN,VERIFY,RC", {k("BSP"), k("ESC")}), Replies{"ESC"});
    EXPECT_EQ(run("CURRENT"), (Replies{"GR        ", "2"}));
    // GR is 4 wide, so the 2.000 displayed earlier was cut to 2.00, and the input ended by Esc
    // left it so.
    EXPECT_EQ(run("RECOVER,GR,2"), Replies{"2.00"});
}

TEST_F(ManagerTest, ListCursorReportsEndsAndScrolls) {
    run("USE,MAIN.AID");
    run("DISPLAY,LISTA,1,=one");
    run("DISPLAY,LISTA,2,=two");
    run("EXIT,ESC=A,PGU=A,PGD=A,HOM=A,END=A,RET=A");
    // Takes all fields out of the selection first, so that the cursor can move only within LISTA.
    run("SELECT,-,*");
    run("SELECT,+,LISTA");
    run("VERIFY,+,LISTA");
    EXPECT_EQ(run("SCREEN,VERIFY,+", {k("UPA")}), Replies{"FST"});
    EXPECT_EQ(run("SCREEN,VERIFY,+", {k("DNA")}), Replies{"XXX"});
    // Nothing was changed in row 1, so here CURRENT names the row moved to, unlike after the
    // change in the test above.
    EXPECT_EQ(run("CURRENT"), (Replies{"LISTA     ", "2"}));
    // Row 3 is empty: the list ends at its last filled row.
    EXPECT_EQ(run("SCREEN,VERIFY,+", {c('z'), k("DNA")}), Replies{"LST"});
    EXPECT_EQ(run("SCREEN,VERIFY,+", {k("RET")}), Replies{"RET"});
    run("SUP,LISTA,1");
    // Scrolling up brings row 2 to the top. It still reads "two": the z typed there was not kept.
    EXPECT_EQ(manager.render().line(8), "  two");
    EXPECT_EQ(manager.render().line(9), "");
    run("SDOWN,LISTA,          1");
    EXPECT_EQ(manager.render().line(9), "  two");
}

TEST_F(ManagerTest, FieldInputReturnsKeyAndValueButOnlyKeyOnEscape) {
    run("USE,MAIN.AID");
    run("DISPLAY,NAME,=old");
    // Esc drops the typed text: the program gets the key alone, and the next RECOVER reads the old
    // value.
    EXPECT_EQ(run("INPUT,NAME,RC", {c('n'), c('e'), c('w'), k("ESC")}), Replies{"ESC"});
    EXPECT_EQ(run("RECOVER,NAME"), Replies{"old"});
    // Typing clears "old" first. After AB and one step left the x is inserted before the B, not
    // written over it.
    EXPECT_EQ(run("INPUT,NAME/RC", {c('A'), c('B'), k("LEA"), c('x'), k("RET")}), (Replies{"RET", "AxB"}));
    run("EXIT,ESC=A,UPA=V");
    EXPECT_EQ(run("INPUT,NAME,RC", {k("UPA")}), (Replies{"UPA", "AxB"}));
    run("EXIT=RET=C,ESC=A");  // as one program writes it
    // With RET=C the typed q is discarded and the reply carries the value from before the input.
    EXPECT_EQ(run("INPUT,NAME,RC", {c('q'), k("RET")}), (Replies{"RET", "AxB"}));
}

TEST_F(ManagerTest, TicksAreReadBackOneCharacterEach) {
    run("USE,TICKS.AID");
    // Tab goes to the second tick and the space sets it. The right arrow goes to the third, where
    // y sets it and the space clears it again; the first is never touched.
    EXPECT_EQ(run("SCREEN,INPUT/RC", {k("TAB"), c(' '), k("RIA"), c('y'), c(' '), k("FK0")}), Replies{"FK0"});
    EXPECT_EQ(run("SCREEN,RECOVER,C,          1"), Replies{" "});
    EXPECT_EQ(run("SCREEN,RECOVER,C,          2"), Replies{"Y"});
    EXPECT_EQ(run("SCREEN,RECOVER,C,          3"), Replies{" "});
}

TEST_F(ManagerTest, VerticalOptionMovesDownTheColumnsFirst) {
    run("USE,GRID.AID");
    run("EXIT,ESC=A,TAB=N");
    // TAB=N lets Tab move without ending the input, so Esc is needed to finish. From A 1 it goes
    // across to B 1.
    EXPECT_EQ(run("SCREEN,INPUT", {k("TAB"), k("ESC")}), Replies{"ESC"});
    EXPECT_EQ(run("CURRENT"), (Replies{"B         ", "1"}));
    run("OPTION,VERTICAL,YES");
    // Puts the start back on A 1, so that both inputs begin at the same place and differ only by
    // the option. This time Tab goes down to A 2.
    run("FIRST,A,1");
    EXPECT_EQ(run("SCREEN,INPUT", {k("TAB"), k("ESC")}), Replies{"ESC"});
    EXPECT_EQ(run("CURRENT"), (Replies{"A         ", "2"}));
}

TEST_F(ManagerTest, ButtonsReturnTheirCodesByKeyOrClick) {
    run("USE,PICK.AID");
    // The second AREA lies at column 4 + 7 = 11 and covers the word inside the button, so a
    // program can relabel it.
    run("DISPLAY,AREA,2=Abc");
    EXPECT_EQ(manager.render().line(1), "  [One]  [Abc]");
    EXPECT_EQ(run("SCREEN,INPUT", {k("TAB"), k("RET")}), Replies{"002"});
    EXPECT_EQ(run("SCREEN,INPUT", {k("ESC")}), Replies{"ESC"});
    Key click = k("CLICK");
    // Column 5 lies within the first button, which covers columns 3 to 7.
    click.row = 1, click.col = 5;
    EXPECT_EQ(run("SCREEN,INPUT", {click}), Replies{"001"});
    // From here on a right click counts as Esc, wherever it falls.
    run("MOUSE,RIGHT,ESC");
    EXPECT_EQ(run("SCREEN,INPUT", {k("RCLICK")}), Replies{"ESC"});
}

// Keys of the faces that have nothing to do end no input: the program would
// take a code it does not know for a choice.
TEST_F(ManagerTest, BackspaceDeleteAndARightClickWithNothingToDoAnswerNothing) {
    run("USE,PICK.AID");
    // The first three keys must be consumed without a reply; if one of them ended the input, run
    // would report the keys left over.
    EXPECT_EQ(run("SCREEN,INPUT", {k("BSP"), k("DEL"), k("RCLICK"), k("RET")}), Replies{"001"});
    run("USE,MAIN.AID");
    run("OPEN,BOX.AID");
    run("SELECT,+,GR");
    EXPECT_EQ(run("SCREEN,RC", {k("BSP"), k("DEL"), k("RCLICK"), k("PGD")}), Replies{"PGD"});
}

TEST_F(ManagerTest, MenuFileReturnsTheChosenCode) {
    run("USE,MAIN.AID");
    run("HSMENU,NAME,CHARTS.MNU");
    // Puts the highlight on the third chart; the code is padded to 4 characters, as it is in the
    // replies.
    run("HSMENU,FIRST,S3  ");
    EXPECT_EQ(run("HSMENU,INPUT/RC", {k("ESC")}), Replies{"ESC"});
    // Down from S3 reaches Q. A choice is answered by *M* and then the padded code.
    EXPECT_EQ(run("HSMENU,INPUT/RC", {k("DNA"), k("RET")}), (Replies{"*M*", "Q   "}));
    // Unlike in MENU, a letter only moves the highlight here, and Enter is needed to choose.
    EXPECT_EQ(run("HSMENU,INPUT/RC", {c('q'), k("RET")}), (Replies{"*M*", "Q   "}));
}

// A menu saves its screen once and restores it after every choice.
TEST_F(ManagerTest, EveryRestoreReturnsToTheLatestSave) {
    run("USE,MAIN.AID");
    run("DISPLAY,NAME,=first");
    run("RESTORE");  // nothing saved: the screen stays as it is
    EXPECT_EQ(manager.render().line(6), "  first");
    run("SAVE");
    // One save serves three restores, so a restore must not use it up. Each also takes away the
    // open window and the changed NAME.
    for (const char* rate : {"1.5", "2.5", "3.5"}) {
        run("OPEN,BOX.AID,2,1");
        run(std::string("DISPLAY,GR,1=") + rate);
        run("DISPLAY,NAME,=changed");
        run("RESTORE");
        EXPECT_EQ(manager.render().line(2), "  1. First") << rate;
        EXPECT_EQ(manager.render().line(6), "  first") << rate;
    }
    run("USE,TICKS.AID");
    run("SAVE");  // the later save is the one restored
    // Saves more often than max_saved allows. The restore must still find the latest one,
    // TICKS.AID, whose rows 1 and 6 are blank where MAIN.AID has text.
    for (std::size_t i = 0; i < scrmgr::Manager::max_saved + 5; ++i) run("SAVE");
    run("USE,MAIN.AID");
    run("RESTORE");
    EXPECT_EQ(manager.render().line(1), "");
    EXPECT_EQ(manager.render().line(6), "");
}

TEST_F(ManagerTest, QueriesAnswerWithThePositionsAndModes) {
    run("USE,MAIN.AID");
    // LISTA starts at row 8 and column 3, so its second row is 9. The row comes before the column.
    EXPECT_EQ(run("COORD,LISTA,          2"), (Replies{"9", "3"}));
    EXPECT_EQ(run("MODE"), Replies{"3"});
    // With a number MODE sets and answers nothing; without one it reports the current mode.
    run("MODE,16");
    EXPECT_EQ(run("MODE"), Replies{"16"});
    EXPECT_EQ(run("YMENU"), Replies{"0"});
}

TEST(ScreenLibrary, MalformedDefinitionsNameTheLine) {
    scrmgr::ScreenLibrary library;
    // Row 30 lies outside the 25 rows of the screen. The two throws at the end are for a screen
    // without its end line and for an unknown word.
    EXPECT_THROW(library.add_text("screen A.AID\nfield X 30 1 5\nend\n", "bad.lbr"), std::runtime_error);
    try {
        library.add_text("screen A.AID\nfield X 1 1 five\nend\n", "bad.lbr");
        // Reached only if nothing was thrown; without it a parser that accepts "five" would pass.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "bad.lbr line 2: \"five\" is not a number");
    }
    EXPECT_THROW(library.add_text("screen A.AID\n", "bad.lbr"), std::runtime_error);
    EXPECT_THROW(library.add_text("bogus\n", "bad.lbr"), std::runtime_error);
}

TEST(ScreenLibrary, ANameHasOneDefinitionAndASourceAddedAgainReplacesItsOwn) {
    scrmgr::ScreenLibrary library;
    library.add_text("screen A.AID\nfield X 1 1 5\nend\nmenu M.MNU Menu\nend\n", "one.lbr");
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"# again\nwindow a.aid 3 10\nend\n", "two.lbr line 2: screen A.AID is already defined in one.lbr"},
        {"menu M.MNU Other\nend\n", "two.lbr line 1: menu M.MNU is already defined in one.lbr"},
        {"screen B.AID\nend\nscreen B.AID\nend\n", "two.lbr line 3: screen B.AID is defined twice"},
    };
    for (const Case& t : cases) {
        try {
            // A fresh copy for each case keeps whatever a refused text may have added out of the
            // next one.
            scrmgr::ScreenLibrary copy = library;
            copy.add_text(t.text, "two.lbr");
            ADD_FAILURE() << t.text;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), t.message);
        }
    }
    // The library named again by a program is read again, not refused.
    library.add_text("screen A.AID\nfield Y 1 1 5\nend\n", "one.lbr");
    // The new text replaces all that one.lbr had defined before: Y is there and X is gone, so the
    // two versions are not merged.
    EXPECT_NE(library.screen("A.AID")->field("Y"), nullptr);
    EXPECT_EQ(library.screen("A.AID")->field("X"), nullptr);
}

}  // namespace
