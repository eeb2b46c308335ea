// cashplan run as a program: replies on standard input, the command stream
// decoded from standard output and compared with the transcripts beside
// this file; the data files are checked afterwards.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "channel/channel.hpp"
#include "temp_folder.hpp"

namespace fs = std::filesystem;
using test_support::TempFolder;
using Folder = std::map<std::string, std::string>;  // file name -> bytes

namespace {

struct ProgramRun {
    int status = -1;  // exit status, or -1 when killed
    std::string out, err;
};

// Runs cashplan in `folder` with `replies` on standard input; `env` adds
// NAME=VALUE settings; `file_size_limit` (when not 0) makes writes of larger
// files fail. A run that hangs is killed after 20 seconds.
ProgramRun run_cashplan(const fs::path& folder, const std::string& replies, const std::vector<std::string>& env = {},
                        rlim_t file_size_limit = 0) {
    const fs::path in = folder.parent_path() / "replies.txt", out = folder.parent_path() / "out.bin",
                   err = folder.parent_path() / "err.txt";
    TempFolder::write(in, replies);
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
        const int fd0 = ::open(in.c_str(), O_RDONLY), fd1 = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                  fd2 = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd0 < 0 || fd1 < 0 || fd2 < 0 || ::chdir(folder.c_str()) != 0) ::_exit(127);
        ::dup2(fd0, 0), ::dup2(fd1, 1), ::dup2(fd2, 2);
        if (file_size_limit != 0) {
            ::signal(SIGXFSZ, SIG_IGN);  // both survive the exec
            const rlimit limit{file_size_limit, file_size_limit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::alarm(20);
        ::execl(CASHPLAN, "cashplan", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    ProgramRun r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.out = TempFolder::read(out);
    r.err = TempFolder::read(err);
    return r;
}

Folder snapshot(const fs::path& folder) {
    Folder f;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) f[e.path().filename().string()] = TempFolder::read(e.path());
    return f;
}

void copy_sample(const fs::path& to) {
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(SAMPLE_DIR)) fs::copy_file(e.path(), to / e.path().filename());
}

std::vector<std::string> transcript(const std::string& name) {
    std::istringstream in(TempFolder::read(fs::path(TRANSCRIPT_DIR) / name));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '|') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string replies(const std::string& name) { return TempFolder::read(fs::path(TRANSCRIPT_DIR) / (name + ".replies")); }

// The commands must match the transcript; "..." matches any run of commands.
void expect_commands(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    const auto gap = std::find(want.begin(), want.end(), "...");
    const std::vector<std::string> head(want.begin(), gap);
    const std::vector<std::string> tail(gap == want.end() ? want.end() : gap + 1, want.end());
    if (gap == want.end()) {
        EXPECT_EQ(got, head);
        return;
    }
    ASSERT_GE(got.size(), head.size() + tail.size());
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
    EXPECT_EQ(std::vector<std::string>(got.end() - static_cast<std::ptrdiff_t>(tail.size()), got.end()), tail);
}

// Line ends after the last command: 1 for a plain exit, 1 + 56 with the
// empty lines (one more when a reply was read just before).
std::size_t line_ends_at_end(const std::string& out) {
    const std::string rest = out.substr(out.rfind(channel::frame_suffix) + 1);
    std::size_t n = 0;
    while (rest.compare(2 * n, 2, "\r\n") == 0) ++n;
    return rest.size() == 2 * n ? n : std::string::npos;
}

class StartupE2E : public ::testing::Test {
protected:
    TempFolder dir;
    fs::path work = dir.path() / "work";
};

}  // namespace

TEST_F(StartupE2E, EscOnTheFirstScreenWritesNothingAndClearsTheScreen) {
    copy_sample(work);
    const Folder before = snapshot(work);
    const ProgramRun r = run_cashplan(work, replies("esc_first_screen"));
    EXPECT_EQ(r.status, 0) << r.err;
    expect_commands(channel::decode_frames(r.out), transcript("esc_first_screen.commands"));
    EXPECT_EQ(line_ends_at_end(r.out), 1u + 1u + 56u);
    EXPECT_TRUE(snapshot(work) == before);
}

