// cashplan run as a program, under the scripted screen manager (its
// transcript compared with the ones beside this file) or with replies on
// its standard input; the data files are checked afterwards.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "test_support/company.hpp"
#include "test_support/temp_folder.hpp"

namespace fs = std::filesystem;
using test_support::TempFolder;
using Folder = std::map<std::string, std::string>;  // file name -> bytes

namespace {

// What one run left behind: run_program fills it once the child has ended, and the tests judge
// only this and the data files.
struct ProgramRun {
    int status = -1;  // exit status, or -1 when killed
    std::string out, err;
};

// Runs `argv` in `folder` with `input` on standard input; `env` adds
// NAME=VALUE settings; `file_size_limit` (when not 0) makes writes of larger
// files fail. A run that hangs is killed after 20 seconds.
ProgramRun run_program(const fs::path& folder, const std::vector<std::string>& argv, const std::string& input,
                       const std::vector<std::string>& env = {}, rlim_t file_size_limit = 0) {
    // These three files sit beside the working folder, not in it, so snapshot(folder) never counts
    // them. Their names are fixed, so a second run in the same test overwrites the first one's
    // output.
    const fs::path in = folder.parent_path() / "replies.txt", out = folder.parent_path() / "out.bin",
                   err = folder.parent_path() / "err.txt";
    TempFolder::write(in, input);
    // execv needs a null-terminated array of mutable pointers. They point into the strings of
    // `argv`, which must stay alive until the exec.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // putenv keeps the pointer instead of copying the text; the strings in `env` last until
        // the exec, which is long enough.
        for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
        // Opened before the chdir, so a relative path still resolves against the test's own
        // directory.
        const int fd0 = ::open(in.c_str(), O_RDONLY), fd1 = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                  fd2 = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit skips the exit handlers and buffered output that the child inherited from the test
        // process. Status 127 stands for a failed setup or a failed exec.
        if (fd0 < 0 || fd1 < 0 || fd2 < 0 || ::chdir(folder.c_str()) != 0) ::_exit(127);
        ::dup2(fd0, 0), ::dup2(fd1, 1), ::dup2(fd2, 2);
        // With SIGXFSZ ignored, an oversized write returns an error instead of killing the
        // program. The limit also covers out.bin and err.txt, so it must leave room for the
        // output.
        if (file_size_limit != 0) {
            ::signal(SIGXFSZ, SIG_IGN);  // both survive the exec
            const rlimit limit{file_size_limit, file_size_limit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::alarm(20);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    // Waiting comes first, so that the output files are complete when they are read below.
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    ProgramRun r;
    // The alarm set in the child survives the exec, so a hung run dies by signal and gives -1
    // here.
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.out = TempFolder::read(out);
    r.err = TempFolder::read(err);
    return r;
}

// The program path is resolved after the chdir and without a PATH search, so a relative CASHPLAN
// would be looked up from `folder`.
ProgramRun run_cashplan(const fs::path& folder, const std::string& replies, const std::vector<std::string>& env = {},
                        rlim_t file_size_limit = 0) {
    return run_program(folder, {CASHPLAN}, replies, env, file_size_limit);
}

fs::path transcript_file(const std::string& name) { return fs::path(TRANSCRIPT_DIR) / name; }

// cashplan under the scripted screen manager, answering from <case>.replies.
ProgramRun run_scripted(const fs::path& folder, const std::string& name, const std::vector<std::string>& drives = {}) {
    std::vector<std::string> argv = {SCRMGR, "--script", transcript_file(name + ".replies").string()};
    // Each drive adds two arguments, and all of them must come before the program that the screen
    // manager starts.
    for (const auto& d : drives) argv.insert(argv.end(), {"--drive", d});
    argv.push_back(CASHPLAN);
    return run_program(folder, argv, "");
}

// Maps regular files directly in `folder` to their bytes; subfolders are skipped and timestamps
// play no part. The folder must exist, or the iterator throws.
Folder snapshot(const fs::path& folder) {
    Folder f;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) f[e.path().filename().string()] = TempFolder::read(e.path());
    return f;
}

void copy_sample(const fs::path& to) {
    fs::create_directories(to);
    test_support::copy_sample_company(to);
}

// A final newline adds no empty line, and a carriage return stays in its line: "a\r\n\nb\n" gives
// "a\r", "" and "b".
std::vector<std::string> lines_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The expected transcript; a "|" ends a line whose text ends in blanks.
std::vector<std::string> transcript(const std::string& name) {
    auto lines = lines_of(TempFolder::read(transcript_file(name + ".transcript")));
    // Just one bar is dropped, so "AB  |" becomes "AB  " and a line that really ends in a bar must
    // be written with two.
    for (auto& line : lines)
        if (!line.empty() && line.back() == '|') line.pop_back();
    return lines;
}

std::string replies(const std::string& name) { return TempFolder::read(transcript_file(name + ".replies")); }

// The lines must match the transcript; "..." matches any run of lines (the
// session between loading and saving, which has transcripts of its own).
void expect_transcript(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    // Only the first "..." is a gap; a later one would be compared literally.
    const auto gap = std::find(want.begin(), want.end(), "...");
    const std::vector<std::string> head(want.begin(), gap);
    // Without a gap the tail must be empty, and stepping past end() would be undefined.
    const std::vector<std::string> tail(gap == want.end() ? want.end() : gap + 1, want.end());
    if (gap == want.end()) {
        EXPECT_EQ(got, head);
        return;
    }
    // Keeps the iterator arithmetic below in range and stops head and tail from sharing lines: a
    // head of 3 and a tail of 2 need at least 5. The gap may match no lines at all.
    ASSERT_GE(got.size(), head.size() + tail.size());
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
    EXPECT_EQ(std::vector<std::string>(got.end() - static_cast<std::ptrdiff_t>(tail.size()), got.end()), tail);
}

class StartupE2E : public ::testing::Test {
protected:
    // Must stay declared before `work`, whose initializer uses it.
    TempFolder dir;
    // Only a path; each test creates the folder itself, filled or empty.
    fs::path work = dir.path() / "work";
};

}  // namespace

TEST_F(StartupE2E, EscOnTheFirstScreenWritesNothingAndClearsTheScreen) {
    copy_sample(work);
    const Folder before = snapshot(work);
    const ProgramRun r = run_scripted(work, "esc_first_screen");
    expect_transcript(lines_of(r.out), transcript("esc_first_screen"));
    // Comparing inside EXPECT_TRUE keeps a failure from printing whole binary files.
    EXPECT_TRUE(snapshot(work) == before);
}

TEST_F(StartupE2E, EscOnTheDriveQuestionOnlyClosesIt) {
    fs::create_directories(work);
    const ProgramRun r = run_scripted(work, "esc_drive_question");
    expect_transcript(lines_of(r.out), transcript("esc_drive_question"));
    EXPECT_TRUE(snapshot(work).empty());
}

TEST_F(StartupE2E, NormalRunSavesEstimatesAndTheFirstRecordsOnly) {
    copy_sample(work);
    fs::remove(work / "COMPANY.EST");  // created by the save
    const Folder before = snapshot(work);
    const ProgramRun r = run_scripted(work, "normal_run");
    expect_transcript(lines_of(r.out), transcript("normal_run"));

    Folder after = snapshot(work);
    // Checked first because operator[] below would insert an empty entry for a missing file.
    ASSERT_EQ(after.count("COMPANY.EST"), 1u);
    EXPECT_EQ(after["COMPANY.EST"].size(), 720u);
    // Records are 48 bytes, so the first 268 take 12864 bytes and may change. The remaining 15408
    // of 28272 must be identical, in length as well.
    EXPECT_EQ(after["COMPANY.DAT"].substr(268 * 48), before.at("COMPANY.DAT").substr(268 * 48));
    after.erase("COMPANY.EST");
    after.erase("COMPANY.DAT");
    Folder rest = before;
    rest.erase("COMPANY.DAT");
    // Whole-map equality also fails on an extra file name, which is how a leftover temporary would
    // show.
    EXPECT_TRUE(after == rest) << "form and history files untouched, no temporaries";
}

TEST_F(StartupE2E, DriveQuestionFindsTheFilesOnAMappedDrive) {
    const fs::path disk = dir.path() / "disk";
    copy_sample(disk);
    // Left empty, so the company files can be found only through the mapped drive.
    fs::create_directories(work);
    const ProgramRun r = run_scripted(work, "mapped_drive", {"A=" + disk.string()});
    expect_transcript(lines_of(r.out), transcript("mapped_drive"));
    EXPECT_TRUE(snapshot(work).empty()) << "nothing lands in the current folder";
    EXPECT_EQ(snapshot(disk).size(), 5u);
}

TEST_F(StartupE2E, EndOfInputStopsWithAMessageAndWritesNothing) {
    copy_sample(work);
    fs::remove(work / "COMPANY.EST");
    // One snapshot serves all three runs, since none of them may change the folder.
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
    // One byte short of 589 whole records, 28271 instead of 28272, the smallest possible
    // shortfall.
    fs::resize_file(work / "COMPANY.DAT", 589 * 48 - 1);
    const Folder before = snapshot(work);
    const ProgramRun r = run_cashplan(work, "RET\nC\n");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("COMPANY.DAT"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("too short"), std::string::npos) << r.err;
    EXPECT_TRUE(snapshot(work) == before);
    EXPECT_TRUE(r.out.ends_with("\x13\xFF\x01MEMO,CASH.LBR        \x01\r\n")) << "what was sent, its line ended";
}

TEST_F(StartupE2E, FailedSaveIsReportedAndLeavesTheCompanyFileIntact) {
    copy_sample(work);
    const Folder before = snapshot(work);
    // COMPANY.EST (720 bytes) fits, COMPANY.DAT (28272 bytes) does not.
    const ProgramRun r = run_cashplan(work, replies("normal_run"), {}, 10000);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("COMPANY.DAT"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("unchanged"), std::string::npos) << r.err;
    // Only this file is compared by content, as COMPANY.EST fits under the limit and may have been
    // rewritten.
    EXPECT_EQ(snapshot(work).at("COMPANY.DAT"), before.at("COMPANY.DAT"));
    EXPECT_EQ(snapshot(work).size(), before.size()) << "no temporary left";
}
