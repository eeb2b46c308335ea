// The nine other-party form editors: accepted forms with their exact record
// bytes, each refusal with its message and cursor, edit and show modes.
#include "other_forms_fixture.hpp"
#include "planner/input/other_forms_editors.hpp"

using namespace planner;
using forms_test::count_record;
using forms_test::error_command;
using forms_test::find_command;
using forms_test::forms_bytes;
using forms_test::padded;

namespace {

using Editor = void (*)(PlannerModel&, channel::Channel&, int&);

// DECFOR.FUT holding the L1 loan 77: lender 12, borrower 5, currency 4, balance 250000.
std::string loan_77() { return forms_test::future_record("FL1", {12, 5, 4, 0, 250000, 77}); }

// Gives each test a forms file with only its count record, and one L1 loan for the L2 editor to
// find. The count includes the count record itself, so 1 means no forms, and the first form is
// record 2.
class FormEditors : public forms_test::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        store({count_record(1)});
        drive.write("DECFOR.FUT", forms_test::future_file({loan_77()}));
    }
    // A new form: the key, then one reply per value read, then Esc if still on the form.
    void enter(Editor editor, const std::vector<std::string>& replies) {
        script(replies);
        // An accepted form ends the editor before this reply is read, so it then stays in the
        // script.
        script({"ESC"});
        // 0 asks for a new form; a positive number edits that record in place, and a negative one
        // only shows it.
        int r = 0;
        editor(m, ch, r);
    }
};

struct Accepted {
    const char* name;
    Editor editor;
    std::vector<std::string> replies;  // after the key
    std::string record;
};

TEST_F(FormEditors, AcceptedFormsAreAppendedWithTheirExactBytes) {
    // Each record is the form code followed by fixed-width fields without separators. In the H3
    // record, borrower 5 takes two columns, currency 4 takes one, the two amounts eight each,
    // quarter 12 two and the rate 2.5 six. Several cases sit exactly on a limit: a repayment equal
    // to the principal, H7 quarters equal to the current quarter 8, and an L2 amortization of 250,
    // which equals the balance of 250000 because form amounts are in thousands.
    const Accepted cases[] = {
        {"H3 repayment equal to principal", edit_form_h3, {"5", "4", "1000", "1000", "12", "2.5"},
         "H3 54 1000.00 1000.0012  2.50"},
        {"H4 own lender, borrower 99", edit_form_h4, {"5", "99", "2", "500", "100", "9", "1.25"},
         "H4 5992  500.00  100.00 9  1.25"},
        {"H5 royalty with only a minimum", edit_form_h5, {"7", "5", "X", "2", "8", "W", "", "RET", "3", "0", "100"},
         "H5 7 5X2 8W 3    0.00    0.00  100.00"},
        {"H6 own seller, buyer 99", edit_form_h6,
         {"5", "1", "99", "2", "X", "1", "2.5", "1", "30", "100", "0", "0", "N", "S", "8"},
         "H6 51992X1    2.501   30.00100  0  0NS 8"},
        {"H7 quarters equal to the current one", edit_form_h7, {"7", "1", "10", "8", "5", "4", "20", "8"},
         "H7 71   10.00 8 54   20.00 8"},
        {"W1 own company pays", edit_form_w1, {"12", "1", "5", "H", "2", "12.5"}, "W1121 5H2   12.50"},
        {"W1 own company receives from 99", edit_form_w1, {"5", "2", "99", "H", "4", "3"}, "W1 5299H4    3.00"},
        {"W2 own seller, buyer 99", edit_form_w2, {"5", "3", "Y", "2", "99", "3", "800"}, "W2 53Y2993  800.00"},
        {"L1 other lender", edit_form_l1, {"12", "5", "4", "250"}, "L112 54  250.00"},
        {"L2 amortization equal to the balance", edit_form_l2, {"77", "12", "5", "4", "250", "3"},
         "L2  7712 54  250.00    3.00"},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.name);
        // The count is 1, so the stale record behind it is not a form: the new one must take its
        // place as record 2 rather than follow it. Storing afresh for each case undoes the
        // previous append.
        store({count_record(1), "stale"});
        // Assigning to t in place drops the old replies and commands while ch goes on using the
        // same object.
        t = channel::MemoryTransport();
        // Any key but Esc runs the checks.
        std::vector<std::string> replies{"TAB"};
        replies.insert(replies.end(), c.replies.begin(), c.replies.end());
        script(replies);
        int r = 0;
        c.editor(m, ch, r);
        EXPECT_EQ(file(), forms_bytes({count_record(2), c.record}));
        EXPECT_EQ(t.replies_left(), 0u);
        // The script holds no Esc, so this shows that the editor leaves by itself after storing.
        EXPECT_EQ(commands().back(), "EXIT,ESC=A");
        EXPECT_EQ(find_command(commands(), "ERROR,ERROR: ", 0), -1);
    }
}

