/*
 * Drives the print menu with scripted replies and compares the whole command sequence it sends,
 * together with what arrives at the printer. The helpers below each build one stretch of that
 * sequence, and joined() puts the stretches together in the order expected. The printer is a file
 * named PRN in the current folder unless SUITE_PRINTER names another file or, after a bar, a
 * command. Printed bytes are compared with a report made directly from a fresh model, so the
 * layout itself is not tested here.
 */
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "channel/channel.hpp"
#include "planner/app/print_reports.hpp"
#include "print_fixture.hpp"
#include "test_support/temp_folder.hpp"

using test_support::ScopedEnv;
using test_support::TempFolder;

namespace {

// The three bytes are sent as they stand; the closing bracket also ends the last hex escape, which
// would swallow a following hex digit.
const std::string hint = "MESSAGE,[\x11\xC4\xD9] To Select        [Esc] to Exit";

// `printed`: the word on where the last reports went, after the hint.
std::vector<std::string> menu(int highlighted, const std::string& message = hint, const std::string& printed = "") {
    // A full drawing of the menu. A failure message takes the place of the hint, while a success
    // message follows it.
    std::vector<std::string> commands{"OPEN,CFPRINT.AID",
                                      "DISPLAY,AREA,          1,=NORTHLAND",
                                      "DISPLAY,AREA,          2,=SOUTH COAST",
                                      "DISPLAY,AREA,          3,=EASTERN PROVINCE",
                                      "DISPLAY,AREA,          4,=ACME TRADING",
                                      message};
    if (!printed.empty()) commands.push_back(printed);
    commands.push_back("MENU," + channel::int_field(highlighted) + ",RC");
    return commands;
}

// Sent once per visit, before the first drawing; the RESTORE after printing relies on this SAVE.
std::vector<std::string> opening() { return {"DISPLAY,MES,=" + std::string(78, ' '), "SAVE"}; }

std::vector<std::string> after_printing() { return {"CLOSE", "MESSAGE, ", "RESTORE"}; }

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct Run {
    std::vector<std::string> commands;
    std::size_t replies_left;
};

// The transport lives only for this call, so its commands and the count of unused replies are
// copied into the result.
Run run_menu(planner::PlannerModel& model, std::vector<std::string> replies) {
    channel::MemoryTransport transport(std::move(replies));
    channel::Channel ch(transport);
    planner::run_print_menu(model, ch, print_test::fixed_setup());
    return {transport.commands(), transport.replies_left()};
}

// Takes the four characters after the label, so page 1 reads as a blank and 001.
std::vector<std::string> page_numbers(const std::string& bytes) {
    std::vector<std::string> pages;
    for (auto at = bytes.find("PAGE:"); at != std::string::npos; at = bytes.find("PAGE:", at + 1))
        pages.push_back(bytes.substr(at + 5, 4));
    return pages;
}

class PrintMenu : public ::testing::Test {
protected:
    TempFolder folder_;
    // Unsets the variable, so that a printer configured on the machine running the tests cannot
    // divert the output from PRN.
    test_support::ScopedEnv no_printer_{"SUITE_PRINTER", std::nullopt};
};

}  // namespace

// The first drawing highlights 0, as nothing has been selected yet; after printing the menu is
// drawn anew on item 2. The earlier content of PRN must survive in front of the report.
TEST_F(PrintMenu, AnAreaReportIsAppendedToPrnAndTheMenuComesBack) {
    auto m = print_test::small_company();
    TempFolder::write("PRN", "earlier\r\n");
    const auto run = run_menu(*m, {"RET", "2", "ESC"});
    EXPECT_EQ(run.commands, joined({opening(), menu(0), {"MESSAGE,PRINTING, PLEASE WAIT..."}, after_printing(),
                                    menu(2, hint, "MESSAGE,Report printed to PRN, 3 pages"), {"CLOSE"}}));
    EXPECT_EQ(run.replies_left, 0u);
    EXPECT_EQ(m->print_selection, 2);

    auto again = print_test::small_company();
    EXPECT_EQ(TempFolder::read("PRN"), "earlier\r\n" + planner::area_report(*again, 2, print_test::fixed_setup()));
}

