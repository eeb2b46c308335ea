// The instructor's tools run as the real cashplan: --summary of several team
// folders in each format, and --export of every view, both checked against
// what the planner itself shows under the scripted screen manager.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "channel/channel.hpp"
#include "planner/app/class_summary.hpp"
#include "platform/process.hpp"
#include "test_support/temp_folder.hpp"

namespace fs = std::filesystem;
using test_support::TempFolder;

namespace {

// The status stays -1 when the program could not be started, a value none of the tests expect, so
// a failed start cannot pass for a real exit.
struct ProgramRun {
    int status = -1;
    std::string out;
};

// Runs the program in the current folder with its standard input closed.
ProgramRun run(const std::string& program, const std::vector<std::string>& args) {
    auto child = platform::start_on_pipes(program, args, {});
    if (!child) return {};
    ::close(child->to_child);
    // The child's input is already closed here, so a program that reads it meets end of file
    // instead of waiting for a reply that never comes.
    ProgramRun r;
    char buffer[4096];
    // Reads until end of file (0) or an error (-1). The output has to be drained before the wait
    // below: a child blocked on a full pipe would never exit, and the wait would never return.
    for (ssize_t n; (n = ::read(child->from_child, buffer, sizeof buffer)) > 0;) r.out.append(buffer, static_cast<std::size_t>(n));
    ::close(child->from_child);
    r.status = platform::wait_for_child(child->pid);
    return r;
}

ProgramRun cashplan(const std::vector<std::string>& args) { return run(CASHPLAN, args); }

// copy_file is called without an overwrite option and throws when the target exists, so a folder
// can be filled only once per test.
void copy_sample(const fs::path& folder) {
    fs::create_directories(folder);
    for (const auto& e : fs::directory_iterator(SAMPLE_DIR)) fs::copy_file(e.path(), folder / e.path().filename());
}

// A class of three: the sample, the sample without its decision forms, and
// a company data file cut short.
void make_class() {
    copy_sample("team1");
    copy_sample("team2");
    fs::remove("team2/DECFOR.TXT");
    copy_sample("team3");
    // The first 1000 bytes are held in memory before the same file is rewritten. The cut makes the
    // company unreadable, which the summary has to report as "too short".
    const std::string head = TempFolder::read("team3/COMPANY.DAT").substr(0, 1000);
    TempFolder::write("team3/COMPANY.DAT", head);
}

// Takes LF and CRLF endings alike. A line end at the very end adds no empty line, so "a\r\nb\r\n"
// gives exactly two lines and the tests can count rows; empty lines in between are kept.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// RFC 4180 records (no line breaks inside fields in what we check).
std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : lines_of(text)) {
        // Starting with one empty field makes a row hold one field more than its unquoted commas,
        // so "a,," gives three and trailing empty columns still count.
        std::vector<std::string> fields(1);
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            // The doubled quote must be tested before the single one, which would otherwise end
            // the quoted part. In "say ""no""" the outer quotes only switch the state and each
            // inner pair adds one quote, giving say "no".
            if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') fields.back() += '"', ++i;
            else if (c == '"') quoted = !quoted;
            else if (c == ',' && !quoted) fields.emplace_back();
            else fields.back() += c;
        }
        rows.push_back(fields);
    }
    return rows;
}

// The values of DISPLAY,<field>,<n>,=<value> in a transcript, by n.
std::map<int, std::string> displayed(const std::string& transcript, const std::string& field) {
    // A number displayed again replaces its earlier value, so the map holds what was drawn last.
    // Values stay text, padding included, and the field name goes into the pattern unescaped.
    std::map<int, std::string> values;
    const std::regex line("^> DISPLAY," + field + ", *([0-9]+),=(.*)$");
    for (const std::string& l : lines_of(transcript)) {
        std::smatch m;
        if (std::regex_match(l, m, line)) values[std::stoi(m[1])] = m[2];
    }
    return values;
}

// Keyed by path and holding whole contents, so comparing two results shows a file added, removed
// or changed, at any depth.
std::map<std::string, std::string> files_of(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files[e.path().string()] = TempFolder::read(e.path());
    return files;
}

}  // namespace

