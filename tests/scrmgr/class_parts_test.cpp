// The class server's parts that need no network: the class file, password
// hashes, the attempt limiter, form fields and cookies, the instructor's
// page and the figures behind it.
#include "platform/safe_files.hpp"
#include "scrmgr/attempt_limiter.hpp"
#include "scrmgr/class_file.hpp"
#include "scrmgr/class_pages.hpp"
#include "scrmgr/form_fields.hpp"
#include "scrmgr/passwords.hpp"
#include "scrmgr/team_summary.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Tests the server's building blocks by direct calls, with no server running. Class files are
// written to a temporary folder and parsed, the attempt limiter is fed times of the test's
// choosing, forms, cookies and summary answers go in as strings, and small shell scripts play the
// summary tool. The two fixtures make a folder in SetUp and remove it in TearDown; the plain tests
// share nothing. Many cases pair an input with a fragment of the expected message, so the wording
// around that fragment may change freely.
class ClassFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two runs of the test program apart. Tests of one run reuse the same
        // path, so each relies on TearDown having removed the previous folder.
        dir_ = fs::temp_directory_path() / ("class_file_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "red");
        fs::create_directories(dir_ / "blue");
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Each call overwrites the same class.toml, so a returned path must be read before the next
    // call. The unnamed stream closes at the end of its statement, which puts the text on disk
    // before the path is returned.
    std::string write(const std::string& text) {
        const std::string path = (dir_ / "class.toml").string();
        std::ofstream(path) << text;
        return path;
    }
    // An empty `hash` means the fixture's own, so a case names a hash only when the hash is what
    // it tests. The result opens a TOML table: settings for the whole file must come before it, or
    // they would belong to the team.
    std::string team(const std::string& name, const std::string& folder, const std::string& hash = "") {
        return "[[team]]\nname = \"" + name + "\"\nfolder = \"" + folder + "\"\npassword_hash = \"" +
               (hash.empty() ? hash_ : hash) + "\"\n";
    }
    std::string folder(const std::string& name) { return (dir_ / name).string(); }
    fs::path dir_;
    // Only its form matters here: the tests read it and compare it as text, and no password is
    // matched against it.
    std::string hash_ = "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA";
};

TEST_F(ClassFile, ReadsTeamsAndSettings) {
    const scrmgr::ClassSettings s = scrmgr::read_class_file(
        write("listen = \"0.0.0.0:9000\"\nprint_command = \"lp -d room12\"\nsession_minutes = 90\nsecure_cookie = true\n"
              "admin_password_hash = \"" + hash_ + "\"\n" + team("red", folder("red")) + team("blue", folder("blue"))));
    // ASSERT, because the next lines index teams[1] and must not run on a shorter list.
    ASSERT_EQ(s.teams.size(), 2u);
    EXPECT_EQ(s.teams[1].name, "blue");
    EXPECT_EQ(s.teams[1].folder, folder("blue"));
    EXPECT_EQ(s.listen, "0.0.0.0:9000");
    EXPECT_EQ(s.print_command, "lp -d room12");
    EXPECT_EQ(s.session_lifetime, 90min);
    EXPECT_TRUE(s.secure_cookie);
    EXPECT_EQ(s.admin_password_hash, hash_);
    EXPECT_EQ(scrmgr::read_class_file(write(team("red", folder("red")))).admin_password_hash, "");  // no instructor's page
    // The addresses are compared: find_team returns a pointer into `s.teams`, not a copy, so it is
    // good only as long as that vector stays as it is. Names match by exact case, and an unknown
    // one gives null.
    EXPECT_EQ(scrmgr::find_team(s, "red"), &s.teams[0]);
    EXPECT_EQ(scrmgr::find_team(s, "Red"), nullptr);
}