// Three area reports of 3 pages and a home office report of 4 make the 13 pages in the message.
TEST_F(PrintMenu, AllPrintsFourReportsEachNumberedFromPageOne) {
    auto m = print_test::small_company();
    const auto run = run_menu(*m, {"RET", "5", "ESC"});
    const std::string prn = TempFolder::read("PRN");
    EXPECT_EQ(page_numbers(prn), (std::vector<std::string>{" 001", " 002", " 003", " 001", " 002", " 003", " 001",
                                                           " 002", " 003", " 001", " 002", " 003", " 004"}));
    // Each report opens the printer anew: its codes follow the previous one's final CR LF.
    std::size_t reports = 0;
    for (auto at = prn.find(print_test::fixture_codes()); at != std::string::npos;
         at = prn.find(print_test::fixture_codes(), at + 1)) {
        EXPECT_TRUE(at == 0 || prn.compare(at - 2, 2, "\r\n") == 0) << at;
        ++reports;
    }
    EXPECT_EQ(reports, 4u);
    // The last three commands are the message, the menu and CLOSE.
    EXPECT_EQ(run.commands.at(run.commands.size() - 3), "MESSAGE,4 reports printed to PRN, 13 pages");
}

// The message gives the command's first word without its argument. The file is read as soon as the
// menu returns, so the command must have finished by then.
TEST_F(PrintMenu, AReportPipedToACommandSaysWhichOne) {
    const std::string out = (std::filesystem::current_path() / "piped.txt").string();
    ScopedEnv printer("SUITE_PRINTER", "|tee " + out);
    auto m = print_test::small_company();
    const auto run = run_menu(*m, {"RET", "4", "ESC"});
    EXPECT_EQ(run.commands.at(run.commands.size() - 3), "MESSAGE,Report sent to tee, 4 pages");
    EXPECT_EQ(TempFolder::read("piped.txt"), planner::home_office_report(*m, print_test::fixed_setup()));
}

TEST_F(PrintMenu, OnlyReturnOnAnItemChooses) {
    auto m = print_test::small_company();
    // Cursor moves, another key and an item the menu does not have print
    // nothing; the highlight follows the last item reported.
    const auto run = run_menu(*m, {"XXX", "3", "PGD", "4", "RET", "9", "RET", "6"});
    EXPECT_EQ(run.commands, joined({opening(), menu(0),
                                    {"MENU," + channel::int_field(3) + ",RC", "MENU," + channel::int_field(4) + ",RC",
                                     "MENU," + channel::int_field(4) + ",RC", "CLOSE"}}));
    EXPECT_EQ(run.replies_left, 0u);
    EXPECT_EQ(m->print_selection, 6);
    EXPECT_FALSE(std::filesystem::exists("PRN"));

    // The next visit highlights the way back; Esc leaves at once.
    EXPECT_EQ(run_menu(*m, {"ESC"}).commands, joined({opening(), menu(6), {"CLOSE"}}));
}

// The folder does not exist, so opening fails. The screen is still closed and restored, and the
// menu returns on item 4 with the error in place of the hint, still answering to RET 6.
TEST_F(PrintMenu, APrinterFailureIsShownAndThePlannerGoesOn) {
    ScopedEnv printer("SUITE_PRINTER", "no/such/folder/PRN");
    auto m = print_test::small_company();
    const auto run = run_menu(*m, {"RET", "4", "RET", "6"});
    EXPECT_EQ(run.commands,
              joined({opening(), menu(0), {"MESSAGE,PRINTING, PLEASE WAIT..."}, after_printing(),
                      menu(4, "MESSAGE,Printer file no/such/folder/PRN cannot be opened: No such file or directory"),
                      {"CLOSE"}}));
}
