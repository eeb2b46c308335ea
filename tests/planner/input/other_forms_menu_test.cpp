// The other parties' forms menu, the add menu, erase all, and the list for
// edit and delete.
#include "other_forms_fixture.hpp"
#include "planner/input/input_screens.hpp"
#include "planner/input/other_forms_menus.hpp"
#include "platform/fault_injection.hpp"

using namespace planner;
using forms_test::count_record;
using forms_test::find_command;
using forms_test::forms_bytes;
using forms_test::padded;

namespace {

const std::string h3_form = "H3 54 1000.00    0.0012  2.50";
const std::string l1_form = "L112 54  250.00";
const std::string h7_form = "H7 71   10.00 812 54   20.00 8";

std::string hint(const std::string& text) { return "DISPLAY,MES,=" + padded(text, 70); }

int count_of(const std::vector<std::string>& cmds, const std::string& command) {
    return static_cast<int>(std::count(cmds.begin(), cmds.end(), command));
}

TEST(FormListCaption, EachCodeHasItsLine) {
    const std::pair<std::string, std::string> cases[] = {
        {h3_form, "-H3\xB3 Bank Loan - Home Office"},
        {"H4 7 52  500.00  100.00 9  1.25", "-H4\xB3 Lender:  7, Borrower:  5"},
        {"H5 7 5X2 8W 3    0.00    0.00  100.00", "-H5\xB3 Licensor:  7, Licensee:  5,prod:X, grade:2"},
        {"H6 51992X1    2.501   30.00100  0  0NS 8", "-H6\xB3 From  5 area 1, to 99 area  2 prod:X grade:1"},
        {h7_form, "-H7\xB3 Party A:  7, Party B: 12"},
        {"W1121 5H2   12.50", "-W1\xB3 To company 12 area 1 from company 5 area H"},
        {"W2 53Y2993  800.00", "-W2\xB3 From company  5 area 3 to company 99"},
        {l1_form, "-L1\xB3 Lender: 12, Borrower:  5"},
        {"L2  7712 54  250.00    3.00", "-L2\xB3 #  77, Lender: 12, Borrower:  5"},
        {"L1** 54  250.00", "-L1\xB3 Lender: **, Borrower:  5"},
    };
    for (const auto& [record, caption] : cases) EXPECT_EQ(form_list_caption(padded(record)), caption) << record;
    EXPECT_EQ(form_list_caption(padded("XX 5")), std::nullopt);
}

class FormsMenu : public forms_test::FormsTest {};

// The participant adds an H3 form from the menu: the file is created, the
// form appended, and leaving the menu keeps the new count.
TEST_F(FormsMenu, AddingFromTheMenuKeepsTheNewCountWhenLeaving) {
    script({"XXX", "2",              // cursor moved to item 2
            "RET", "1",              // ADD
            "RET", "1",              // H3
            "RET", "5", "4", "1000", "0", "12", "2.5",
            "ESC",                   // add menu
            "ESC"});                 // forms menu
    other_party_forms_menu(m, ch);
    EXPECT_EQ(file(), forms_bytes({count_record(2), h3_form}));
    EXPECT_EQ(t.replies_left(), 0u);
    const std::vector<std::string> cmds = commands();
    const std::vector<std::string> start = {
        "USE,CFOF00.AID", "IMENU", hint("To ADD other forms"), "ZMENU," + channel::int_field(1) + ",RC",
        hint("To EDIT other existing forms"), "ZMENU," + channel::int_field(2) + ",RC",
        hint(""), "USE,CFOF01.AID", "IMENU", hint("To enter H3 form submitted by BANK"),
    };
    EXPECT_EQ(std::vector<std::string>(cmds.begin(), cmds.begin() + 10), start);
    // Back on the menu screen with item 1 still highlighted.
    EXPECT_EQ(cmds[cmds.size() - 4], "USE,CFOF00.AID");
    EXPECT_EQ(cmds[cmds.size() - 1], "ZMENU," + channel::int_field(1) + ",RC");
}

TEST_F(FormsMenu, UnreadableCountIsReportedAndNothingWritten) {
    store({"    ******", h3_form});
    script({"RET", "C"});
    other_party_forms_menu(m, ch);
    const std::vector<std::string> cmds = commands();
    ASSERT_EQ(cmds.size(), 6u);
    EXPECT_EQ(cmds[0], "OPEN,CFABORT.AID");
    EXPECT_EQ(cmds[1].rfind("DISPLAY,ERRMESS,1,=U:DECFOR.OTH, record 1", 0), 0u) << cmds[1];
    EXPECT_EQ(file(), forms_bytes({"    ******", h3_form}));
}

TEST_F(FormsMenu, AddMenuHintsNameCodeAndSubmitter) {
    store({count_record(1)});
    // A key other than Return or Esc only moves the highlight.
    script({"XXX", "5", "PGD", "6", "XXX", "10", "RET", "10"});
    add_other_party_form(m, ch);
    const std::vector<std::string> cmds = commands();
    EXPECT_GE(find_command(cmds, hint("To enter H7 form submitted by PARTY A")), 0);
    EXPECT_GE(find_command(cmds, hint("To enter W1 form submitted by SENDER")), 0);
    EXPECT_EQ(find_command(cmds, "USE,CFOFW1.AID"), -1);
    EXPECT_GE(find_command(cmds, hint("Save data and back to previous menu")), 0);
    EXPECT_EQ(file(), forms_bytes({count_record(1)}));
}

TEST_F(FormsMenu, EraseAllAfterYesOnlyThenTheNextFormGoesIntoRecordTwo) {
    store({count_record(3), h3_form, l1_form});
    script({"ESC"});
    erase_all_other_party_forms(m, ch);
    EXPECT_EQ(file(), forms_bytes({count_record(3), h3_form, l1_form}));
    script({"XXX", "2", "RET", "2"});
    erase_all_other_party_forms(m, ch);
    EXPECT_EQ(file(), forms_bytes({count_record(1), h3_form, l1_form}));
    const std::vector<std::string> cmds = commands();
    EXPECT_EQ(count_of(cmds, "CLOSE"), 2);
    EXPECT_GE(find_command(cmds, "MESSAGE,YES, delete the forms."), 0);
    EXPECT_EQ(cmds[2], "IMENU");
    EXPECT_EQ(cmds[3], "MESSAGE,NO, keep the forms.");

    // The next form goes into record 2, over the old one; record 3 stays stale.
    script({"XXX", "8", "RET", "8", "RET", "12", "5", "4", "250", "ESC"});
    add_other_party_form(m, ch);
    EXPECT_EQ(file(), forms_bytes({count_record(2), l1_form, l1_form}));
}

// Viewer replies that pick `row` of the list.
std::vector<std::string> pick_row(int row) { return {"RET", "LISTA", std::to_string(row)}; }

class FormsList : public forms_test::FormsTest {
protected:
    void list(int mode) {
        script({"ESC"});  // leave the list at the end
        list_other_party_forms(m, ch, mode);
        EXPECT_EQ(t.replies_left(), 0u);
        EXPECT_EQ(commands().back(), "COLOR,B=71");
    }
    std::vector<std::string> cursor_rows() const {
        std::vector<std::string> rows;
        for (const std::string& c : commands())
            if (c.rfind("FIRST,LISTA,", 0) == 0) rows.push_back(c.substr(12));
        return rows;
    }
    static std::string row(int r) { return channel::int_field(r); }
};

TEST_F(FormsList, EditInPlaceThenTheCursorIsOnTheNextLine) {
    store({count_record(3), h3_form, l1_form, "stale"});
    script(pick_row(1));
    script({"RET", "5", "2", "700", "0", "12", "2.5"});
    list(1);
    EXPECT_EQ(file(), forms_bytes({count_record(3), "H3 52  700.00    0.0012  2.50", l1_form, "stale"}));
    EXPECT_EQ(cursor_rows(), (std::vector<std::string>{row(1), row(2)}));
    EXPECT_GE(find_command(commands(), "DISPLAY,TITULO,=EDIT FORMS"), 0);
    EXPECT_GE(find_command(commands(), "MESSAGE,Press [\x11\xC4\xD9] to select or [Esc] to save and exit"), 0);
}

TEST_F(FormsList, DeletingLineOneOfThree) {
    store({count_record(4), h3_form, l1_form, h7_form});
    script(pick_row(1));
    script({"XXX", "2", "RET", "2"});  // YES
    list(2);
    // Stored at once, the stale copy of the last form left beyond N.
    EXPECT_EQ(file(), forms_bytes({count_record(3), l1_form, h7_form, h7_form}));
    EXPECT_EQ(cursor_rows(), (std::vector<std::string>{row(1), row(2)}));
    const std::vector<std::string> cmds = commands();
    const int confirm = find_command(cmds, "OPEN,CFDELCHK.AID");
    ASSERT_GT(confirm, 0);
    EXPECT_EQ(cmds[static_cast<std::size_t>(confirm) - 1], "COLOR,B=112");
    EXPECT_EQ(cmds[static_cast<std::size_t>(confirm) + 3], "MESSAGE,NO, keep the form.");
    EXPECT_GE(find_command(cmds, "MESSAGE,YES, delete the form."), 0);
    // The form was shown before the question, without input.
    EXPECT_GE(find_command(cmds, "USE,CFOFH3.AID"), 0);
    EXPECT_EQ(find_command(cmds, "SCREEN,RC"), -1);
}

TEST_F(FormsList, NoKeepsTheFormAndDeletingTheLastLineMovesTheCursorBack) {
    store({count_record(3), h3_form, l1_form});
    script(pick_row(1));
    script({"RET", "1"});  // NO
    script(pick_row(2));
    script({"RET", "2"});  // YES on the last line
    list(2);
    EXPECT_EQ(file(), forms_bytes({count_record(2), h3_form, l1_form}));
    // After the last line went, the cursor stays on the list's last line.
    EXPECT_EQ(cursor_rows(), (std::vector<std::string>{row(1), row(2), row(1)}));
}

TEST_F(FormsList, DeletingTheOnlyFormShowsTheEmptyListNotice) {
    store({count_record(2), h3_form});
    script(pick_row(1));
    script({"RET", "2", "RET", " "});  // YES, then a key on the notice
    script({});
    list_other_party_forms(m, ch, 2);
    const std::vector<std::string> cmds = commands();
    EXPECT_EQ(count_of(cmds, "SCREEN,VERIFY,+"), 1);
    const int notice = find_command(cmds, "OPEN,CFSNFA.AID");
    ASSERT_GT(notice, find_command(cmds, "OPEN,CFDELCHK.AID"));
    const std::vector<std::string> tail(cmds.begin() + notice, cmds.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"OPEN,CFSNFA.AID", "EXIT,ESC=A", "INPUT,PAKTC,RC", "CLOSE", "COLOR,B=71"}));
    EXPECT_EQ(file(), forms_bytes({count_record(1), h3_form}));
    EXPECT_EQ(t.replies_left(), 0u);
}

