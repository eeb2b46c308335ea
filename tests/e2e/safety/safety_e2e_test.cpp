// cashplan and TRAVONAL run as programs on a copy of the sample company in
// the ways a shared folder goes wrong: two programs at once, a file replaced
// during the session, a full disk, hostile names, planted links, files of
// teammates or made read-only, a print command that hangs, and kills at
// random times.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "test_support/other_user.hpp"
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

// How a program is started beyond its folder: a file-size limit, settings
// in its environment, and the user it runs as (a teammate at a shared folder).
struct Start {
    rlim_t file_size_limit = 0;
    std::vector<std::pair<std::string, std::string>> settings{};
    std::optional<test_support::OtherUser> as{};
};

// A program started in `folder` with its standard input on a pipe that the
// test writes to and closes; standard output and error go to files.
class Program {
public:
    Program(const fs::path& folder, const std::string& program, const std::string& name, const Start& start = {})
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
            if (start.file_size_limit != 0) {
                const rlimit limit{start.file_size_limit, start.file_size_limit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            ::unsetenv("SUITE_PRINTER");
            ::unsetenv("SUITE_SCREEN");
            for (const auto& [name, value] : start.settings) ::setenv(name.c_str(), value.c_str(), 1);
            if (start.as) {
                const gid_t groups[] = {start.as->team_gid};
                if (::setgroups(1, groups) != 0 || ::setgid(start.as->gid) != 0 || ::setuid(start.as->uid) != 0)
                    ::_exit(126);
            }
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
        if (deleted) {
            EXPECT_EQ(after.count("COMPANY.DAT"), 0u);
        } else {
            EXPECT_EQ(after.at("COMPANY.DAT"), teammates) << "the other program's file was changed";
        }
        EXPECT_EQ(after.count("COMPANY.DAT.mine"), 1u);
        if (after.count("COMPANY.DAT.mine")) {
            EXPECT_EQ(after.at("COMPANY.DAT.mine"), normal.at("COMPANY.DAT"));
        }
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
        Program p(work, CASHPLAN, "cashplan", {.file_size_limit = c.limit});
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

namespace {

// TRAVONAL's lines chart of area 1, product X (G.TMP, G1.HSD, the images),
// then its worksheet under `worksheet`, answering Y should the name exist.
std::string chart_then_worksheet(const std::string& worksheet) {
    return to_the_menu.at("TRAVONAL") + "*M*\nS1\n001\nXXX\nWKS\nRET\n" + worksheet + "\nRET\nY\nESC\n*M*\nQ\n";
}

// The graph program is beside the programs; older ones also look along PATH.
Start graph_program_beside(const std::string& program) {
    const char* path = std::getenv("PATH");
    return {.settings = {{"PATH", fs::path(program).parent_path().string() + ":" + (path ? path : "/usr/bin:/bin")}}};
}

// What a command prints, "" when it fails.
std::string output_of(const std::string& command) {
    std::string text;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        if (::pclose(pipe) != 0) text.clear();
    }
    return text;
}

// The first control byte of a text meant for people (C0 but for line and
// page ends and tabs, DEL, and in UTF-8 a C1 control), as a description.
// In code page 437, the printer's, every byte from 0x80 up is a glyph.
enum class Encoding { cp437, utf8 };
std::string first_control_in(const std::string& text, Encoding encoding) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != '\f') || c == 0x7f)
            return "control byte " + std::to_string(c) + " at " + std::to_string(i);
        if (encoding == Encoding::utf8 && c == 0xC2 && i + 1 < text.size() &&
            static_cast<unsigned char>(text[i + 1]) < 0xA0)
            return "C1 control at " + std::to_string(i);
    }
    return "";
}

// The lines of `text` that hold `part`.
std::string lines_holding(const std::string& text, const std::string& part) {
    std::string found;
    for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; ++at) {
        const std::size_t begin = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
        found += text.substr(begin, text.find('\n', at) - begin) + "\n";
        at = text.find('\n', at);
        if (at == std::string::npos) break;
    }
    return found;
}

}  // namespace