TEST(ClassSummary, ShowsWhatTheMainMenuShows) {
    TempFolder dir;
    copy_sample("team");
    const ProgramRun summary = cashplan({"--summary", "--csv", "team"});
    ASSERT_EQ(summary.status, 0);
    const auto rows = parse_csv(summary.out);
    ASSERT_EQ(rows.size(), 2u);
    const std::vector<std::string>& row = rows[1];

    // The planner works on the current folder, so the test moves into it only now; the summary
    // above needed the name "team" from the parent folder.
    fs::current_path("team");
    const ProgramRun session = run(SCRMGR, {"--script", REPLIES_DIR "/views.replies", CASHPLAN});
    ASSERT_EQ(session.status, 0) << session.out;
    const auto cash = displayed(session.out, "FINALCASH");
    const auto credit = displayed(session.out, "SUPPCREDIT");
    ASSERT_EQ(cash.size(), 4u);
    std::smatch company;
    ASSERT_TRUE(std::regex_search(session.out, company, std::regex("> DISPLAY,CIA,= *([0-9]+)")));
    EXPECT_EQ(row[1], company[1].str());
    for (int a = 1; a <= 4; ++a) {
        const auto i = static_cast<std::size_t>(a);
        // The CSV number is passed through the menu's own formatting, so both sides are rounded
        // and padded alike and can be compared as text. Final cash is in columns 3 to 6 and
        // supplier credit in 7 to 10, the home office last in each group.
        EXPECT_EQ(channel::real_field(std::stod(row[2 + i])), cash.at(a)) << "final cash " << a;
        // The menu leaves a credit of 0 blank.
        const std::string shown = credit.contains(a) ? credit.at(a) : channel::real_field(0);
        EXPECT_EQ(channel::real_field(std::stod(row[6 + i])), shown) << "supplier credit " << a;
    }
    EXPECT_EQ(row[11], "") << "the sample company has no notices";
}

TEST(ClassSummary, ThreeFoldersOneBrokenInEachFormat) {
    TempFolder dir;
    make_class();
    const auto before = files_of(dir.path());
    const std::vector<std::string> folders{"team1", "team2", "team3"};

    auto with = [&](std::vector<std::string> args) {
        args.insert(args.end(), folders.begin(), folders.end());
        return cashplan(args);
    };
    const ProgramRun table = with({"--summary"});
    const ProgramRun csv = with({"--summary", "--csv"});
    const ProgramRun json = with({"--summary", "--json"});
    // One unreadable folder makes the status 1 in each format, yet the other folders are still
    // reported.
    for (const ProgramRun* r : {&table, &csv, &json}) EXPECT_EQ(r->status, 1) << r->out;
    EXPECT_EQ(files_of(dir.path()), before) << "the summary wrote a file";

    const auto text = lines_of(table.out);
    ASSERT_EQ(text.size(), 4u) << table.out;
    EXPECT_TRUE(text[0].starts_with("folder  company  period"));
    EXPECT_TRUE(text[1].starts_with("team1 ")) << text[1];
    EXPECT_NE(text[2].find("No decision forms were found."), std::string::npos) << text[2];
    EXPECT_NE(text[3].find("cannot be read: COMPANY.DAT"), std::string::npos) << text[3];

    const auto rows = parse_csv(csv.out);
    ASSERT_EQ(rows.size(), 4u) << csv.out;
    // The broken folder's row has all 13 columns too: its company is left empty and the reason
    // stands in the last one.
    for (const auto& row : rows) EXPECT_EQ(row.size(), 13u) << csv.out;
    EXPECT_EQ(rows[0][0], "folder");
    EXPECT_EQ(rows[1][0], "team1");
    EXPECT_EQ(rows[1][12], "");
    // Without DECFOR.TXT the forms count as period 0, so team2 gets two notices from one cause: no
    // forms found, and the period mismatch.
    EXPECT_NE(rows[2][11].find("Company data is for period 16 while forms are for period  0."), std::string::npos);
    EXPECT_EQ(rows[3][1], "");
    EXPECT_NE(rows[3][12].find("too short"), std::string::npos);

    const auto all = nlohmann::json::parse(json.out);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]["folder"], "team1");
    EXPECT_EQ(all[0]["period"], 16);
    // Exact equality of doubles holds only if both formats write the value without losing
    // precision.
    EXPECT_EQ(all[0]["final_cash"]["home_office"].get<double>(), std::stod(rows[1][6]));
    EXPECT_EQ(all[1]["notices"].size(), 2u);
    EXPECT_TRUE(all[2].contains("error"));
    EXPECT_FALSE(all[2].contains("final_cash"));

    // team2 has notices but can be read, so notices alone do not make the status 1.
    EXPECT_EQ(cashplan({"--summary", "team1", "team2"}).status, 0) << "no folder failed";
}

