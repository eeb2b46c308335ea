// Every save against a write that fails at each of its steps in turn (and
// a real "disk full" from a file size limit), and against the process
// ending at each step: replaced files keep their old bytes (or, once
// renamed, hold the new ones), the printer file keeps what it held, scratch
// files of the charts are not left behind, and the failure is reported.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "channel/channel.hpp"
#include "fault_support.hpp"
#include "grapher/chart_files.hpp"
#include "planner/data/company_file.hpp"
#include "planner/data/estimates_file.hpp"
#include "planner/data/other_forms_file.hpp"
#include "platform/printer.hpp"
#include "test_support/file_size_limit.hpp"

using namespace fault_tests;
using test_support::TempFolder;

namespace {

std::string sample(const char* name) { return test_support::sample_file(name); }

// Each failed step leaves exactly the folder as it was and says which file.
void expect_unchanged(const Folder& before, const StepOutcome& outcome, const std::string& file) {
    EXPECT_TRUE(outcome.reported) << "a failed step was not reported";
    // A message that does not name the file would leave the user guessing which save failed.
    EXPECT_NE(outcome.message.find(file), std::string::npos) << outcome.message;
    // The snapshot holds names as well as bytes, so a leftover temporary shows as an extra entry
    // even when the file itself is intact.
    EXPECT_EQ(snapshot(), before) << "the folder changed (or a temporary file was left)";
}

// prepare runs again before each attempt, so it must give the same start every time, and save must
// change the bytes, or the tests could not tell the old file from the new.
struct ReplacedFile {
    const char* name;
    std::function<void()> prepare;  // puts the old file in place
    std::function<void()> save;     // replaces it
};

class AtomicSaves : public ::testing::TestWithParam<std::string> {
protected:
    TempFolder folder;
};

ReplacedFile replaced_file(const std::string& which) {
    // Static, because the lambdas returned below use these objects after this function has ended;
    // statics need no capture.
    static planner::CompanyData company;
    static planner::Estimates estimates;
    // The header's 3 counts itself and the two forms, and each record is padded to 50 characters.
    // Record 2, which is rewritten or deleted below, is therefore the H3 form.
    const std::string forms = std::string("         3").append(40, ' ') + "\r\n" +
                              std::string("H3 34 1000.00    0.0011  2.50").append(21, ' ') + "\r\n" +
                              std::string("H4 9 32 1000.00    0.0011  2.50").append(19, ' ') + "\r\n";
    // Holds its own copy of the text, since it is called after the local string is gone.
    auto put_forms = [forms] { TempFolder::write("DECFOR.OTH", forms); };
    if (which == "company data")
        return {"COMPANY.DAT",
                [] {
                    TempFolder::write("COMPANY.DAT", sample("COMPANY.DAT"));
                    planner::load_company_data("COMPANY.DAT", company);
                    // Gives the save something new to write; without it the file would not differ
                    // from the old one. The load just before undoes the change of the previous
                    // round.
                    company.stored_area_name(1).assign("CHANGED");
                },
                [] { planner::save_company_data("COMPANY.DAT", company); }};
    if (which == "estimates")
        return {"COMPANY.EST",
                [] {
                    TempFolder::write("COMPANY.EST", sample("COMPANY.EST"));
                    planner::load_estimates("COMPANY.EST", estimates);
                    // Added to a freshly loaded value, so repeated rounds do not add up and each
                    // save writes the same new bytes.
                    estimates.market_research_estimate += 1000;
                },
                [] { planner::save_estimates("COMPANY.EST", estimates); }};
    if (which == "form appended")
        return {"DECFOR.OTH", put_forms,
                [] { planner::append_form_record("DECFOR.OTH", "H5 3 9X1992W5   20.00    0.00    0.00"); }};
    if (which == "form rewritten")
        return {"DECFOR.OTH", put_forms,
                [] { planner::rewrite_form_record("DECFOR.OTH", 2, "H3 52  700.00    0.0012  2.50"); }};
    if (which == "form deleted")
        return {"DECFOR.OTH", put_forms, [] { planner::delete_form_record("DECFOR.OTH", 2); }};
    if (which == "forms erased")
        return {"DECFOR.OTH", put_forms, [] { planner::erase_all_form_records("DECFOR.OTH"); }};
    // Reached by whatever name matched nothing above, which in the list of cases is "worksheet".
    // It calls the file replacement directly, without the questions that save_worksheet asks.
    return {"SALES.WKS", [] { TempFolder::write("SALES.WKS", "\"OLD WORKSHEET\"\r\n"); },
            [] {
                grapher::ChartData chart;
                chart.title.assign("NEW");
                chart.s = 1;
                chart.n = 2;
                platform::replace_file_atomically("SALES.WKS", grapher::worksheet_text(chart));
            }};
}

}  // namespace

