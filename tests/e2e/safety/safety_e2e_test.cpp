// cashplan and TRAVONAL run as programs on a copy of the sample company in
// the ways a shared folder goes wrong: two programs at once, a file replaced
// during the session, a full disk, hostile names, and kills at random times.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "test_support/temp_folder.hpp"

namespace fs = std::filesystem;
using test_support::TempFolder;
using Folder = std::map<std::string, std::string>;  // file name -> bytes
using namespace std::chrono_literals;

namespace {

Folder snapshot(const fs::path& folder, bool with_lock_file = true) {
    Folder f;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file() && (with_lock_file || e.path().filename() != "PLANNER.LCK"))
            f[e.path().filename().string()] = TempFolder::read(e.path());
    return f;
}

int temporaries_in(const fs::path& folder) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().ends_with(".tmp")) ++n;
    return n;
}

void copy_sample(const fs::path& to) {
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(SAMPLE_DIR))
        fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
}

// A program started in `folder` with its standard input on a pipe that the
// test writes to and closes; standard output and error go to files.
class Program {
public:
    Program(const fs::path& folder, const std::string& program, const std::string& name, rlim_t file_size_limit = 0)
        : out_(folder.parent_path() / (name + ".out")), err_(folder.parent_path() / (name + ".err")) {
        // Not a word of an earlier run of the same name may be taken for this one's.
        TempFolder::write(out_, "");
        TempFolder::write(err_, "");
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd1 = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                      fd2 = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd1 < 0 || fd2 < 0 || ::chdir(folder.c_str()) != 0) ::_exit(127);
            ::dup2(fds[0], 0), ::dup2(fd1, 1), ::dup2(fd2, 2);
            ::close(fds[1]);
            // SIGXFSZ as a shell leaves it: a program that does not ignore
            // it is killed by a file-size limit.
            ::signal(SIGXFSZ, SIG_DFL);
            if (file_size_limit != 0) {
                const rlimit limit{file_size_limit, file_size_limit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            ::unsetenv("SUITE_PRINTER");
            ::alarm(30);
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[0]);
        to_ = fds[1];
    }
    ~Program() {
        close_input();
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    pid_t pid() const { return pid_; }
    void send(const std::string& replies) { (void)!::write(to_, replies.data(), replies.size()); }
    void close_input() {
        if (to_ >= 0) ::close(to_);
        to_ = -1;
    }
    // The exit status, or 128 + the signal that ended it.
    int wait() {
        if (!status_) {
            int s = 0;
            ::waitpid(pid_, &s, 0);
            status_ = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
        }
        return *status_;
    }
    bool ended() {
        if (status_) return true;
        int s = 0;
        if (::waitpid(pid_, &s, WNOHANG) != pid_) return false;
        status_ = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
        return true;
    }
    // What the program said, frames continued over line ends joined.
    std::string out() const {
        std::string text = TempFolder::read(out_), joined;
        for (char c : text)
            if (c != '\r' && c != '\n') joined += c;
        return joined;
    }
    std::string err() const { return TempFolder::read(err_); }
    // Polls standard output until it holds `text` (at most ten seconds).
    bool wait_for_output(const std::string& text) {
        for (int i = 0; i < 2000; ++i) {
            if (out().find(text) != std::string::npos) return true;
            if (ended()) return out().find(text) != std::string::npos;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

private:
    fs::path out_, err_;
    pid_t pid_ = -1;
    int to_ = -1;
    std::optional<int> status_;
};

// Replies that bring each program to its folder lock and past it: cashplan
// to its main menu (the first screen's key), TRAVONAL to its graph menu (the
// video mode, the title screen's key).
const std::map<std::string, std::string> to_the_menu = {{"cashplan", "RET\nC\n"}, {"TRAVONAL", "3\nRET\n \n"}};
const std::map<std::string, std::string> program_file = {{"cashplan", CASHPLAN}, {"TRAVONAL", TRAVONAL}};
// The main menu's message: the company is loaded.
const std::string loaded = "TO CONTINUE MAKE A SELECTION";
const std::string quit_from_menu = "ESC\n";
// The print menu's "all", back, and quit.
const std::string print_all = "RET\n3\nRET\n5\nESC\nESC\n";

class SafetyE2E : public ::testing::Test {
protected:
    TempFolder dir;
    fs::path work = dir.path() / "work";
};

// What a whole normal session saves, for the comparisons.
Folder saved_by_a_normal_run(const fs::path& scratch, const std::string& replies) {
    copy_sample(scratch);
    Program p(scratch, CASHPLAN, "reference");
    p.send(replies);
    p.close_input();
    EXPECT_EQ(p.wait(), 0) << p.err();
    return snapshot(scratch);
}

}  // namespace

TEST_F(SafetyE2E, TwoProgramsStartedAtOnceInOneFolderOneRunsTheOtherSaysWhoAndTouchesNothing) {
    const std::pair<std::string, std::string> pairs[] = {
        {"cashplan", "cashplan"}, {"cashplan", "TRAVONAL"}, {"TRAVONAL", "TRAVONAL"}};
    for (const auto& [a, b] : pairs) {
        SCOPED_TRACE(a + " and " + b);
        fs::remove_all(work);
        copy_sample(work);
        const Folder before = snapshot(work);
        Program first(work, program_file.at(a), "first"), second(work, program_file.at(b), "second");
        first.send(to_the_menu.at(a));
        second.send(to_the_menu.at(b));
        // One of them stops by itself; the other waits in its menu.
        Program* loser = nullptr;
        for (int i = 0; i < 2000 && loser == nullptr; ++i) {
            if (first.ended()) loser = &first;
            else if (second.ended()) loser = &second;
            else std::this_thread::sleep_for(5ms);
        }
        ASSERT_NE(loser, nullptr) << "both are running";
        Program& winner = loser == &first ? second : first;
        const std::string winner_name = loser == &first ? b : a;
        EXPECT_EQ(loser->wait(), 4) << loser->err();
        EXPECT_NE(loser->err().find("in use by " + winner_name + ", pid " + std::to_string(winner.pid()) + ", user "),
                  std::string::npos)
            << loser->err();
        EXPECT_NE(loser->out().find("MESSAGE,This company folder is in use by " + winner_name), std::string::npos);
        EXPECT_TRUE(snapshot(work, false) == before) << "the second start touched a file";

        winner.close_input();  // the screen manager goes away
        EXPECT_EQ(winner.wait(), 3) << winner.err();
        EXPECT_TRUE(snapshot(work) == before) << "the lock file stays behind, or a file changed";
    }
}

TEST_F(SafetyE2E, ACompanyFileReplacedDuringTheSessionIsKeptAndTheSessionGoesToDotMine) {
    const Folder normal = saved_by_a_normal_run(dir.path() / "reference", to_the_menu.at("cashplan") + quit_from_menu);
    const std::string teammates = std::string(normal.at("COMPANY.DAT")).replace(100, 5, "TEAM!");
    struct Case {
        const char* what;
        void (*change)(const fs::path& file, const std::string& teammates);
    };
    const Case cases[] = {
        {"replaced by a copy", [](const fs::path& f, const std::string& t) {
             TempFolder::write(f.parent_path() / "copy", t);
             fs::rename(f.parent_path() / "copy", f);
         }},
        {"rewritten in place", [](const fs::path& f, const std::string& t) {
             std::FILE* out = std::fopen(f.c_str(), "r+b");
             std::fwrite(t.data(), 1, t.size(), out);
             std::fclose(out);
         }},
        {"deleted", [](const fs::path& f, const std::string&) { fs::remove(f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(work);
        copy_sample(work);
        Program p(work, CASHPLAN, "cashplan");
        p.send(to_the_menu.at("cashplan"));
        ASSERT_TRUE(p.wait_for_output(loaded)) << p.err();
        c.change(work / "COMPANY.DAT", teammates);
        const bool deleted = !fs::exists(work / "COMPANY.DAT");
        p.send(quit_from_menu);
        p.close_input();
        EXPECT_EQ(p.wait(), 0) << p.err();

        const Folder after = snapshot(work);
        if (deleted) EXPECT_EQ(after.count("COMPANY.DAT"), 0u);
        else EXPECT_EQ(after.at("COMPANY.DAT"), teammates) << "the other program's file was changed";
        ASSERT_EQ(after.count("COMPANY.DAT.mine"), 1u);
        EXPECT_EQ(after.at("COMPANY.DAT.mine"), normal.at("COMPANY.DAT"));
        EXPECT_EQ(after.at("COMPANY.EST"), normal.at("COMPANY.EST"));
        EXPECT_NE(p.out().find("this session's data is saved as COMPANY.DAT.mine"), std::string::npos);
        EXPECT_NE(p.err().find("COMPANY.DAT.mine"), std::string::npos);
    }
}

TEST_F(SafetyE2E, AFileSizeLimitFailsTheSaveOrThePrintCleanlyInsteadOfKillingThePlanner) {
    struct Case {
        const char* what;
        std::string replies;
        std::size_t printer_file_size;  // 0: no PRN
        rlim_t limit;
        int status;
        const char* message;
    };
    const Case cases[] = {
        // COMPANY.EST (720 bytes) would fit, COMPANY.DAT (28272) does not:
        // neither may change.
        {"quit-save", to_the_menu.at("cashplan") + quit_from_menu, 0, 10000, 2, "MESSAGE,Not saved: COMPANY.DAT"},
        // COMPANY.DAT fits; the printer file with a report does not.
        {"print", to_the_menu.at("cashplan") + print_all, 30000, 32768, 0,
         "MESSAGE,Printer file cannot be written: PRN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(work);
        copy_sample(work);
        if (c.printer_file_size != 0) TempFolder::write(work / "PRN", std::string(c.printer_file_size, 'p'));
        const Folder before = snapshot(work);
        Program p(work, CASHPLAN, "cashplan", c.limit);
        p.send(c.replies);
        p.close_input();
        EXPECT_EQ(p.wait(), c.status) << p.err();
        EXPECT_NE(p.out().find(c.message), std::string::npos) << p.err();
        const Folder after = snapshot(work);
        if (c.printer_file_size != 0) {
            EXPECT_EQ(after.at("PRN"), before.at("PRN"));
        } else {
            EXPECT_EQ(after.at("COMPANY.EST"), before.at("COMPANY.EST"));
            EXPECT_EQ(after.at("COMPANY.DAT"), before.at("COMPANY.DAT"));
        }
        EXPECT_EQ(after.size(), before.size()) << "a temporary was left";
    }
}

// An area name holding an ESC sequence, a raw CSI (0x9B), an OSC in UTF-8
// (0xC2 0x9D) and markup characters, through the printout and its PDF.
TEST_F(SafetyE2E, AHostileAreaNameIsPrintedAsPrintableCharactersOnly) {
    copy_sample(work);
    std::string company = TempFolder::read(work / "COMPANY.DAT");
    const std::string hostile = std::string("\x1b[2J\x9b" "31m\xc2\x9d<&\"'", 14) + "  ";
    company.replace(48, 16, hostile);  // record 2: the name of area 1
    TempFolder::write(work / "COMPANY.DAT", company);
    Program p(work, CASHPLAN, "cashplan");
    p.send(to_the_menu.at("cashplan") + print_all);
    p.close_input();
    ASSERT_EQ(p.wait(), 0) << p.err();

    const fs::path text = dir.path() / "pages.txt", pdf = dir.path() / "report.pdf";
    ASSERT_EQ(std::system(("'" + std::string(PRN2PDF) + "' --text '" + (work / "PRN").string() + "' > '" +
                           text.string() + "'")
                              .c_str()),
              0);
    const std::string pages = TempFolder::read(text);
    for (unsigned char c : pages)
        if (c < 0x20 && c != '\n' && c != '\f') {
            ADD_FAILURE() << "control byte " << int(c) << " on the printed pages";
            break;
        }
    EXPECT_NE(pages.find("?[2J"), std::string::npos) << "the line with the name was not printed";

    if (std::system("command -v gs >/dev/null && command -v enscript >/dev/null") != 0) return;
    ASSERT_EQ(std::system(("'" + std::string(PRN2PDF) + "' '" + (work / "PRN").string() + "' '" + pdf.string() + "'")
                              .c_str()),
              0);
    const fs::path pdf_text = dir.path() / "pdf.txt";
    ASSERT_EQ(std::system(("gs -q -dNOPAUSE -dBATCH -sDEVICE=txtwrite -sOutputFile='" + pdf_text.string() + "' '" +
                           pdf.string() + "'")
                              .c_str()),
              0);
    const std::string in_pdf = TempFolder::read(pdf_text);
    EXPECT_NE(in_pdf.find("?[2J"), std::string::npos);
    EXPECT_EQ(in_pdf.find('\x1b'), std::string::npos);
}

namespace {

// Kill runs: SUITE_KILL_RUNS of them (400 for the full test), a few under
// plain ctest.
int kill_runs() {
    if (const char* n = std::getenv("SUITE_KILL_RUNS")) return std::max(1, std::atoi(n));
    return 25;
}

std::string digits_masked(std::string s) {
    for (char& c : s)
        if (c >= '0' && c <= '9') c = '#';
    return s;
}

}  // namespace

// SIGKILL at a random moment of the quit-save and of a print: every file is
// afterwards the old one or the new one byte for byte, never a mixture, and
// the next run clears what the killed one left.
TEST_F(SafetyE2E, KilledAtRandomMomentsOfTheSaveAndOfAPrintTheFilesAreOldOrNew) {
    const std::string print_then_quit = to_the_menu.at("cashplan") + print_all;
    const Folder old_files = [&] {
        copy_sample(dir.path() / "old");
        return snapshot(dir.path() / "old");
    }();
    const Folder saved = saved_by_a_normal_run(dir.path() / "save-ref", to_the_menu.at("cashplan") + quit_from_menu);
    const Folder printed = saved_by_a_normal_run(dir.path() / "print-ref", print_then_quit);
    const std::string all_reports = printed.at("PRN");

    std::mt19937 random(static_cast<unsigned>(::getpid()));
    const int runs = kill_runs();
    for (const bool printing : {false, true}) {
        int killed_in_the_middle = 0;
        // How long the step takes, to spread the kills over it.
        std::chrono::microseconds span{0};
        for (int run = 0; run <= runs; ++run) {  // run 0 times the step, unkilled
            SCOPED_TRACE(std::string(printing ? "print" : "save") + " run " + std::to_string(run));
            fs::remove_all(work);
            copy_sample(work);
            Program p(work, CASHPLAN, "cashplan");
            p.send(to_the_menu.at("cashplan"));
            ASSERT_TRUE(p.wait_for_output(loaded)) << p.err();
            const auto start = std::chrono::steady_clock::now();
            p.send(printing ? print_all : quit_from_menu);
            p.close_input();
            if (run == 0) {
                p.wait();
                span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
            } else {
                std::this_thread::sleep_until(start + std::chrono::microseconds(random() % (span.count() + 1)));
                ::kill(p.pid(), SIGKILL);
                p.wait();
            }

            const Folder after = snapshot(work, false);
            for (const char* name : {"COMPANY.DAT", "COMPANY.EST"}) {
                const std::string& bytes = after.at(name);
                EXPECT_TRUE(bytes == old_files.at(name) || bytes == saved.at(name)) << name << " is a mixture";
            }
            if (printing) {
                // Whole reports only: the printer file ends where one of the
                // reference run's reports ends (the headings' times may differ).
                const std::string prn = after.count("PRN") ? after.at("PRN") : std::string();
                EXPECT_EQ(digits_masked(prn), digits_masked(all_reports.substr(0, prn.size())));
                const bool at_a_report_end = prn.empty() || prn.size() == all_reports.size() ||
                                             all_reports.compare(prn.size(), 5, all_reports, 0, 5) == 0;
                EXPECT_TRUE(at_a_report_end) << "the printer file holds part of a report (" << prn.size() << " bytes)";
                if (!prn.empty() && prn.size() < all_reports.size()) ++killed_in_the_middle;
            } else if (temporaries_in(work) > 0 ||
                       (after.at("COMPANY.EST") == saved.at("COMPANY.EST")) !=
                           (after.at("COMPANY.DAT") == saved.at("COMPANY.DAT"))) {
                ++killed_in_the_middle;
            }

            // The next run removes what was left and saves as usual.
            Program next(work, CASHPLAN, "next");
            next.send(to_the_menu.at("cashplan") + quit_from_menu);
            next.close_input();
            EXPECT_EQ(next.wait(), 0) << next.err();
            EXPECT_EQ(temporaries_in(work), 0) << "a temporary of the killed run is left";
            EXPECT_EQ(snapshot(work, false).at("COMPANY.DAT"), saved.at("COMPANY.DAT"));
        }
        std::printf("%d kills during the %s: %d of them left temporaries, one file of two saved or part of the "
                    "reports\n",
                    runs, printing ? "print" : "quit-save", killed_in_the_middle);
    }
}