TEST_F(StartupE2E, EscOnTheDriveQuestionOnlyClosesIt) {
    fs::create_directories(work);
    const ProgramRun r = run_cashplan(work, replies("esc_drive_question"));
    EXPECT_EQ(r.status, 0) << r.err;
    expect_commands(channel::decode_frames(r.out), transcript("esc_drive_question.commands"));
    EXPECT_EQ(line_ends_at_end(r.out), 1u) << "no empty lines";
    EXPECT_TRUE(snapshot(work).empty());
}

TEST_F(StartupE2E, NormalRunSavesEstimatesAndTheFirstRecordsOnly) {
    copy_sample(work);
    fs::remove(work / "COMPANY.EST");  // created by the save
    const Folder before = snapshot(work);
    const ProgramRun r = run_cashplan(work, replies("normal_run"));
    EXPECT_EQ(r.status, 0) << r.err;
    expect_commands(channel::decode_frames(r.out), transcript("normal_run.commands"));
    EXPECT_EQ(line_ends_at_end(r.out), 1u + 56u);

    Folder after = snapshot(work);
    ASSERT_EQ(after.count("COMPANY.EST"), 1u);
    EXPECT_EQ(after["COMPANY.EST"].size(), 720u);
    EXPECT_EQ(after["COMPANY.DAT"].substr(268 * 48), before.at("COMPANY.DAT").substr(268 * 48));
    after.erase("COMPANY.EST");
    after.erase("COMPANY.DAT");
    Folder rest = before;
    rest.erase("COMPANY.DAT");
    EXPECT_TRUE(after == rest) << "form and history files untouched, no temporaries";
}

TEST_F(StartupE2E, DriveQuestionFindsTheFilesOnAMappedDrive) {
    const fs::path disk = dir.path() / "disk";
    copy_sample(disk);
    fs::create_directories(work);
    const ProgramRun r = run_cashplan(work, replies("mapped_drive"), {"SUITE_DRIVE_A=" + disk.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    expect_commands(channel::decode_frames(r.out), transcript("mapped_drive.commands"));
    EXPECT_TRUE(snapshot(work).empty()) << "nothing lands in the current folder";
    EXPECT_EQ(snapshot(disk).size(), 5u);
}

TEST_F(StartupE2E, EndOfInputStopsWithAMessageAndWritesNothing) {
    copy_sample(work);
    fs::remove(work / "COMPANY.EST");
    const Folder before = snapshot(work);
    for (const char* script : {"", "RET\n", "RET\nC\n"}) {  // the last one ends in the session
        const ProgramRun r = run_cashplan(work, script);
        EXPECT_NE(r.status, 0) << '"' << script << '"';
        EXPECT_NE(r.err.find("cashplan: "), std::string::npos) << r.err;
        EXPECT_TRUE(snapshot(work) == before) << '"' << script << '"';
    }
}

TEST_F(StartupE2E, TruncatedCompanyFileIsRefusedNamingIt) {
    copy_sample(work);
    fs::resize_file(work / "COMPANY.DAT", 589 * 48 - 1);
    const Folder before = snapshot(work);
    const ProgramRun r = run_cashplan(work, "RET\nC\n");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("COMPANY.DAT"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("too short"), std::string::npos) << r.err;
    EXPECT_TRUE(snapshot(work) == before);
}

TEST_F(StartupE2E, FailedSaveIsReportedAndLeavesTheCompanyFileIntact) {
    copy_sample(work);
    const Folder before = snapshot(work);
    // COMPANY.EST (720 bytes) fits, COMPANY.DAT (28272 bytes) does not.
    const ProgramRun r = run_cashplan(work, replies("normal_run"), {}, 10000);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("COMPANY.DAT"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("unchanged"), std::string::npos) << r.err;
    EXPECT_EQ(snapshot(work).at("COMPANY.DAT"), before.at("COMPANY.DAT"));
    EXPECT_EQ(snapshot(work).size(), before.size()) << "no temporary left";
}