TEST_F(FormEditors, NewH3FormSendsThePatternCommands) {
    script({"RET", "5", "4", "1000", "0", "12", "2.5"});
    int r = 0;
    edit_form_h3(m, ch, r);
    // RET answers SCREEN,RC, and the six other replies answer the RECOVER commands in this order.
    // A new form sends no DISPLAY for its own fields, only the currency list.
    const std::vector<std::string> expected = {
        "USE,CFOFH3.AID",
        "DISPLAY,LISCUR,          1,=Crown",
        "DISPLAY,LISCUR,          2,=Peso",
        "DISPLAY,LISCUR,          3,=Rand",
        "DISPLAY,LISCUR,          4,=Dollar",
        "DISPLAY,LISCUR,          5,=Euro",
        "SELECT,+,*",
        "VERTICAL,NO",
        "EXIT,ESC=A,UPA=U,DNA=D,LEA=P,FK0=V,RIA=N,RET=N,TAB=N,BAT=P",
        "SCREEN,RC",
        "RECOVER,BORROWER",
        "RECOVER,CURRENCY",
        "RECOVER,PRINCIPAL",
        "RECOVER,REPAYMENT",
        "RECOVER,QFP",
        "RECOVER,QIR",
        "EXIT,ESC=A",
    };
    EXPECT_EQ(commands(), expected);
    EXPECT_EQ(m.other_forms.record_count, 2);
}

struct Refused {
    const char* name;
    Editor editor;
    std::vector<std::string> replies;  // after the key
    std::string message;
    std::string first;  // "" when the cursor is not placed
};