// An area name holding an ESC sequence, a raw CSI (0x9B), an OSC in UTF-8
// (0xC2 0x9D) and markup characters, through each output that shows it:
// the printer file, the printed pages and their PDF, and the chart image.
TEST_F(SafetyE2E, AHostileAreaNameReachesEachOutputAsPrintableCharactersOnly) {
    const bool have_pdf_tools = std::system("command -v gs >/dev/null && command -v enscript >/dev/null") == 0;
    const std::string prn2pdf = "'" + std::string(PRN2PDF) + "'";
    struct Case {
        const char* output;
        const char* program;
        std::string replies;
        // The text of the output to check, from the company folder.
        std::function<std::string(const fs::path& work)> text;
        Encoding encoding;
        const char* shown;  // how the start of the name must read
        bool xml = false;   // the text must also be well-formed XML
    };
    const std::string print = to_the_menu.at("cashplan") + print_all;
    const Case cases[] = {
        // The printer file also holds the printer's own codes: only the
        // lines of the name count.
        {"printer file", CASHPLAN, print,
         [](const fs::path& work) { return lines_holding(TempFolder::read(work / "PRN"), "[2J"); }, Encoding::cp437,
         "?[2J"},
        {"printed pages", CASHPLAN, print,
         [&](const fs::path& work) { return output_of(prn2pdf + " --text '" + (work / "PRN").string() + "'"); },
         Encoding::utf8, "?[2J\xC2\xA2" "31m\xE2\x94\xAC\xC2\xA5<&"},
        {"PDF", CASHPLAN, print,
         [&](const fs::path& work) {
             const std::string pdf = (work.parent_path() / "report.pdf").string();
             if (output_of(prn2pdf + " '" + (work / "PRN").string() + "' '" + pdf + "' && echo made").empty())
                 return std::string();
             return output_of("gs -q -dNOPAUSE -dBATCH -sDEVICE=txtwrite -sOutputFile=- '" + pdf + "'");
         },
         Encoding::utf8, "?[2J"},
        // The chart of area 1's sales carries the name in its title.
        {"chart image", TRAVONAL, to_the_menu.at("TRAVONAL") + "*M*\nS1\n001\nXXX\nESC\n*M*\nQ\n",
         [](const fs::path& work) { return TempFolder::read(work / "G1.SVG"); }, Encoding::utf8,
         "\xE2\x86\x90[2J\xC2\xA2" "31m", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        if (std::string(c.output) == "PDF" && !have_pdf_tools) continue;
        fs::remove_all(work);
        copy_sample(work);
        std::string company = TempFolder::read(work / "COMPANY.DAT");
        const std::string hostile = std::string("\x1b[2J\x9b" "31m\xc2\x9d<&\"'", 14) + "  ";
        company.replace(48, 16, hostile);  // record 2: the name of area 1
        TempFolder::write(work / "COMPANY.DAT", company);
        Program p(work, c.program, "program", graph_program_beside(c.program));
        p.send(c.replies);
        p.close_input();
        EXPECT_EQ(p.wait(), 0) << p.err();

        const std::string text = c.text(work);
        EXPECT_EQ(first_control_in(text, c.encoding), "") << text.substr(0, 2000);
        EXPECT_NE(text.find(c.shown), std::string::npos) << "the name is not shown: " << text.substr(0, 2000);
        if (c.xml) {
            EXPECT_NE(output_of("python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' '" +
                                (work / "G1.SVG").string() + "' && echo well-formed"),
                      "")
                << "G1.SVG is not well-formed XML";
        }
    }
}

namespace {

// Kill runs of each kind, the save and the print: SUITE_KILL_RUNS of them
// (400 for the full test, 800 kills in all), a few under plain ctest.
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


// A link at a name the programs write, pointing to a file elsewhere. Scratch
// files are never written through one; the printer file and a worksheet,
// which the participant names, only through the participant's own.
TEST_F(SafetyE2E, ALinkPlantedAtANameTheProgramsWriteLeavesTheFileElsewhereAlone) {
    const std::optional<test_support::OtherUser> other = test_support::other_user();
    struct Case {
        const char* name;
        const char* program;
        std::string replies;
        bool link_is_others;
        bool followed;
        const char* says;  // "" where a name of the program's own is simply not used
    };
    const std::string chart = chart_then_worksheet("SHEET.WKS"), sheet = chart_then_worksheet("SALES.WKS"),
                      print = to_the_menu.at("cashplan") + print_all;
    const Case cases[] = {
        {"G.TMP", TRAVONAL, chart, false, false, "MESSAGE,G.TMP is a symbolic link: not followed"},
        {"G1.HSD", TRAVONAL, chart, false, false, "MESSAGE,G1.HSD is a symbolic link: not followed"},
        {".G1.SVG.tmp", TRAVONAL, chart, false, false, ""},
        {".G1.PNG.tmp", TRAVONAL, chart, false, false, ""},
        {"SALES.WKS", TRAVONAL, sheet, false, true, ""},
        {"SALES.WKS", TRAVONAL, sheet, true, false,
         "MESSAGE,Worksheet not saved: SALES.WKS is a symbolic link of another user"},
        {"PRN", CASHPLAN, print, false, true, ""},
        {"PRN", CASHPLAN, print, true, false, "MESSAGE,Printer file PRN is a link of another user"},
    };
    const std::string victims_bytes = "victim's own bytes\n";
    const fs::path victim = dir.path() / "elsewhere" / "victim";
    fs::create_directories(victim.parent_path());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.link_is_others ? ", a teammate's link" : ", the user's own link"));
        if (c.link_is_others && !other) continue;
        fs::remove_all(work);
        copy_sample(work);
        TempFolder::write(victim, victims_bytes);
        fs::create_symlink(victim, work / c.name);
        if (c.link_is_others) {
            ASSERT_EQ(::lchown((work / c.name).c_str(), other->uid, other->gid), 0);
        }
        Program p(work, c.program, "program", graph_program_beside(c.program));
        p.send(c.replies);
        p.close_input();
        p.wait();
        const std::string after = TempFolder::read(victim);
        if (c.followed) {
            EXPECT_NE(after, victims_bytes) << "the user's own link was not followed";
            EXPECT_TRUE(fs::is_symlink(work / c.name)) << "the user's own link was replaced";
        } else {
            EXPECT_EQ(after, victims_bytes) << "written through the link";
        }
        EXPECT_NE(p.out().find(c.says), std::string::npos) << "the refusal is not shown";
    }
    if (!other) GTEST_SKIP() << "the cases with a teammate's link need root (useradd)";
}