TEST_P(AtomicSaves, EachFailingStepKeepsTheOldFileByteForByte) {
    const ReplacedFile file = replaced_file(GetParam());
    Folder before;
    const unsigned long steps = fail_each_step(
        [&] {
            // Clears what the last round left. The snapshot is a finished copy of the names, so
            // removing files does not disturb the loop.
            for (const auto& [name, bytes] : snapshot()) std::filesystem::remove(name);
            file.prepare();
            // Taken after prepare and before the save, so the check after a failure compares with
            // the state of that same round.
            before = snapshot();
        },
        file.save, [&](const StepOutcome& outcome) { expect_unchanged(before, outcome, file.name); });
    EXPECT_GE(steps, 5u) << "fewer steps than create, write, permissions, flush, close, rename";
    // The last run of fail_each_step had no fault, so the folder now holds the result of a
    // complete save.
    EXPECT_NE(snapshot().at(file.name), before.at(file.name)) << "the save without a fault changed nothing";
    EXPECT_EQ(snapshot().size(), before.size()) << "a temporary file was left after the save";
}

INSTANTIATE_TEST_SUITE_P(EverySave, AtomicSaves,
                         ::testing::Values("company data", "estimates", "form appended", "form rewritten",
                                           "form deleted", "forms erased", "worksheet"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // Turns "form appended" into form_appended, as GoogleTest allows no
                             // spaces in these names.
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

// The process ended at each step in turn, as by a crash or a power cut:
// the file is then either the old one or the new one, never a mixture.
TEST_P(AtomicSaves, AnInterruptionAtEachStepLeavesTheOldFileOrTheNew) {
    const ReplacedFile file = replaced_file(GetParam());
    auto start_over = [&] {
        // Also removes a temporary that a stopped process had no chance to clean up.
        for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove(entry.path());
        file.prepare();
    };
    // One undisturbed save gives the two versions that the interrupted runs are compared with.
    start_over();
    const std::string old_bytes = TempFolder::read(file.name);
    file.save();
    const std::string new_bytes = TempFolder::read(file.name);
    ASSERT_NE(old_bytes, new_bytes);

    int status = 0;
    for (unsigned long n = 1; n < 100; ++n) {
        start_over();
        // The child is the process that ends, so the test itself lives on. It inherits the data
        // that start_over loaded and changed, and a save in it cannot alter the parent's copy.
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Set in the child only, so the parent's own file work is never stopped. The child's
            // status tells what happened: 0 for a complete save, 1 for an exception, 86 for a stop
            // at step n.
            platform::fault_injection::stop_at_step(n);
            try {
                file.save();
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        const std::string now = TempFolder::read(file.name);
        // Status 0 means that n is past the last step, so all the steps have been tried and the
        // test is done.
        if (WEXITSTATUS(status) == 0) {
            EXPECT_EQ(now, new_bytes) << "the save ran to its end but the file is not the new one";
            EXPECT_GE(n, 6u);
            return;
        }
        ASSERT_EQ(WEXITSTATUS(status), 86) << "the save failed instead of being interrupted at step " << n;
        // Both are right, depending on whether the stop came before or after the rename. Other
        // files are not looked at here.
        EXPECT_TRUE(now == old_bytes || now == new_bytes) << "a mixture after an interruption at step " << n;
    }
    ADD_FAILURE() << "the save never ran to its end";
}

TEST(PrinterFile, AnInterruptionAtEachStepKeepsWhatTheFileHeld) {
    TempFolder folder;
    const std::string earlier = "EARLIER REPORT\r\n\f";
    const std::string report = "NEW REPORT\r\n\f";
    for (unsigned long n = 1; n < 100; ++n) {
        // Written anew in each round, so that a report added in one round does not count as
        // earlier text in the next.
        TempFolder::write("PRN", earlier);
        const pid_t pid = ::fork();
        if (pid == 0) {
            platform::fault_injection::stop_at_step(n);
            try {
                platform::print_job(platform::parse_printer_setting(std::nullopt), report);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        const std::string now = TempFolder::read("PRN");
        // The printer file is added to, not replaced, so the new report must be there whole or not
        // at all.
        EXPECT_TRUE(now == earlier || now == earlier + report) << "after an interruption at step " << n;
        // Must come before the check for 86, which a child that printed everything does not
        // return.
        if (WEXITSTATUS(status) == 0) return;
        ASSERT_EQ(WEXITSTATUS(status), 86);
    }
    ADD_FAILURE() << "the report was never printed";
}

TEST(NewFileSaves, AFailedFirstSaveLeavesNoFile) {
    TempFolder folder;
    // Removing a file that is not there is no error, so this also works in the first round.
    fail_each_step([] { std::filesystem::remove("DECFOR.OTH"); },
                   [] { planner::create_forms_file_if_missing("DECFOR.OTH"); },
                   [](const StepOutcome& outcome) {
                       // The empty folder is the state to keep: neither the new file nor a
                       // temporary may remain.
                       expect_unchanged({}, outcome, "DECFOR.OTH");
                   });
    EXPECT_EQ(planner::open_forms_file("DECFOR.OTH"), 1);
}

TEST(PrinterFile, EachFailingStepKeepsWhatTheFileHeld) {
    TempFolder folder;
    const std::string earlier = "EARLIER REPORT\r\n\f";
    const platform::PrinterTarget prn = platform::parse_printer_setting(std::nullopt);
    // print_job reports with PrinterError, so the type is named here; the helper would otherwise
    // catch only FileError.
    const unsigned long steps = fail_each_step<platform::PrinterError>(
        [&] { TempFolder::write("PRN", earlier); }, [&] { platform::print_job(prn, "NEW REPORT\r\n\f"); },
        [&](const StepOutcome& outcome) {
            EXPECT_TRUE(outcome.reported);
            EXPECT_NE(outcome.message.find("PRN"), std::string::npos) << outcome.message;
            // A report written in part has to be taken back, down to the exact length the file
            // had.
            EXPECT_EQ(TempFolder::read("PRN"), earlier);
        });
    EXPECT_GE(steps, 3u);  // open, write, close
    EXPECT_EQ(TempFolder::read("PRN"), earlier + "NEW REPORT\r\n\f");
}

// The chart files are scratch: a failed write must not leave an older
// chart's file to be drawn in its place.
TEST(ChartScratchFiles, AFailedChartDataFileLeavesNoneBehind) {
    TempFolder folder;
    grapher::ChartData chart;
    chart.s = 1;
    chart.n = 1;
    fail_each_step([] { TempFolder::write("G.TMP", "#LEGENDS\r\n#1 OLD CHART\r\n"); },
                   [&] { grapher::write_chart_data(chart, {}); },
                   [](const StepOutcome& outcome) {
                       EXPECT_TRUE(outcome.reported);
                       // Unlike the saves above, the old file must be gone too, so the folder is
                       // empty after a failure.
                       EXPECT_EQ(snapshot(), Folder{}) << "G.TMP or a temporary was left";
                   });
    EXPECT_TRUE(std::filesystem::exists("G.TMP"));
}

TEST(ChartScratchFiles, AFailedGraphFileIsReportedAndLeavesNoneBehind) {
    TempFolder folder;
    const std::string chart_data = "#LEGENDS\r\n#1 SALES\r\n#VALUES\r\n#1 1.00\r\n#LABELS\r\nQ 1\r\n#PARAMETERS\r\nTITLE=T\r\n";
    fail_each_step(
        [&] {
            TempFolder::write("G.TMP", chart_data);
            TempFolder::write("G1.HSD", "#LEGENDS\r\n#1 OLD CHART\r\n");
        },
        [] {
            // draw_chart reports the failure itself and goes on with the chart menu.
            channel::MemoryTransport transport;
            // Records the commands in memory, so the message meant for the user can be searched
            // for after the call.
            channel::Channel ch(transport);
            int code = grapher::chart_bar;
            grapher::draw_chart(ch, code);
            for (const std::string& c : transport.commands())
                if (c.starts_with("MESSAGE,G1.HSD")) throw platform::FileError(c);
        },
        [&](const StepOutcome& outcome) {
            EXPECT_TRUE(outcome.reported) << "no message about G1.HSD";
            // G.TMP is what the graph file is made from and must survive, while the old G1.HSD
            // must not.
            EXPECT_EQ(snapshot(), (Folder{{"G.TMP", chart_data}})) << "G1.HSD or a temporary was left";
        });
}

// A real full disk: the file size limit stops the save's writes part-way.
TEST(DiskFull, CompanyDataSaveFailsCleanlyUnderAFileSizeLimit) {
    TempFolder folder;
    const std::string old_bytes = sample("COMPANY.DAT");
    TempFolder::write("COMPANY.DAT", old_bytes);
    // The limit lasts as long as the process and a lowered hard limit cannot normally be raised
    // again, so it is set in a child.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // By default this signal ends the process; when it is ignored the write fails with an
        // error instead, which the save can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes hold 85 of the 589 records and 16 bytes of the next, so the save starts
        // writing and is stopped part-way.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        static planner::CompanyData company;
        try {
            planner::load_company_data("COMPANY.DAT", company);
            planner::save_company_data("COMPANY.DAT", company);
        } catch (const platform::FileError&) {
            ::_exit(0);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not report the full disk";
    EXPECT_EQ(snapshot(), (Folder{{"COMPANY.DAT", old_bytes}}));
}

// TRAVONAL says why a worksheet was not saved and goes back to the chart.
TEST(Worksheet, AFailedSaveIsReportedAndTheChartMenuGoesOn) {
    TempFolder folder;
    // Switches the fault off even when the ASSERT below leaves the test early, so later tests do
    // not inherit it.
    FaultsOff off;
    TempFolder::write("SALES.WKS", "\"OLD\"\r\n");
    grapher::ChartData chart;
    chart.s = 1;
    chart.n = 1;
    channel::MemoryTransport transport({"RET", "SALES.WKS", "RET", "Y"});  // replace? Y
    channel::Channel ch(transport);
    // Set only after the old worksheet is in place, so that the fault falls in the save.
    platform::fault_injection::fail_step(2);  // the first write
    grapher::save_worksheet(ch, chart);
    const std::vector<std::string> commands = transport.commands();
    // Guards the indexes below: size() is unsigned, and size() - 3 would wrap round with fewer
    // than three commands.
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands[commands.size() - 3], "CLOSE");
    EXPECT_EQ(commands[commands.size() - 2], "RESTORE");
    // The message has to be the last command, after CLOSE and RESTORE, so that it appears once the
    // chart is back.
    EXPECT_TRUE(commands.back().starts_with("MESSAGE,Worksheet not saved: SALES.WKS: cannot write")) << commands.back();
    EXPECT_EQ(snapshot(), (Folder{{"SALES.WKS", "\"OLD\"\r\n"}}));
}
