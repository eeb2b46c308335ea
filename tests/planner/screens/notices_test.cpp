// The calculation on its own screen, with the notices it found shown after
// it, each waiting for its key.
#include "calc_fixture.hpp"
#include "planner/screens/notices.hpp"

using namespace planner;
using calc_test::header;

namespace {

// Each test gets a fresh drive folder and company data from SetUp. The two forms files agree with
// the company's period there, so a test brings out a notice by changing one thing.
class CalculationNotices : public ::testing::Test {
protected:
    void SetUp() override {
        calc_test::set_up_company(m);
        calc_test::use_drive_t(m);
        drive.write("DECFOR.TXT", {header(1, 7, 3)});
        drive.write("DECFOR.FUT", {header(1, 0, 0, 190)});
    }
    // Builds a new transport for each call but keeps the company data, so a test can run the
    // calculation twice and compare.
    std::vector<std::string> run(std::vector<std::string> replies) {
        channel::MemoryTransport t(std::move(replies));
        channel::Channel ch(t);
        calculate_and_show_notices(m, ch);
        EXPECT_EQ(t.replies_left(), 0u);
        return t.commands();
    }
    calc_test::TempDrive drive;
    PlannerData m;
};

}  // namespace

TEST_F(CalculationNotices, NoNoticeIsJustTheCalculationScreen) {
    EXPECT_EQ(run({}), (std::vector<std::string>{"OPEN,CFCALC.AID", "CLOSE"}));
}

TEST_F(CalculationNotices, ANoticeWaitsForAnyKeyOrEsc) {
    // The notice names the period after the current one: 5 is reported as 6, against 7 in the
    // forms.
    m.company.current_period = 5;
    const std::vector<std::string> expected = {
        "OPEN,CFCALC.AID",
        "OPEN,CFABORT.AID",
        "DISPLAY,ERRMESS,1,=Company data is for period  6 while forms are for period  7.",
        "DISPLAY,ERRMESS,2,=Process is meaningless. Check DECPAD forms or ask Admin.",
        "EXIT,ESC=A",
        "INPUT,PAKTC,RC",
        "CLOSE",
        "CLOSE",
    };
    // Return takes a second reply, the text of the input field, while Esc takes none. The first
    // CLOSE ends the notice and the second ends the calculation screen, which stays open beneath
    // it.
    EXPECT_EQ(run({"RET", "x"}), expected);
    EXPECT_EQ(run({"ESC"}), expected);
}

TEST_F(CalculationNotices, MissingFormsFilesAreReportedAndThePeriodWarningFollows) {
    std::filesystem::remove(drive.dir() / "DECFOR.TXT");
    std::filesystem::remove(drive.dir() / "DECFOR.FUT");
    // With no forms file to set the period, the calculation compares against this value, and the
    // last notice therefore reports period 0.
    m.calc.forms_period = 0;
    const std::vector<std::string> expected = {
        "OPEN,CFCALC.AID",
        "OPEN,CFABORT.AID",
        "DISPLAY,ERRMESS,1,=No decision forms were found. Process is meaningless.",
        "DISPLAY,ERRMESS,2,=Use DECPAD first.",
        "EXIT,ESC=A",
        "INPUT,PAKTC,RC",
        "CLOSE",
        "OPEN,CFABORT.AID",
        "DISPLAY,ERRMESS,1,=Future transactions file was not found, process may be   ",
        "DISPLAY,ERRMESS,2,=meaningless. Ask administrator to load data.",
        "EXIT,ESC=A",
        "INPUT,PAKTC,RC",
        "CLOSE",
        "OPEN,CFABORT.AID",
        "DISPLAY,ERRMESS,1,=Company data is for period  7 while forms are for period  0.",
        "DISPLAY,ERRMESS,2,=Process is meaningless. Check DECPAD forms or ask Admin.",
        "EXIT,ESC=A",
        "INPUT,PAKTC,RC",
        "CLOSE",
        "CLOSE",
    };
    // Three notices in turn: Esc, Return with its text, Esc.
    EXPECT_EQ(run({"ESC", "RET", " ", "ESC"}), expected);
}

// A forms file that cannot be read ends the calculation with its error, but
// what was found before it is still shown first.
TEST_F(CalculationNotices, AnUnreadableFormsFileComesAfterTheNoticesFoundBeforeIt) {
    std::filesystem::remove(drive.dir() / "DECFOR.TXT");
    std::filesystem::remove(drive.dir() / "DECFOR.FUT");
    std::filesystem::create_symlink("/proc/self/mem", drive.dir() / "DECFOR.FUT");  // every read fails
    // The transport is kept outside the call instead of using run(), so that the commands can
    // still be read once the error has been thrown.
    channel::MemoryTransport t({"ESC"});
    channel::Channel ch(t);
    try {
        calculate_and_show_notices(m, ch);
        FAIL() << "no error";
    } catch (const platform::FileError& e) {
        // The message gives the name with its drive letter, not the path of the folder behind it.
        EXPECT_NE(std::string(e.what()).find("T:DECFOR.FUT"), std::string::npos) << e.what();
    }
    // The list ends with the notice's own CLOSE. The error leaves before the period warning and
    // before the calculation screen's CLOSE.
    const std::vector<std::string> expected = {
        "OPEN,CFCALC.AID",
        "OPEN,CFABORT.AID",
        "DISPLAY,ERRMESS,1,=No decision forms were found. Process is meaningless.",
        "DISPLAY,ERRMESS,2,=Use DECPAD first.",
        "EXIT,ESC=A",
        "INPUT,PAKTC,RC",
        "CLOSE",
    };
    EXPECT_EQ(t.commands(), expected);
}