TEST_F(FormsList, EmptyFileShowsTheNoticeOnly) {
    store({count_record(1), h3_form});
    script({"ESC"});
    list_other_party_forms(m, ch, 1);
    EXPECT_EQ(commands(), (std::vector<std::string>{"OPEN,CFSNFA.AID", "EXIT,ESC=A", "INPUT,PAKTC,RC", "CLOSE",
                                                    "COLOR,B=71"}));
}

}  // namespace

// A change that cannot be saved (here: the disk is full at the first step of
// the save) is reported and the menu goes on; the file is as it was.
TEST_F(FormsMenu, AFailedSaveIsReportedAndTheMenuGoesOn) {
    store({count_record(3), h3_form, l1_form});
    script({"RET", "4",                 // erase all
            "XXX", "2", "RET", "2",     // YES
            "RET", "C",                 // the notice
            "ESC"});                    // forms menu
    platform::fault_injection::fail_step(1);
    other_party_forms_menu(m, ch);
    platform::fault_injection::fail_step(0);
    EXPECT_EQ(file(), forms_bytes({count_record(3), h3_form, l1_form}));
    EXPECT_EQ(m.other_forms.record_count, 3);
    EXPECT_EQ(t.replies_left(), 0u);
    const std::vector<std::string> cmds = commands();
    const int notice = find_command(cmds, "OPEN,CFABORT.AID");
    ASSERT_GE(notice, 0);
    EXPECT_EQ(cmds[static_cast<std::size_t>(notice) + 2],
              "DISPLAY,ERRMESS,2,=The forms file is unchanged. Free some space and try again.");
    EXPECT_EQ(cmds.back(), "ZMENU," + channel::int_field(4) + ",RC");
}