TEST_F(FormEditors, EachCheckRefusesWithItsMessageAndCursor) {
    const std::string not_involved = "YOUR COMPANY IS NOT INVOLVED IN TRANSACTION.";
    // Given when company 5 stands first and the other side is not 99: L1 with lender 5 and
    // borrower 12 is refused, while borrower 99 is stored.
    const std::string regular = "FORM SHOULD BE SUBMITTED AS A REGULAR FORM IN DECPAD";
    const std::string intra = "THIS IS NOT AN INTRA-COMPANY TRANSACTION.";
    const std::string quarter = "REPAYMENT QUARTER MUST BE GREATER THEN CURRENT QUARTER";
    // The H6 replies in reading order. h6 replaces one of them, so each case differs in a single
    // field: 0 is the seller, 2 the buyer, 9 the cash part, 12 AC and 14 QEX.
    const std::vector<std::string> h6_ok = {"5", "1", "99", "2", "X", "1", "1", "1", "1", "100", "0", "0", "N", "S", "8"};
    auto h6 = [&](int field, const std::string& value) {
        std::vector<std::string> v = h6_ok;
        v[static_cast<std::size_t>(field)] = value;
        return v;
    };
    // The length of a reply list shows when a check runs. H5 and L2 refuse as soon as a bad value
    // is read, so licensor 5 or reference 78 alone is enough. The other forms are read in full
    // first and report the first check that fails: the H4 case with two faults names the
    // companies, not the repayment. The quarter limit differs by form: with current quarter 8, H3
    // refuses a final quarter of 8, while H7 refuses 7 but accepts 8.
    const Refused cases[] = {
        {"H3 other borrower", edit_form_h3, {"6", "4", "1000", "0", "12", "2.5"}, not_involved, "FIRST,BORROWER"},
        {"H3 repayment above principal", edit_form_h3, {"5", "4", "100", "200", "12", "2.5"},
         "REPAYMENT AMOUNT CANNOT BE LARGER THAN PRINCIPAL", "FIRST,REPAYMENT"},
        {"H3 final quarter is the current one", edit_form_h3, {"5", "4", "100", "0", "8", "2.5"}, quarter, "FIRST,QFP"},
        {"H4 own company on both sides", edit_form_h4, {"5", "5", "2", "500", "100", "9", "1"},
         "THIS FORM SHOULD BE ENTERED IN DECPAD.", "FIRST,LENDER"},
        {"H4 two others, repayment too big as well", edit_form_h4, {"7", "9", "2", "100", "200", "9", "1"},
         not_involved, "FIRST,LENDER"},
        {"H4 repayment above principal", edit_form_h4, {"7", "5", "2", "100", "200", "9", "1"},
         "REPAYMENT AMOUNT CANNOT BE LARGER THAN PRINCIPAL", "FIRST,REPAYMENT"},
        {"H4 final quarter passed", edit_form_h4, {"7", "5", "2", "100", "0", "3", "1"}, quarter, "FIRST,QFP"},
        {"H5 own licensor", edit_form_h5, {"5"}, "THIS FORM SHOULD BE ENTERED IN DECPAD", ""},
        {"H5 two others", edit_form_h5, {"7", "9"}, "YOUR COMPANY IS NOT INVOLVED IN THIS TRANSACTION", ""},
        {"H5 world and an area", edit_form_h5, {"7", "5", "X", "1", "8", "W", "2"},
         "A CONTRADICTORY TERRITORIAL RESTRICTION WAS ENTERED", ""},
        {"H6 own company sells to itself", edit_form_h6, h6(2, "5"), "IN COMPANY NUMBERS", "FIRST,SC,"},
        {"H6 other seller, buyer not own", edit_form_h6, h6(0, "7"), "IN COMPANY NUMBERS", "FIRST,SC,"},
        {"H6 cash parts add up to 90", edit_form_h6, h6(9, "90"), "IN PAYMENT METHOD, IT MUST ADD UP TO 100",
         "FIRST,CASH,1"},
        {"H6 conversion into the own currency", edit_form_h6, h6(12, "Y"), "AUTOMATIC CONVERSION IS NOT NEEDED",
         "FIRST,AC,"},
        {"H6 executed next quarter", edit_form_h6, h6(14, "9"), "THIS FORM IS NOT RELEVANT FOR THIS PERIOD, DELETE IT",
         "FIRST,QEX,"},
        {"H7 same party twice", edit_form_h7, {"7", "1", "10", "8", "7", "4", "20", "8"}, intra, "FIRST,ACOMP"},
        {"H7 own company as both parties", edit_form_h7, {"5", "1", "10", "8", "5", "4", "20", "8"}, intra,
         "FIRST,ACOMP"},
        {"H7 own party A, B not 99", edit_form_h7, {"5", "1", "10", "8", "12", "4", "20", "8"}, regular, "FIRST,ACOMP"},
        {"H7 two others", edit_form_h7, {"7", "1", "10", "8", "12", "4", "20", "8"}, not_involved, "FIRST,ACOMP"},
        {"H7 B pays last quarter", edit_form_h7, {"7", "1", "10", "8", "5", "4", "20", "7"},
         "QUARTERS OF EXECUTION MUST BE GREATER THAN CURRENT ONE", "FIRST,AQEX"},
        {"W1 own receiver, payer not 99", edit_form_w1, {"5", "1", "12", "H", "2", "1"}, regular, "FIRST,CRC"},
        {"W1 two others", edit_form_w1, {"7", "1", "12", "H", "2", "1"}, not_involved, "FIRST,CRC"},
        {"W2 two others", edit_form_w2, {"7", "3", "Y", "2", "12", "3", "800"}, not_involved, "FIRST,SELLER"},
        {"W2 own company on both sides", edit_form_w2, {"5", "3", "Y", "2", "5", "3", "800"},
         "SAME COMPANY NUMBERS MAKE NO SENSE", "FIRST,SELLER"},
        {"W2 own seller, buyer not 99", edit_form_w2, {"5", "3", "Y", "2", "12", "3", "800"}, regular, "FIRST,SELLER"},
        {"L1 own company on both sides", edit_form_l1, {"5", "5", "4", "250"}, intra, "FIRST,LENDER"},
        {"L1 own lender, borrower not 99", edit_form_l1, {"5", "12", "4", "250"}, regular, "FIRST,LENDER"},
        {"L1 two others", edit_form_l1, {"7", "12", "4", "250"}, not_involved, "FIRST,LENDER"},
        {"L2 unknown reference", edit_form_l2, {"78"}, "NO L1 WITH THIS REFERENCE NUMBER WAS FOUND FOR YOUR CO.",
         "FIRST,REFER"},
        {"L2 other lender", edit_form_l2, {"77", "13"}, "NO MATCH BETWEEN ISSUING COMPANY IN L1 AND THIS L2 FORM",
         "FIRST,LENDER"},
        {"L2 other borrower", edit_form_l2, {"77", "12", "6"},
         "NO MATCH BETWEEN RECEIVING COMPANY IN L1 AND THIS L2 FORM", "FIRST,BORROWER"},
        {"L2 other currency", edit_form_l2, {"77", "12", "5", "3"}, "NO MATCH BETWEEN CURRENCY IN L1 AND IN THIS L2 FORM",
         "FIRST,CURR"},
        {"L2 one unit above the balance", edit_form_l2, {"77", "12", "5", "4", "250.001"},
         "AMORTIZATION IS GREATER THAN BALANCE.", "FIRST,AMOUNT"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        t = channel::MemoryTransport();
        std::vector<std::string> replies{"RET"};
        replies.insert(replies.end(), c.replies.begin(), c.replies.end());
        enter(c.editor, replies);
        const std::vector<std::string> cmds = commands();
        const int error = find_command(cmds, error_command(c.message));
        ASSERT_GE(error, 0);
        // An empty first means that no FIRST command is sent, so SCREEN,RC follows the error at
        // once; otherwise it comes one place later.
        EXPECT_EQ(cmds[static_cast<std::size_t>(error) + 1], c.first.empty() ? "SCREEN,RC" : c.first);
        EXPECT_EQ(cmds[static_cast<std::size_t>(error) + (c.first.empty() ? 1 : 2)], "SCREEN,RC");
        EXPECT_EQ(t.replies_left(), 0u);  // Esc was read on the form again
        // The file is not stored again between cases, so this also shows that no earlier refusal
        // wrote anything.
        EXPECT_EQ(file(), forms_bytes({count_record(1)}));
    }
}

TEST_F(FormEditors, ErrorLineCarries70CharactersOfMessage) {
    enter(edit_form_l1, {"RET", "5", "5", "4", "250"});
    // The message has 41 characters, so 29 blanks fill it to 70. The text is spelled out here
    // instead of using error_command, which does the padding itself.
    const std::string expected = "ERROR,ERROR: THIS IS NOT AN INTRA-COMPANY TRANSACTION." + std::string(29, ' ');
    EXPECT_EQ(expected.size(), 13u + 70u);
    EXPECT_GE(find_command(commands(), expected), 0);
}

TEST_F(FormEditors, RefusedThenCorrectedIsStoredOnce) {
    // Both attempts run in one call: 5 to 5 is refused, 5 to 99 is stored, and the count rises by
    // one, not two.
    enter(edit_form_l1, {"RET", "5", "5", "4", "250", "RET", "5", "99", "4", "250"});
    EXPECT_EQ(file(), forms_bytes({count_record(2), "L1 5994  250.00"}));
}

TEST_F(FormEditors, EscStoresNothing) {
    enter(edit_form_h3, {});
    EXPECT_EQ(file(), forms_bytes({count_record(1)}));
    EXPECT_EQ(commands().back(), "EXIT,ESC=A");
}

TEST_F(FormEditors, EditShowsTheRecordAndRewritesItInPlace) {
    // The count of 3 covers itself and two forms, so record 2 is the H4 form and the stale record
    // lies past the end. An edit must leave the count, the L1 form and the stale bytes as they
    // are.
    store({count_record(3), "H4 7 52  500.00  100.00 9  1.25", "L112 54  250.00", "stale"});
    // A refusal first: the record stays as it was until a later attempt passes.
    script({"RET", "7", "5", "2", "500", "600", "9", "1.25"});
    script({"RET", "7", "5", "2", "500", "50", "10", "1.5"});
    int r = 2;
    edit_form_h4(m, ch, r);
    EXPECT_EQ(file(), forms_bytes({count_record(3), "H4 7 52  500.00   50.0010  1.50", "L112 54  250.00", "stale"}));
    const std::vector<std::string> cmds = commands();
    // The pattern and five currency lines take positions 0 to 5, so the seven H4 fields fill
    // positions 6 to 12, before SELECT at 13.
    EXPECT_EQ(cmds[6], "DISPLAY,LENDER,=" + channel::int_field(7));
    EXPECT_EQ(cmds[9], "DISPLAY,PRINCIPAL,=" + channel::real_field(500));
    EXPECT_EQ(cmds[13], "SELECT,+,*");
}

TEST_F(FormEditors, ShowOnlyDisplaysAndReturns) {
    store({count_record(2), "H6 51992X1    2.501   30.00100  0  0NS 8"});
    // The minus sign asks for showing only, here of record 2. The script is empty, as no reply is
    // needed.
    int r = -2;
    edit_form_h6(m, ch, r);
    const std::vector<std::string> cmds = commands();
    EXPECT_EQ(find_command(cmds, "SELECT,+,*"), -1);
    // The last command is the last field, so neither SCREEN nor the closing EXIT is sent after it.
    EXPECT_EQ(cmds.back(), "DISPLAY,QEX,=" + channel::int_field(8));
    EXPECT_GE(find_command(cmds, "DISPLAY,CASH,1,=" + channel::int_field(100)), 0);
    EXPECT_GE(find_command(cmds, "DISPLAY,AC,=N"), 0);
    EXPECT_EQ(cmds[1], "DISPLAY,LISAREA,1,=North");
    EXPECT_EQ(cmds[4], "DISPLAY,LISCUR,          1,=Crown");
    EXPECT_EQ(cmds[9], "DISPLAY,LISPROD,1,=Xeno");
}

TEST_F(FormEditors, W1ListsTheHomeOfficeAsArea4) {
    enter(edit_form_w1, {});
    // The fourth area pushes the currency list to position 5, one later than on H6, which lists
    // three areas.
    EXPECT_EQ(commands()[4], "DISPLAY,LISAREA,4,=Head");
    EXPECT_EQ(commands()[5], "DISPLAY,LISCUR,          1,=Crown");
}

TEST_F(FormEditors, H5DefaultsToAWholeWorldLicenceWithALumpSum) {
    // PERIOD 0 and both territories blank: PERIOD 99, TERR 1 "W", lump sum.
    // Currency 0 and a missing amount are refused; Esc goes back to the form.
    enter(edit_form_h5, {"RET", "7", "5", "Y", "1", "0", "", "", "RET", "0", "RET", "2", "0", "ESC",
                         "RET", "7", "5", "Y", "1", "99", "W", "", "RET", "2", "40"});
    // The first round meets two refusals on the sub-screen: currency 0 before an amount is read,
    // then currency 2 with amount 0. The second round types 99 and W itself and stores the amount
    // 40.
    const std::vector<std::string> cmds = commands();
    const int period = find_command(cmds, "DISPLAY,PERIOD,=" + channel::int_field(99));
    ASSERT_GE(period, 0);
    EXPECT_EQ(cmds[static_cast<std::size_t>(period) + 3], "DISPLAY,TERR,1,=W");
    EXPECT_EQ(cmds[static_cast<std::size_t>(period) + 4], "OPEN,CFOFH5UL.AID");
    const int zero = find_command(cmds, error_command("CURRENCY 0 IS NOT ALLOWED"));
    const int no_amount = find_command(cmds, error_command("NO AMOUNT WAS INDICATED"));
    ASSERT_GT(no_amount, zero);
    EXPECT_EQ(cmds[static_cast<std::size_t>(no_amount) + 2], "CLOSE");  // Esc on the sub-screen
    EXPECT_EQ(cmds[static_cast<std::size_t>(no_amount) + 3], "SCREEN,RC");
    EXPECT_EQ(file(), forms_bytes({count_record(2), "H5 7 5Y199W 2   40.00    0.00    0.00"}));
}

TEST_F(FormEditors, H5RoyaltyNeedsRoyaltyOrMinimumAndEscLeavesWithoutStoring) {
    // This licence with period 8 asks for a royalty and a minimum, and both are 0 here. The
    // scripted ESC closes the sub-screen and the one added by enter leaves the form.
    enter(edit_form_h5, {"RET", "7", "5", "X", "1", "8", "W", "4", "RET", "3", "0", "0", "ESC"});
    const std::vector<std::string> cmds = commands();
    EXPECT_GE(find_command(cmds, "OPEN,CFOFH5RL.AID"), 0);  // "4" is no area: no contradiction
    EXPECT_GE(find_command(cmds, error_command("NEITHER ROYALTY NOR MINIMUM WAS ENTERED")), 0);
    EXPECT_EQ(file(), forms_bytes({count_record(1)}));
}

TEST_F(FormEditors, H5EditShowsThePaymentOfItsKind) {
    // Three different amounts show which one goes where: 11 is the lump sum, which the royalty
    // sub-screen does not display, 22 the royalty and 33 the minimum.
    store({count_record(2), "H5 7 5X2 8W 3   11.00   22.00   33.00"});
    script({"RET", "7", "5", "X", "2", "8", "W", "", "ESC", "ESC"});
    int r = 2;
    edit_form_h5(m, ch, r);
    const std::vector<std::string> cmds = commands();
    const int open = find_command(cmds, "OPEN,CFOFH5RL.AID");
    ASSERT_GE(open, 0);
    EXPECT_EQ(cmds[static_cast<std::size_t>(open) + 1], "DISPLAY,RLCURR,=" + channel::int_field(3));
    EXPECT_EQ(cmds[static_cast<std::size_t>(open) + 2], "DISPLAY,ROYALTY,=" + channel::real_field(22));
    EXPECT_EQ(cmds[static_cast<std::size_t>(open) + 3], "DISPLAY,MING,=" + channel::real_field(33));
    EXPECT_EQ(find_command(cmds, "DISPLAY,ULCURR,=" + channel::int_field(3)), -1);
}

// present tells a missing DECFOR.FUT from one that holds only its count record; both must lead to
// the same refusal.
struct LoanFile {
    const char* name;
    bool present;
    std::vector<std::string> records;
};

TEST_F(FormEditors, L2FindsOnlyTheFirstL1LoanWithItsReference) {
    const std::string refused = "NO L1 WITH THIS REFERENCE NUMBER WAS FOUND FOR YOUR CO.";
    const LoanFile files[] = {
        {"no future transactions file", false, {}},
        {"no records", true, {}},
        {"the reference only on another code", true, {forms_test::future_record("FH4", {12, 5, 4, 0, 250000, 77})}},
    };
    for (const LoanFile& f : files) {
        SCOPED_TRACE(f.name);
        t = channel::MemoryTransport();
        // Removing the file first keeps the one from SetUp or from the previous case from being
        // searched.
        drive.remove("DECFOR.FUT");
        if (f.present) drive.write("DECFOR.FUT", forms_test::future_file(f.records));
        enter(edit_form_l2, {"RET", "77"});
        EXPECT_GE(find_command(commands(), error_command(refused)), 0);
        EXPECT_EQ(file(), forms_bytes({count_record(1)}));
    }
    // Two loans with reference 77: the lower record number counts.
    t = channel::MemoryTransport();
    // Lender 13 matches only the later loan 77, so its refusal proves that the search stops at the
    // first loan with that reference. Lender 12 then passes, and the amortization of 1.00 is
    // stored.
    drive.write("DECFOR.FUT", forms_test::future_file({forms_test::future_record("FL1", {12, 5, 4, 0, 250000, 76}),
                                                       loan_77(),
                                                       forms_test::future_record("FL1", {13, 5, 4, 0, 250000, 77})}));
    enter(edit_form_l2, {"RET", "77", "13", "RET", "77", "12", "5", "4", "1", "0"});
    EXPECT_GE(find_command(commands(), error_command("NO MATCH BETWEEN ISSUING COMPANY IN L1 AND THIS L2 FORM")), 0);
    EXPECT_EQ(file(), forms_bytes({count_record(2), "L2  7712 54    1.00    0.00"}));
}

}  // namespace