TEST_F(ClassFile, ABadFileNamesWhatIsWrong) {
    struct Case {
        std::string text;
        std::string expected;  // in the message
    };
    const std::vector<Case> cases = {
        {"\nlisten = \"x\n", "2 | listen"},
        {"session_minutes = \"ten\"\n" + team("red", folder("red")), "session_minutes"},
        {"session_minutes = 0\n" + team("red", folder("red")), "out of range"},
        {"listen = \"0.0.0.0:1\"\n", "no [[team]]"},
        {"[[team]]\nname = \"red\"\nfolder = \"" + folder("red") + "\"\n", "password_hash"},
        {team("red team", folder("red")), "not usable"},
        {team("red", folder("red")) + team("red", folder("blue")), "listed twice"},
        {team("red", folder("red")) + team("blue", folder("red") + "/"), "another team's"},
        {team("red", "red"), "full path"},
        {team("red", folder("nowhere")), "full path"},
        {team("red", folder("red"), "secret"), "Argon2id"},
        {"admin_password_hash = \"teacher\"\n" + team("red", folder("red")), "admin_password_hash is not an Argon2id"},
    };
    for (const Case& c : cases) {
        try {
            scrmgr::read_class_file(write(c.text));
            // Reached only when nothing was thrown. An exception of another type is not caught
            // below and fails the test as well.
            ADD_FAILURE() << "accepted:\n" << c.text;
        } catch (const scrmgr::ClassFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(scrmgr::read_class_file(folder("missing.toml")), scrmgr::ClassFileError);
}

TEST(Passwords, AHashMatchesItsPasswordOnly) {
    const std::string hash = scrmgr::hash_password("correct horse");
    EXPECT_TRUE(hash.starts_with("$argon2id$"));
    EXPECT_EQ(hash.find("correct"), std::string::npos);
    EXPECT_NE(hash, scrmgr::hash_password("correct horse"));  // salted
    EXPECT_TRUE(scrmgr::password_matches(hash, "correct horse"));
    // Blanks count: a password is not trimmed before it is matched. Below, a damaged hash is
    // simply no match and throws nothing.
    EXPECT_FALSE(scrmgr::password_matches(hash, "correct horse "));
    EXPECT_FALSE(scrmgr::password_matches(hash, ""));
    EXPECT_FALSE(scrmgr::password_matches("$argon2id$garbage", "correct horse"));
}

TEST(Passwords, ReadsOneLineFromAPipe) {
    // The line ends in CR LF, and both characters must go, or a password piped from such a file
    // would never match. Input that ends before any line gives nullopt, which a caller can tell
    // from an empty password.
    std::istringstream in("s3cret\r\nnext\n");
    EXPECT_EQ(scrmgr::read_password(in, -1, "Password: "), "s3cret");
    std::istringstream empty("");
    EXPECT_EQ(scrmgr::read_password(empty, -1, "Password: "), std::nullopt);
}

TEST(AttemptLimiter, DelaysGrowAfterTheFreeFailuresAndStopAtTheCap) {
    scrmgr::AttemptLimiter limiter({.free_failures = 2, .first_delay = 1s, .longest_delay = 4s, .most_keys = 100});
    const auto t0 = scrmgr::AttemptLimiter::Clock::time_point{} + 1h;
    // With two free failures the wait starts at the second one: failure 1 gives 0 s, 2 gives 1 s,
    // 3 gives 2 s, 4 gives 4 s, and 5 would double to 8 s but stops at the cap of 4 s. The times
    // are passed in, so the test never sleeps.
    const std::vector<std::chrono::seconds> waits = {0s, 1s, 2s, 4s, 4s};
    for (std::size_t i = 0; i < waits.size(); ++i) {
        limiter.record_failure("team:red", t0);
        EXPECT_EQ(limiter.wait_left("team:red", t0), waits[i]) << "after failure " << i + 1;
    }
    EXPECT_EQ(limiter.wait_left("team:blue", t0), 0s);  // keys are apart
    EXPECT_EQ(limiter.wait_left("team:red", t0 + 4s), 0s);
    // A success clears the count: the failure after it is a first one again and costs no wait.
    limiter.record_success("team:red");
    limiter.record_failure("team:red", t0);
    EXPECT_EQ(limiter.wait_left("team:red", t0), 0s);
}

TEST(AttemptLimiter, AQuietKeyStartsAfreshAndAFloodOfKeysStaysBounded) {
    scrmgr::AttemptLimiter limiter({.free_failures = 1, .first_delay = 1s, .longest_delay = 4s, .most_keys = 10});
    const auto t0 = scrmgr::AttemptLimiter::Clock::time_point{} + 1h;
    for (int i = 0; i < 3; ++i) limiter.record_failure("a", t0);
    // Three failures at t0 have brought the wait to 4 s. If the count went on, this fourth would
    // give 4 s again; the expected 1 s shows that a quiet minute starts the key afresh.
    limiter.record_failure("a", t0 + 1min);
    EXPECT_EQ(limiter.wait_left("a", t0 + 1min), 1s);
    // A thousand keys against a bound of ten: old entries have to make room, but the key just
    // recorded may not be the one dropped.
    for (int i = 0; i < 1000; ++i) limiter.record_failure("k" + std::to_string(i), t0 + 2min);
    EXPECT_EQ(limiter.wait_left("k999", t0 + 2min), 1s);  // the newest is still counted
}

TEST(FormFields, DecodesTheBrowsersEncodingAndRefusesMalformedOnes) {
    // Pairs have to be split at & and = before the escapes are decoded, or the %26 in the password
    // would end its value early. A name without = counts as present and empty. A cut or non-hex
    // escape, or a name given twice, refuses the whole form.
    const auto f = scrmgr::form_fields("team=red+team&password=a%26b%3D%25&csrf=&x");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->at("team"), "red team");
    EXPECT_EQ(f->at("password"), "a&b=%");
    EXPECT_EQ(f->at("csrf"), "");
    EXPECT_EQ(f->at("x"), "");
    for (const char* bad : {"a=%4", "a=%zz", "a=%", "a=1&a=2"}) EXPECT_FALSE(scrmgr::form_fields(bad)) << bad;
}

TEST(FormFields, FindsACookieByItsWholeName) {
    // "x_session" ends in the wanted name, so a plain text search would return 1. The last pair
    // follows its semicolon without a space, which must be accepted too.
    EXPECT_EQ(scrmgr::cookie_value("x_session=1; session=abc;other=2", "session"), "abc");
    EXPECT_EQ(scrmgr::cookie_value("other=2", "session"), "");
    EXPECT_EQ(scrmgr::cookie_value("", "session"), "");
}

TEST(SummaryAnswer, TakesOneFoldersFiguresAndRefusesAnythingElse) {
    const scrmgr::SummaryResult good = scrmgr::parse_summary_answer(
        R"([{"folder":"/x","company":3,"period":16,"final_cash":{"area_1":1.5,"area_2":-2,"area_3":0,"home_office":1234567.49},)"
        R"("supplier_credit":{},"notices":[]}])");
    ASSERT_EQ(good.kind, scrmgr::SummaryResult::Kind::figures) << good.message;
    EXPECT_EQ(good.figures.company, 3);
    EXPECT_EQ(good.figures.period, 16);
    EXPECT_EQ(good.figures.final_cash, (std::array<double, 4>{1.5, -2, 0, 1234567.49}));

    struct Case {
        const char* answer;
        const char* message;  // in the reason
    };
    // An error text from the tool is passed on as the reason. Output that is no JSON, an empty
    // list and an error that is not a string all count as "not one folder's row". Numbers in
    // quotes are refused, and the message names the place, as with area_3.
    const std::vector<Case> cases = {
        {R"([{"folder":"/x","error":"COMPANY.DAT not found"}])", "COMPANY.DAT not found"},
        {"cashplan: usage", "not one folder's row"},
        {"", "not one folder's row"},
        {"[]", "not one folder's row"},
        {R"([{"error":1}])", "not one folder's row"},
        {R"([{"company":3,"period":16}])", "lacks the company, the period or the final cash"},
        {R"([{"company":"3","period":16,"final_cash":{}}])", "lacks the company"},
        {R"([{"company":3,"period":16,"final_cash":{"area_1":1,"area_2":2,"area_3":"3","home_office":4}}])", "area_3"},
    };
    for (const Case& c : cases) {
        const scrmgr::SummaryResult r = scrmgr::parse_summary_answer(c.answer);
        EXPECT_EQ(r.kind, scrmgr::SummaryResult::Kind::failed) << c.answer;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.answer << ": " << r.message;
    }
}

// The summary tool stood in for by small scripts: what the server makes of
// a tool that hangs, fails or answers nonsense, and of a folder in use.
class SummaryTool : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("summary_tool_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "team");
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Numbered names let one test make several tools without overwriting an earlier one. The
    // stream is closed before the path is returned, since a script still open for writing may
    // refuse to run.
    std::string tool(const std::string& script) {
        const fs::path path = dir_ / ("tool" + std::to_string(++tools_));
        std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }
    std::string team() const { return (dir_ / "team").string(); }
    fs::path dir_;
    int tools_ = 0;
};

TEST_F(SummaryTool, GivesTheFiguresOrSaysWhyNot) {
    using Kind = scrmgr::SummaryResult::Kind;
    struct Case {
        std::string script;
        Kind kind;
        std::string message;
    };
    // The first script prints its own argument count ($#) as the home office's cash, so a 3 there
    // proves that three arguments arrived. `exec` replaces the shell, so stopping the tool stops
    // sleep or yes itself rather than a shell that leaves it running.
    const std::vector<Case> cases = {
        {R"(echo '[{"company":2,"period":5,"final_cash":{"area_1":1,"area_2":2,"area_3":3,"home_office":'"$#"'}}]')",
         Kind::figures, ""},
        {R"(echo '[{"folder":"x","error":"x: Permission denied"}]'; exit 1)", Kind::failed, "Permission denied"},
        {"echo 'cashplan: no such option' >&2; exit 2", Kind::failed, "status 2: cashplan: no such option"},
        {"exec sleep 30", Kind::failed, "took longer than 1 s"},
        {"exec yes", Kind::failed, "far too long"},
    };
    for (const Case& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        const scrmgr::SummaryResult r = scrmgr::summarize_team_folder(tool(c.script), team(), 1s);
        // The limit given is 1 s and the sleep lasts 30 s, so staying under 10 s shows that the
        // tool was stopped, not waited for.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 10s) << c.script;
        EXPECT_EQ(r.kind, c.kind) << c.script << ": " << r.message;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.script << ": " << r.message;
        if (r.kind == Kind::figures) {
            EXPECT_EQ(r.figures.final_cash[3], 3);  // the tool got --summary --json FOLDER
        }
    }
    EXPECT_FALSE(fs::exists(dir_ / "team" / platform::FolderLock::file_name));  // let go after each
}

TEST_F(SummaryTool, LeavesAFolderInUseAlone) {
    // The tool's only effect is to create this file, so its presence tells whether the tool ran at
    // all.
    const std::string marker = (dir_ / "ran").string();
    std::optional<platform::FolderLock> held;
    held.emplace(dir_ / "team", "cashplan");
    const scrmgr::SummaryResult r = scrmgr::summarize_team_folder(tool("touch " + marker), team(), 5s);
    EXPECT_EQ(r.kind, scrmgr::SummaryResult::Kind::in_use);
    EXPECT_NE(r.message.find("in use by cashplan"), std::string::npos) << r.message;
    EXPECT_FALSE(fs::exists(marker)) << "the tool ran on a folder in use";
    held.reset();
    // With the lock released the tool runs, but touch prints nothing, so the result is still no
    // figures. The test asks only that the folder no longer counts as in use.
    EXPECT_NE(scrmgr::summarize_team_folder(tool("touch " + marker), team(), 5s).kind, scrmgr::SummaryResult::Kind::in_use);
    EXPECT_TRUE(fs::exists(marker));
}

TEST(InstructorPage, ShowsEachTeamsSessionAndFiguresWithTextsEscaped) {
    // The same `now` goes into the data and the page, which fixes the durations: 3725 s is 1 h 2
    // min 5 s, shown as "1 h 02 min". Red runs a program, blue has none and green's is ending,
    // hence two sessions running.
    const auto now = std::chrono::system_clock::now();
    std::vector<scrmgr::TeamOverview> teams(3);
    teams[0].team = "red";
    teams[0].program = "Cash planner";
    teams[0].since = now - 3725s;
    teams[0].pages = 2;
    teams[0].figures = scrmgr::TeamFigures{1, 16, {1234567.5, -89, 0, 42}};
    teams[0].figures_taken = now;
    teams[1].team = "blue<b>";
    teams[1].note = "no figures now: <script>x</script>";
    teams[2].team = "green";
    teams[2].program = "Charts";
    teams[2].since = now;
    teams[2].ending = true;
    const std::string page = scrmgr::instructor_page(teams, "c5f", now);
    EXPECT_NE(page.find("3 teams, 2 sessions running"), std::string::npos) << page;
    for (const char* shown : {"Cash planner", "1 h 02 min", ">2<", "1 234 568", ">-89<", "blue&lt;b&gt;",
                              "&lt;script&gt;", "ending…"})
        EXPECT_NE(page.find(shown), std::string::npos) << shown << "\n" << page;
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    // One end button: red's (green's is ending, blue runs nothing), and every form carries the token.
    std::size_t buttons = 0, forms = 0, tokens = 0;
    // Each search resumes one character past the last hit, so every occurrence is counted once.
    // Equal counts of tokens and forms mean that a form added without its token fails here.
    for (std::size_t at = 0; (at = page.find("End session", at)) != std::string::npos; ++at) ++buttons;
    for (std::size_t at = 0; (at = page.find("<form method=\"post\"", at)) != std::string::npos; ++at) ++forms;
    for (std::size_t at = 0; (at = page.find("name=\"csrf\" value=\"c5f\"", at)) != std::string::npos; ++at) ++tokens;
    EXPECT_EQ(buttons, 1u);
    EXPECT_EQ(tokens, forms);
    EXPECT_NE(page.find("name=\"team\" value=\"red\""), std::string::npos);
}

TEST(InstructorPage, WritesDurationsAndSums) {
    // Parts of a unit are cut, not rounded: 3599 s stays "59 min". Hours do not turn into days:
    // 90061 s is 25 h 1 min 1 s.
    const std::vector<std::pair<long long, std::string>> durations = {
        {0, "0 s"}, {59, "59 s"}, {60, "1 min"}, {3599, "59 min"}, {3600, "1 h 00 min"}, {90061, "25 h 01 min"}};
    for (const auto& [seconds, text] : durations) EXPECT_EQ(scrmgr::duration_text(std::chrono::seconds(seconds)), text);
    // Sums are rounded to whole units: 999.5 becomes 1000 and gains a group space, and -0.4
    // becomes 0 without a minus sign. A value too large to write, or not a number, shows as "?".
    const std::vector<std::pair<double, std::string>> sums = {
        {0, "0"}, {-0.4, "0"}, {999.5, "1 000"}, {-1234567.49, "-1 234 567"}, {1e20, "?"}, {std::nan(""), "?"}};
    for (const auto& [value, text] : sums) EXPECT_EQ(scrmgr::money_text(value), text) << value;
}

}  // namespace
