// cashplan as a program, replies on standard input: an other party's H3 bank
// loan entered through the menus reaches the home office's views in its
// currency, and is booked again after a restart.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "channel/channel.hpp"
#include "test_support/company.hpp"
#include "test_support/temp_folder.hpp"

namespace fs = std::filesystem;
using test_support::TempFolder;

namespace {

struct PlannerRun {
    int status = -1;
    std::vector<std::string> commands;
    std::string err;
};

// The replies of a fixture without its comment lines.
std::string replies(const std::string& name) {
    std::istringstream in(TempFolder::read(fs::path(REPLIES_DIR) / name));
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (line.empty() || line[0] != '#') kept += line + "\n";
    return kept;
}

PlannerRun run_cashplan(const fs::path& folder, const std::string& replies_file) {
    const fs::path out = folder.parent_path() / "out.bin", err = folder.parent_path() / "err.txt";
    const fs::path in = folder.parent_path() / "replies.txt";
    TempFolder::write(in, replies(replies_file));
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd0 = ::open(in.c_str(), O_RDONLY), fd1 = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                  fd2 = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd0 < 0 || fd1 < 0 || fd2 < 0 || ::chdir(folder.c_str()) != 0) ::_exit(127);
        ::dup2(fd0, 0), ::dup2(fd1, 1), ::dup2(fd2, 2);
        ::alarm(20);
        ::execl(CASHPLAN, "cashplan", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    PlannerRun r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.commands = channel::decode_frames(TempFolder::read(out));
    r.err = TempFolder::read(err);
    return r;
}

std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// The value shown on the list line whose caption starts with `caption`;
// the 14 characters after the bar, or "" when no such line was drawn.
std::string shown_value(const std::vector<std::string>& commands, const std::string& caption) {
    for (const std::string& c : commands) {
        if (c.rfind("DISPLAY,LISTA,", 0) != 0) continue;
        const std::size_t text = c.find(",=");
        if (text == std::string::npos || c.compare(text + 2, caption.size(), caption) != 0) continue;
        const std::size_t bar = c.find('\xB3', text);
        if (bar != std::string::npos) return c.substr(bar + 1);
    }
    return "";
}

std::string right14(const std::string& s) { return std::string(14 - s.size(), ' ') + s; }

class OthersE2E : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(work);
        for (const char* name : {"COMPANY.DAT", "COMPANY.EST"}) fs::copy_file(test_support::sample_folder() / name, work / name);
        // Company 3's own forms for period 16 without any form, and no transactions
        // agreed earlier: only the other party's loan reaches the loan lines.
        TempFolder::write(work / "DECFOR.TXT", padded("         1        16         3", 140) + "\r\n");
        TempFolder::write(work / "DECFOR.FUT", padded("         1", 190) + "\r\n");
    }
    TempFolder dir;
    fs::path work = dir.path() / "work";
};

// The bank lends 1000 (thousands) in currency 4 at 2.5% a quarter, to be
// repaid by quarter 20, four quarters after 16: with i = 0.025 and
// v = 1.025^-4 = 0.905950645, the payment is 1000000 * i / (1 - v) =
// 25000 / 0.094049355 = 265817.9, rounded 265818.
TEST_F(OthersE2E, H3LoanEnteredInThePlannerReachesTheHomeOfficeAndSurvivesARestart) {
    const PlannerRun first = run_cashplan(work, "add_h3.replies");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(TempFolder::read(work / "DECFOR.OTH"),
              padded("         2", 50) + "\r\n" + padded("H3 34 1000.00    0.0020  2.50", 50) + "\r\n");
    EXPECT_EQ(shown_value(first.commands, "Bank Loans"), right14("1000000."));
    EXPECT_EQ(shown_value(first.commands, "Payments on Loans"), right14("265818."));

    const PlannerRun second = run_cashplan(work, "view_home.replies");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(shown_value(second.commands, "Bank Loans"), right14("1000000."));
    EXPECT_EQ(shown_value(second.commands, "Payments on Loans"), right14("265818."));
}

}  // namespace