// The planner's saved files: one the user may not write stays as it is, and
// the session goes to its .mine; a teammate's save leaves the team's group
// and mode, so the owner can still write the file.
TEST_F(SafetyE2E, ASavedFileKeepsItsGroupAndModeAndOneTheUserCannotWriteIsNotReplaced) {
    const std::optional<test_support::OtherUser> other = test_support::other_user();
    const Folder normal = saved_by_a_normal_run(dir.path() / "reference", to_the_menu.at("cashplan") + quit_from_menu);
    struct Case {
        const char* file;
        mode_t mode;
        bool by_teammate;
        bool replaced;
    };
    const Case cases[] = {
        {"COMPANY.EST", 0444, false, false},
        {"COMPANY.DAT", 0444, false, false},
        {"COMPANY.EST", 0660, true, true},
        {"COMPANY.DAT", 0660, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.by_teammate ? " of the team saved by a teammate" : " made read-only"));
        if (c.by_teammate && !other) continue;
        fs::remove_all(work);
        copy_sample(work);
        TempFolder::write(work / "COMPANY.DAT", normal.at("COMPANY.DAT"));
        TempFolder::write(work / "COMPANY.EST", normal.at("COMPANY.EST"));
        const Folder before = snapshot(work);
        const gid_t group = c.by_teammate ? other->team_gid : ::getegid();
        if (c.by_teammate) {
            ::chmod(dir.path().c_str(), 0755);
            ::chmod(work.c_str(), 0777);  // a shared folder: the team may create files in it
            for (const auto& e : fs::directory_iterator(work)) {
                ASSERT_EQ(::chown(e.path().c_str(), ::geteuid(), group), 0);
                ::chmod(e.path().c_str(), 0660);
            }
        }
        ASSERT_EQ(::chmod((work / c.file).c_str(), c.mode), 0);
        Program p(work, CASHPLAN, "cashplan", {.as = c.by_teammate ? other : std::nullopt});
        p.send(to_the_menu.at("cashplan") + quit_from_menu);
        p.close_input();
        EXPECT_EQ(p.wait(), 0) << p.err();

        const Folder after = snapshot(work);
        const std::string mine = std::string(c.file) + ".mine";
        if (c.replaced) {
            EXPECT_EQ(after.at(c.file), normal.at(c.file));
            EXPECT_EQ(after.count(mine), 0u);
        } else {
            EXPECT_EQ(after.at(c.file), before.at(c.file)) << "a file the user may not write was replaced";
            EXPECT_EQ(after.count(mine), 1u) << "the session's data was not kept";
            if (after.count(mine)) {
                EXPECT_EQ(after.at(mine), normal.at(c.file));
            }
            EXPECT_NE(p.out().find("this session's data is saved as " + mine), std::string::npos);
        }
        struct stat st {};
        ASSERT_EQ(::stat((work / c.file).c_str(), &st), 0);
        EXPECT_EQ(st.st_gid, group) << "the file changed group";
        EXPECT_EQ(st.st_mode & 07777, c.mode) << "the file changed mode";
    }
    if (!other) GTEST_SKIP() << "the cases with a teammate need root (useradd)";
}

// A print command that never ends is stopped after the time limit; the
// planner says so and goes on to its menu and the quit-save.
TEST_F(SafetyE2E, APrintCommandThatNeverEndsIsStoppedAndThePlannerGoesOn) {
    copy_sample(work);
    Program p(work, CASHPLAN, "cashplan",
              {.settings = {{"SUITE_PRINTER", "|sleep 300"}, {"SUITE_PRINT_TIME_LIMIT", "1"}}});
    p.send(to_the_menu.at("cashplan") + print_all);
    p.close_input();
    EXPECT_EQ(p.wait(), 0) << "ended by " << p.err();
    EXPECT_NE(p.out().find("did not finish within 1 seconds"), std::string::npos) << p.err();
}
