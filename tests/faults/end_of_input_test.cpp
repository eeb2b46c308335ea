// cashplan and TRAVONAL at every read point: their replies cut after k lines
// for every k short of the whole script, the screen manager's end (stdout
// closed), and standard input closed. Each run must end promptly (a run
// is killed, and fails, only after a generous minute), end with a failure
// status, say why on stderr, and write no data file.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "fault_support.hpp"

namespace fs = std::filesystem;
using namespace fault_tests;
using test_support::TempFolder;

namespace {

enum class Output { to_file, closed_pipe };
enum class Input { replies, closed };

struct ProgramRun {
    bool ended = false;  // false: killed after the time limit
    int status = -1;
    std::string err;
};

ProgramRun run_program(const fs::path& folder, const std::string& program, const std::string& replies, Output output,
                Input input = Input::replies) {
    const fs::path in = folder.parent_path() / (folder.filename().string() + ".in");
    const fs::path err = folder.parent_path() / (folder.filename().string() + ".err");
    TempFolder::write(in, replies);
    int pipe_fds[2] = {-1, -1};
    if (output == Output::closed_pipe) {
        if (::pipe(pipe_fds) != 0) return {};
        ::close(pipe_fds[0]);  // nobody will ever read what the program writes
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // No graph program along PATH: charts draw nothing, quickly.
        ::setenv("PATH", "/usr/bin:/bin", 1);
        ::unsetenv("SUITE_SCREEN");
        ::unsetenv("SUITE_PRINTER");  // reports go to PRN in the data folder
        const int fd0 = input == Input::closed ? -1 : ::open(in.c_str(), O_RDONLY);
        const int fd1 = output == Output::closed_pipe ? pipe_fds[1] : ::open("/dev/null", O_WRONLY);
        const int fd2 = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd1 < 0 || fd2 < 0 || ::chdir(folder.c_str()) != 0) ::_exit(127);
        if (fd0 >= 0) ::dup2(fd0, 0);
        else ::close(0);
        ::dup2(fd1, 1), ::dup2(fd2, 2);
        std::signal(SIGPIPE, SIG_DFL);  // as a shell would start it
        ::alarm(60);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pipe_fds[1] >= 0) ::close(pipe_fds[1]);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    ProgramRun r;
    r.ended = !(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGALRM);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + (WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0);
    r.err = TempFolder::read(err);
    return r;
}

// The replies of a script file (comments dropped), one per line.
std::vector<std::string> reply_lines(const fs::path& script) {
    std::ifstream in(script);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with("#")) lines.push_back(line);
    return lines;
}

std::string first_lines(const std::vector<std::string>& lines, std::size_t k) {
    std::string text;
    for (std::size_t i = 0; i < k; ++i) text += lines[i] + "\n";
    return text;
}

struct Session {
    const char* name;
    std::string program;
    fs::path script;
    std::vector<std::string> sample_files;
    // Files that must come out byte-identical: all of the folder when empty.
    std::set<std::string> kept;
    // Scratch files that must not be left behind.
    std::set<std::string> gone;
};

// The session's name, so that test names and failures show it, not its bytes.
void PrintTo(const Session& session, std::ostream* out) { *out << session.name; }

std::vector<Session> sessions() {
    return {
        {"cashplan_demo", CASHPLAN, fs::path(SOURCE_DIR) / "tools/sample/demo.replies",
         {"COMPANY.DAT", "COMPANY.EST", "DECFOR.TXT", "DECFOR.FUT"}, {}, {}},
        {"cashplan_other_forms", CASHPLAN, fs::path(SOURCE_DIR) / "tests/e2e/others/add_h3.replies",
         {"COMPANY.DAT", "COMPANY.EST", "DECFOR.TXT", "DECFOR.FUT"}, {"COMPANY.DAT", "COMPANY.EST"}, {}},
        {"cashplan_print", CASHPLAN, fs::path(SOURCE_DIR) / "tests/e2e/print/print_all.replies",
         {"COMPANY.DAT", "COMPANY.EST", "DECFOR.TXT", "DECFOR.FUT"}, {"COMPANY.DAT", "COMPANY.EST"}, {}},
        {"travonal_charts", TRAVONAL, fs::path(SOURCE_DIR) / "tests/e2e/graph/graph_run.replies",
         {"COMPANY.DAT", "COMPANY.DBK"}, {"COMPANY.DAT", "COMPANY.DBK"}, {"G.TMP", "G1.HSD"}},
    };
}

class ProgramEnds : public ::testing::TestWithParam<Session> {
protected:
    void SetUp() override {
        for (const std::string& f : GetParam().sample_files)
            fs::copy_file(test_support::sample_folder() / f, folder.path() / "data" / f, fs::copy_options::none);
        before = snapshot(data());
    }
    fs::path data() const { return folder.path() / "data"; }
    void reset() {
        fs::remove_all(data());
        fs::create_directory(data());
        for (const auto& [name, bytes] : before) TempFolder::write(data() / name, bytes);
    }
    // Checks one run that had to stop early.
    void expect_stopped_cleanly(const ProgramRun& run, const std::string& what) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(run.ended) << "the program hung";
        EXPECT_NE(run.status, 0) << "ended as if all went well";
        EXPECT_LT(run.status, 128) << "ended by a signal, saying nothing: " << run.err;
        EXPECT_FALSE(run.err.empty()) << "said nothing on stderr";
        const Folder after = snapshot(data());
        const Session& s = GetParam();
        if (s.kept.empty()) {
            EXPECT_EQ(after, before) << "a data file was written";
        } else {
            for (const std::string& f : s.kept) EXPECT_EQ(after.at(f), before.at(f)) << f << " was written";
        }
        for (const std::string& f : s.gone) EXPECT_EQ(after.count(f), 0u) << f << " was left behind";
        for (const auto& [name, bytes] : after) EXPECT_FALSE(name.starts_with(".")) << "temporary " << name << " left";
    }

    TempFolder folder;
    Folder before;
    bool made = fs::create_directory(folder.path() / "data");
};

}  // namespace

TEST_P(ProgramEnds, AtEveryReadPointWhenTheRepliesRunOut) {
    const std::vector<std::string> lines = reply_lines(GetParam().script);
    ASSERT_FALSE(lines.empty());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        reset();
        expect_stopped_cleanly(run_program(data(), GetParam().program, first_lines(lines, k), Output::to_file),
                               "replies cut after " + std::to_string(k) + " of " + std::to_string(lines.size()));
    }
    reset();
    const ProgramRun whole = run_program(data(), GetParam().program, first_lines(lines, lines.size()), Output::to_file);
    EXPECT_EQ(whole.status, 0) << "the whole script does not run: " << whole.err;
}

TEST_P(ProgramEnds, WhenTheScreenManagerStopsReading) {
    const std::vector<std::string> lines = reply_lines(GetParam().script);
    reset();
    expect_stopped_cleanly(run_program(data(), GetParam().program, first_lines(lines, lines.size()), Output::closed_pipe),
                           "standard output closed");
}

TEST_P(ProgramEnds, WhenStandardInputIsClosed) {
    reset();
    expect_stopped_cleanly(run_program(data(), GetParam().program, "", Output::to_file, Input::closed),
                           "standard input closed");
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ProgramEnds, ::testing::ValuesIn(sessions()),
                         [](const auto& info) { return std::string(info.param.name); });