TEST(ViewExport, EqualsTheViewsThePlannerShows) {
    TempFolder dir;
    copy_sample("team");
    ASSERT_EQ(cashplan({"--export", "team", "--csv", "views"}).status, 0);
    std::map<std::string, std::vector<std::vector<std::string>>> exported;  // "AREA|CUR|TITLE" -> rows
    for (const auto& e : fs::directory_iterator("views")) {
        const auto rows = parse_csv(TempFolder::read(e.path()));
        ASSERT_GE(rows.size(), 2u) << e.path();
        EXPECT_EQ(rows[0], (std::vector<std::string>{"area", "currency", "view", "caption", "value"}));
        // The first data row names the view, and the heading row is dropped, so index 0 is the
        // view's first line. Two files of the same view would share a key and make the count below
        // fall short.
        exported[rows[1][0] + "|" + rows[1][1] + "|" + rows[1][2]] = {rows.begin() + 1, rows.end()};
    }
    // 3 areas x (4 own + 4 other currencies x 3) + home office (4 + 4 x 3).
    EXPECT_EQ(exported.size(), 64u);

    fs::current_path("team");
    const ProgramRun session = run(SCRMGR, {"--script", REPLIES_DIR "/views.replies", CASHPLAN});
    ASSERT_EQ(session.status, 0) << session.out;
    // Each view window: its area, currency and title, then its list lines.
    const std::regex head("^> DISPLAY,(AREA|CUR|TIPO),=(.*)$");
    // The lazy caption group leaves the padding before the bar out of the capture, so the caption
    // can be compared directly with the exported one.
    const std::regex list_line("^> DISPLAY,LISTA, *([0-9]+),=(.*?) *\u2502 *(-?[0-9.]+)$");
    std::map<std::string, std::string> window;
    int views_seen = 0, lines_checked = 0;
    for (const std::string& l : lines_of(session.out)) {
        std::smatch m;
        // Clearing the window keeps list lines from being matched to the previous view. They are
        // compared only once area, currency and title have all been seen again.
        if (l == "> OPEN,CFL1.AID") window.clear(), ++views_seen;
        else if (std::regex_match(l, m, head)) window[m[1]] = m[2];
        else if (window.size() == 3 && std::regex_match(l, m, list_line)) {
            const std::string key = window["AREA"] + "|" + window["CUR"] + "|" + window["TIPO"];
            ASSERT_TRUE(exported.contains(key)) << key;
            const auto& rows = exported[key];
            const auto n = static_cast<std::size_t>(std::stoi(m[1]));
            ASSERT_LE(n, rows.size()) << key;
            EXPECT_EQ(rows[n - 1][3], m[2].str()) << key << " line " << n;
            // The export keeps fractions while the view shows whole numbers, so 584997.33 in the
            // file must match "584997." on the screen.
            EXPECT_EQ(std::round(std::stod(rows[n - 1][4])), std::stod(m[3])) << key << " line " << n;
            ++lines_checked;
        }
    }
    // List lines that fail to match are skipped silently, so these totals keep the test from
    // passing with nothing compared. They depend on the views opened by views.replies.
    EXPECT_EQ(views_seen, 4);
    EXPECT_GE(lines_checked, 30);
}

// The folder is empty and "team" does not exist; status 2 sets a refused command line apart from
// the 1 of a folder that cannot be read.
TEST(InstructorOptions, WrongCombinationsAreRefusedBeforeAnythingIsRead) {
    TempFolder dir;
    const std::vector<std::vector<std::string>> wrong{
        {"--summary"},
        {"--summary", "--csv", "--json", "team"},
        {"--summary", "--export", "team", "--csv", "out"},
        {"--export", "team"},
        {"--export", "team", "--csv"},
        {"--export", "team", "--json", "out"},
        {"--csv", "team"},
    };
    for (const auto& args : wrong) {
        const ProgramRun r = cashplan(args);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
        EXPECT_EQ(r.out, "") << testing::PrintToString(args);
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(PlainNumber, FullPrecisionWithoutExponent) {
    // Covers a negative zero, which loses its sign, a value needing 16 digits, and sizes that
    // default formatting would write with an exponent.
    const std::vector<std::pair<double, std::string>> cases{
        {0.0, "0"}, {-0.0, "0"}, {0.1, "0.1"}, {-154187.0, "-154187"}, {584997.3324999999, "584997.3324999999"},
        {1e-7, "0.0000001"}, {1e21, "1000000000000000000000"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(planner::plain_number(value), text);
        EXPECT_EQ(std::stod(planner::plain_number(value)), value);
    }
}

// A comma, a quote or a line break calls for quotes, a space does not. Inner quotes are doubled,
// so the 8 characters of say "no" become 12.
TEST(CsvField, QuotedOnlyWhenItMustBe) {
    EXPECT_EQ(planner::csv_field("Area Bank Loan"), "Area Bank Loan");
    EXPECT_EQ(planner::csv_field("Government Securities, last period"), "\"Government Securities, last period\"");
    EXPECT_EQ(planner::csv_field("say \"no\""), "\"say \"\"no\"\"\"");
    EXPECT_EQ(planner::csv_field("two\nlines"), "\"two\nlines\"");
}
