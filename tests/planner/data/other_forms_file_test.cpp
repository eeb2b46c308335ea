// DECFOR.OTH: record layouts of the nine codes and the whole-file changes.
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "forms_file_fixture.hpp"
#include "planner/data/other_forms_catalogue.hpp"
#include "planner/data/other_forms_file.hpp"
#include "platform/fault_injection.hpp"
#include "platform/files.hpp"

using namespace planner;
using forms_test::count_record;
using forms_test::forms_bytes;

namespace {

// A value that does not fit fills its field with asterisks and leaves the next fields in place.
// 123 needs three positions and has two, 10 needs two and has one, and 123456.79 needs nine and
// has eight. After L1 and the -7 that fits, that makes the nine asterisks at the end.
TEST(FormRecord, IntegersTooWideForTheirFieldBecomeAsterisks) {
    FormValues v;
    v.whole(l1::lender) = 123;
    v.whole(l1::borrower) = -7;
    v.whole(l1::curr) = 10;
    v.amount(l1::amount) = 123456.789;  // does not fit F8.2 either
    const std::string record = format_form_record(*find_form_layout("L1"), v);
    EXPECT_EQ(record, forms_test::padded("L1**-7*********"));

    FormValues back;
    // The result is false because of the asterisks, yet the fields that can be read are filled in.
    // A field that cannot be read gives 0, so a caller has to look at the result to tell it from a
    // real 0.
    EXPECT_FALSE(parse_form_record(*find_form_layout("L1"), record, back));
    EXPECT_EQ(back.whole(l1::borrower), -7);
    EXPECT_EQ(back.whole(l1::lender), 0);
}

TEST(FormRecord, ReadsWhatItWrites) {
    const FormLayout& h6 = *find_form_layout("H6");
    FormValues v;
    v.whole(h6::sc) = 5;
    v.letter(h6::prod) = 'Y';
    v.amount(h6::units) = 2.5;
    v.whole(h6::cash1) = 100;
    v.whole(h6::qex) = 8;
    FormValues back;
    ASSERT_TRUE(parse_form_record(h6, format_form_record(h6, v), back));
    EXPECT_EQ(back.whole(h6::sc), 5);
    EXPECT_EQ(back.letter(h6::prod), 'Y');
    EXPECT_EQ(back.amount(h6::units), 2.5);
    EXPECT_EQ(back.whole(h6::cash1), 100);
    EXPECT_EQ(back.whole(h6::qex), 8);
    // An unknown code gives a null pointer, so the dereferences above rely on codes that exist.
    EXPECT_EQ(find_form_layout("XX"), nullptr);
}

class FormsFileTest : public forms_test::FormsFileTest {
protected:
    // The name carries the drive letter that the inherited drive member maps to its temporary
    // folder.
    const std::string name = "U:DECFOR.OTH";
};

// N is right-aligned in ten positions, so record 1 is nine blanks, the 1 and 40 more blanks. With
// a file already there the call must change nothing, as the second half checks.
TEST_F(FormsFileTest, NewFileIsOneRecordWithCountOne) {
    create_forms_file_if_missing(name);
    EXPECT_EQ(file(), std::string(9, ' ') + "1" + std::string(40, ' ') + "\r\n");
    store({count_record(2), "H3 keep"});
    create_forms_file_if_missing(name);
    EXPECT_EQ(file(), forms_bytes({count_record(2), "H3 keep"}));
}

// Erasing only sets N to 1. The old forms stay in the file as stale records until an add writes
// over them: the next one takes record N + 1 = 2 and leaves record 3 alone.
TEST_F(FormsFileTest, EraseAllKeepsTheFormsAndTheNextAddGoesIntoRecordTwo) {
    std::string record1 = count_record(3);
    record1.replace(20, 5, "notes");  // bytes after N are not ours to clear
    store({record1, "H3 old one", "H4 old two"});
    erase_all_form_records(name);
    record1.replace(0, 10, count_record(1).substr(0, 10));
    EXPECT_EQ(file(), forms_bytes({record1, "H3 old one", "H4 old two"}));

    EXPECT_EQ(append_form_record(name, "L1 new"), 2);
    record1.replace(0, 10, count_record(2).substr(0, 10));
    EXPECT_EQ(file(), forms_bytes({record1, "L1 new", "H4 old two"}));
}

// With N = 4, records 2 to 4 are forms and record 5 is stale. Deleting 2 copies record 3 to 2 and
// 4 to 3, then lowers N to 3. Record 4 keeps its old text, so H5 c is there twice, but the second
// copy lies past N.
TEST_F(FormsFileTest, DeletingMovesTheLaterFormsUpAndKeepsTheStaleLast) {
    store({count_record(4), "H3 a", "H4 b", "H5 c", "H6 stale"});
    EXPECT_EQ(delete_form_record(name, 2), 3);
    EXPECT_EQ(file(), forms_bytes({count_record(3), "H4 b", "H5 c", "H5 c", "H6 stale"}));
    // The last form only lowers N.
    EXPECT_EQ(delete_form_record(name, 3), 2);
    EXPECT_EQ(file(), forms_bytes({count_record(2), "H4 b", "H5 c", "H5 c", "H6 stale"}));
}

TEST_F(FormsFileTest, RewriteChangesOnlyItsRecord) {
    store({count_record(3), "H3 a", "H4 b", "H5 stale"});
    rewrite_form_record(name, 2, "H3 changed");
    EXPECT_EQ(file(), forms_bytes({count_record(3), "H3 changed", "H4 b", "H5 stale"}));
}

TEST_F(FormsFileTest, AppendPastTheEndOfAShortFileFillsTheGap) {
    // N says 3 but the file ends after record 2. The new form still goes to N + 1 = 4, and record
    // 3 has to be written as blanks to keep it in its place.
    drive.write("DECFOR.OTH", count_record(3) + "\r\n" + forms_test::padded("H3 a") + "\r\n");
    EXPECT_EQ(append_form_record(name, "L1 new"), 4);
    EXPECT_EQ(file(), forms_bytes({count_record(4), "H3 a", "", "L1 new"}));
}

// A change never writes into the old file: a second name for it still holds
// the old bytes, so an interruption leaves one whole version or the other.
TEST_F(FormsFileTest, EveryChangeReplacesTheFileAsAWhole) {
    const std::string before = forms_bytes({count_record(3), "H3 a", "H4 b"});
    store({count_record(3), "H3 a", "H4 b"});
    const std::filesystem::path dir = platform::resolve_dos_name(name)->parent_path();
    // Both names lead to the same bytes on disk. Writing in place would show under OLD.OTH too,
    // while replacing the file leaves the old bytes there.
    std::filesystem::create_hard_link(dir / "DECFOR.OTH", dir / "OLD.OTH");
    append_form_record(name, "L1 new");
    rewrite_form_record(name, 2, "H3 changed");
    delete_form_record(name, 3);
    erase_all_form_records(name);
    EXPECT_EQ(drive.read("OLD.OTH"), before);
    EXPECT_EQ(file(), forms_bytes({count_record(1), "H3 changed", "L1 new", "L1 new"}));
}

// The shift has to stop at the records the file holds and not run up to N. Record 4 is below N but
// not in the file, so record 3 becomes blank instead of keeping H4 b.
TEST_F(FormsFileTest, DeletingUnderACountFarPastTheEndStaysWithinTheFile) {
    store({count_record(2000000000), "H3 a", "H4 b"});
    EXPECT_EQ(delete_form_record(name, 2), 1999999999);
    EXPECT_EQ(file(), forms_bytes({count_record(1999999999), "H4 b", ""}));
}

TEST_F(FormsFileTest, LinesEndingInLineFeedOnlyAreReadLineByLine) {
    drive.write("DECFOR.OTH", "         3\nH3 a\nH4 b\n");
    EXPECT_EQ(open_forms_file(name), 3);
    EXPECT_EQ(read_form_record(name, 3), forms_test::padded("H4 b"));
    EXPECT_EQ(delete_form_record(name, 2), 2);
    // Any change writes the whole file in the standard form, so the short lines come back padded
    // to 50 and ended by CR LF.
    EXPECT_EQ(file(), forms_bytes({count_record(2), "H4 b", "H4 b"}));
}

// An editor that cuts trailing blanks leaves lines shorter than 50: the
// forms are still the records the calculation books, and a new form goes
// after them.
TEST_F(FormsFileTest, LinesCutShortAreReadLineByLine) {
    // Only the last line has full width. Counting 52 bytes per record would put records 2 and 3 in
    // the wrong place.
    drive.write("DECFOR.OTH", "         3\r\nH3 a\r\n" + forms_test::padded("H4 b") + "\r\n");
    EXPECT_EQ(read_form_record(name, 2), forms_test::padded("H3 a"));
    EXPECT_EQ(append_form_record(name, "L1 new"), 4);
    EXPECT_EQ(file(), forms_bytes({count_record(4), "H3 a", "H4 b", "L1 new"}));
}

// Each change interrupted at every step of its save leaves the old file,
// whole, and no temporary beside it; once no step fails, the new one.
TEST_F(FormsFileTest, AChangeFailingAtAnyStepLeavesTheOldFile) {
    const std::vector<std::string> before = {count_record(3), "H3 a", "H4 b", "stale"};
    struct Change {
        const char* name;
        void (*run)(const std::string&);
        std::vector<std::string> after;
    };
    const Change changes[] = {
        {"append", [](const std::string& n) { append_form_record(n, "L1 new"); },
         {count_record(4), "H3 a", "H4 b", "L1 new"}},
        {"rewrite", [](const std::string& n) { rewrite_form_record(n, 3, "H4 changed"); },
         {count_record(3), "H3 a", "H4 changed", "stale"}},
        {"delete", [](const std::string& n) { delete_form_record(n, 2); }, {count_record(2), "H4 b", "H4 b", "stale"}},
        {"erase all", [](const std::string& n) { erase_all_form_records(n); }, {count_record(1), "H3 a", "H4 b", "stale"}},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        bool done = false;
        int failures = 0;
        // Each round restores the file and makes one later step fail. When the number passes the
        // last step of the save, the change goes through and the loop ends; the limit of 50 stops
        // it if that does not happen.
        for (unsigned long step = 1; !done && step < 50; ++step) {
            store(before);
            platform::fault_injection::fail_step(step);
            try {
                c.run(name);
                done = true;
            } catch (const platform::FileError&) {
                ++failures;
            }
            // Switches the failure off again, so that it cannot strike in the next round's work.
            platform::fault_injection::fail_step(0);
            EXPECT_EQ(file(), forms_bytes(done ? c.after : before)) << "step " << step;
            const auto dir = platform::resolve_dos_name(name)->parent_path();
            // A single entry also rules out a lock file left in the folder.
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "step " << step;
        }
        EXPECT_TRUE(done);
        EXPECT_GE(failures, 4);  // create, write, flush, rename at least
    }
}

TEST_F(FormsFileTest, UnreadableCountNamesFileAndRecord) {
    store({"  garbage", "H3 a"});
    try {
        open_forms_file(name);
        FAIL() << "no error";
    } catch (const platform::FileError& e) {
        EXPECT_NE(std::string(e.what()).find("U:DECFOR.OTH, record 1"), std::string::npos) << e.what();
    }
    // An add has to stop at the unreadable count as well, since it could not tell which record
    // comes next.
    EXPECT_THROW(append_form_record(name, "L1 new"), platform::FileError);
    EXPECT_EQ(file(), forms_bytes({"  garbage", "H3 a"}));
}

// The one reader of N, for the screens and the calculation alike.
TEST(FormsCount, ReadsAWholeNumberOfAtLeastOneOrSaysWhatIsWrong) {
    struct Case {
        std::string field;
        std::optional<int> last;
        std::string problem;
    };
    // A blank field reads as 0 and so falls under the check for below 1. The last two cases give
    // only the start of the message, because just that part is compared.
    const Case cases[] = {
        {"         3", 3, ""},
        {"        +1", 1, ""},
        {"          ", std::nullopt, "A:DECFOR.OTH record 1: the number of the last form record is below 1"},
        {"        -2", std::nullopt, "A:DECFOR.OTH record 1: the number of the last form record is below 1"},
        {"9999999999", std::nullopt, "A:DECFOR.OTH record 1: the number of forms is too large"},
        {"       1.0", std::nullopt, "A:DECFOR.OTH record 1: "},
        {"  garbage ", std::nullopt, "A:DECFOR.OTH record 1: "},
    };
    for (const Case& c : cases) {
        const FormsCount n = read_forms_count("A:DECFOR.OTH", forms_test::padded(c.field));
        EXPECT_EQ(n.last, c.last) << c.field;
        EXPECT_TRUE(n.problem.starts_with(c.problem)) << c.field << ": " << n.problem;
        // An empty expected text matches the start of any problem, so this line is what proves
        // that a good count reports none.
        EXPECT_EQ(n.problem.empty(), c.last.has_value()) << c.field;
    }
}

}  // namespace

namespace {

// Two programs adding forms to one file at once: each add reads the file,
// changes it and writes it back, so without a lock one program's forms
// vanish under the other's write.
TEST_F(FormsFileTest, FormsAddedByTwoProcessesAtOnceAreAllKept) {
    store({count_record(1)});
    constexpr int per_process = 60;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        if (children[c] == 0) {
            // The child's number and the counter make each text unique. The child then leaves
            // through _exit, which runs no destructors, so it does not remove the temporary folder
            // that the parent still needs.
            for (int i = 0; i < per_process; ++i) append_form_record(name, "H3 " + std::to_string(c) + " " + std::to_string(i));
            ::_exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(open_forms_file(name), 1 + 2 * per_process);
    std::set<std::string> forms;
    // The set drops duplicates. 120 different texts in records 2 to 121 mean that no add wrote
    // over another.
    for (int n = 2; n <= 1 + 2 * per_process; ++n) forms.insert(read_form_record(name, n));
    EXPECT_EQ(forms.size(), 2u * per_process) << "a form was lost or written twice";
}

}  // namespace
