/*
 * Follows one chart through its output forms: the G.TMP text, the padded G1.HSD handed to the
 * graph program, and the worksheet a user may save. The text tests compare exact lines, because
 * column widths and line order are part of each format. The saving and drawing tests script the
 * replies and compare the full command sequence along with what is left on disk. Drawing needs
 * G.TMP to be written first; G1.HSD is derived from it and lasts for one drawing.
 */
#include <algorithm>
#include <sys/stat.h>

#include <gmock/gmock.h>

#include "graph_fixture.hpp"
#include "grapher/chart_files.hpp"
#include "shared/text.hpp"

using namespace grapher;
using graph_test::InTempFolder;
using graph_test::Screen;
using graph_test::lines_of;
using graph_test::read_file;
namespace fs = std::filesystem;
using ::testing::ElementsAre;

namespace {

// Each value tells where it came from: 100 * series + period, so series 2 in period 1 is 201 and a
// swapped index shows up at once. `s` may be at most 6, the number of legends listed.
ChartData chart_of(int s, int n) {
    ChartData c;
    c.title.assign("SALES VS MKTG COST FOR WIDGET IN NORTHLAND");
    const char* legends[] = {"COGS", "ADVERT.", "C&A", "SALES", "TRANSFER COS", "PRODUCT. P3"};
    for (int i = 1; i <= s; ++i) c.legend(i).assign(legends[i - 1]);
    for (int i = 1; i <= s; ++i)
        for (int t = 1; t <= n; ++t) c.value(i, t) = 100.0 * i + t;
    c.s = s;
    c.n = n;
    return c;
}

// Codes 0 and 4 give the same type and style as code 3, so a code without a chart of its own still
// yields something drawable.
TEST(GraphTypeStyle, FromChartCode) {
    struct Case {
        int code, type, style;
    };
    for (Case c : {Case{1, 2, 1}, Case{2, 2, 2}, Case{3, 3, 1}, Case{6, 4, 2}, Case{4, 3, 1}, Case{0, 3, 1}}) {
        const GraphTypeStyle g = graph_type_style(c.code);
        EXPECT_EQ(g.type, c.type) << c.code;
        EXPECT_EQ(g.style, c.style) << c.code;
    }
}

class ChartFiles : public InTempFolder {};

TEST_F(ChartFiles, ThreeSeriesEightPeriodsGiveFortyLinesThenFiftyOneInTheGraphFile) {
    write_chart_data(chart_of(3, 8), {});
    const auto chart_lines = lines_of(read_file("G.TMP"));
    // Legends 1 + 3, values 1 + 3*8, labels 1 + 8 and parameters 1 + 1 add up to 40.
    ASSERT_EQ(chart_lines.size(), 40u);
    EXPECT_EQ(chart_lines[0], "#LEGENDS");
    // Legends are cut or padded to 9 characters here, whereas the worksheet gives them 12.
    EXPECT_EQ(chart_lines[1], "#1 COGS     ");
    EXPECT_EQ(chart_lines[2], "#2 ADVERT.  ");
    EXPECT_EQ(chart_lines[4], "#VALUES");
    EXPECT_EQ(chart_lines[5], "#1       101.00");
    EXPECT_EQ(chart_lines[13], "#2       201.00");  // series-major
    EXPECT_EQ(chart_lines[29], "#LABELS");
    EXPECT_EQ(chart_lines[30], "Q 1");
    EXPECT_EQ(chart_lines[37], "Q 8");
    EXPECT_EQ(chart_lines[38], "#PARAMETERS");
    EXPECT_EQ(chart_lines[39], "TITLE=" + chart_of(3, 8).title.str());
    // "TITLE=" is 6 characters and the padded title 70.
    EXPECT_EQ(chart_lines[39].size(), 76u);

    int code = 2;
    copy_chart_data(graph_parameter_lines(graph_type_style(code)));
    const auto graph_lines = lines_of(read_file("G1.HSD"));
    ASSERT_EQ(graph_lines.size(), 51u);
    for (int i = 0; i < 40; ++i) {
        // Lines copied from G.TMP are padded to 80, while the appended parameter lines below keep
        // their own length.
        EXPECT_EQ(graph_lines[static_cast<std::size_t>(i)], shared::left_aligned(chart_lines[static_cast<std::size_t>(i)], 80));
    }
    EXPECT_THAT(std::vector<std::string>(graph_lines.begin() + 40, graph_lines.end()),
                ElementsAre("XGRID=1", "YGRID=1", "XGRADATION=1", "YGRADATION=1", "MODE=EGA", "COLUMN=2", "LINE=2",
                            "NBRLINES=17", "GRTYPE=2", "GRSTYLE=2", "#END"));
}

// A pair names the series to print first and second, so {2, 1} puts 5000 from series 2 ahead of
// 12.50 from series 1. The number after # counts pairs, not series, and the extra parameters
// follow the title in the order given.
TEST_F(ChartFiles, PairLinesAndExtraParameters) {
    ChartData c = chart_of(2, 2);
    c.value(1, 1) = 12.5;
    c.value(2, 1) = 5000;
    const SeriesPair pairs[] = {{2, 1}};
    const std::string_view parameters[] = {"LEGENDS=0", "XTITLE=COST/UNIT"};
    write_chart_data(c, {pairs, parameters});
    const auto lines = lines_of(read_file("G.TMP"));
    EXPECT_THAT(lines, ElementsAre("#LEGENDS", "#1 COGS     ", "#2 ADVERT.  ", "#VALUES", "#1      5000.00;       12.50",
                                   "#1       202.00;      102.00", "#LABELS", "Q 1", "Q 2", "#PARAMETERS",
                                   "TITLE=" + c.title.str(), "LEGENDS=0", "XTITLE=COST/UNIT"));
}

TEST_F(ChartFiles, GraphFileLinesAreCutTo80) {
    // The second line ends in a bare LF, which must be accepted as a line end too; the copy writes
    // CR LF, the separator lines_of() splits at.
    std::ofstream("G.TMP", std::ios::binary) << std::string(100, 'x') << "\r\nshort\n";
    copy_chart_data();
    EXPECT_THAT(lines_of(read_file("G1.HSD")), ElementsAre(std::string(80, 'x'), shared::left_aligned("short", 80)));
}

// Numbers are 12 wide and each is followed by a comma, the last one included. The header ends with
// a quote that is opened and not closed, and readers of the format get exactly that text.
TEST(Worksheet, OneSeriesThreePeriods) {
    const auto lines = graph_test::lines_of(worksheet_text(chart_of(1, 3)));
    EXPECT_THAT(lines, ElementsAre("\"" + chart_of(1, 3).title.str() + "\"", "\"           Q\",\"COGS        \",\"",
                                   "        1.00,      101.00,", "        2.00,      102.00,",
                                   "        3.00,      103.00,"));
}

TEST(Worksheet, SixSeriesHeaderHasSevenItemsAndOneMoreQuote) {
    const auto lines = graph_test::lines_of(worksheet_text(chart_of(6, 1)));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1],
              "\"           Q\",\"COGS        \",\"ADVERT.     \",\"C&A         \",\"SALES       \",\"TRANSFER COS\","
              "\"PRODUCT. P3 \",\"\"");
}

// Left as they are, the line ends would put #END and GRTYPE=4 on lines of their own, where they
// read as graph parameters. Each CR or LF becomes one blank, so CR LF leaves two and the text is
// 29 characters long, padded with 41 blanks to 70.
TEST(ChartTexts, ALineEndInANameStaysInsideItsTitleLine) {
    ChartData chart = chart_of(1, 2);
    chart.title.assign("SALES IN NORTH\r\n#END\nGRTYPE=4");
    const auto chart_lines = graph_test::lines_of(chart_data_text(chart, ChartLayout{}));
    EXPECT_EQ(chart_lines.back(), "TITLE=SALES IN NORTH  #END GRTYPE=4" + std::string(70 - 29, ' '));
    EXPECT_EQ(std::count(chart_lines.begin(), chart_lines.end(), "#END"), 0);
    const auto worksheet_lines = graph_test::lines_of(worksheet_text(chart));
    // Title, header and two periods: the title has not spilled into further lines.
    EXPECT_EQ(worksheet_lines.size(), 4u);
    EXPECT_TRUE(worksheet_lines[0].starts_with("\"SALES IN NORTH  #END GRTYPE=4 "));
}

class SaveWorksheet : public InTempFolder {};

// These four commands open every save dialogue, before the first reply is read.
const std::vector<std::string> ask_name = {"SAVE", "OPEN,ASKNAME.AID", "EXIT=RET=V,ESC=A", "INPUT,DESTIN/RC"};

// `head` is taken by value, so appending to it leaves shared lists such as ask_name unchanged for
// the next comparison.
std::vector<std::string> then(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// ESC arrives in place of RET, so no name is read after it; the script holds just that one reply.
TEST_F(SaveWorksheet, EscWritesNothingAndStillClosesAndRestores) {
    Screen s({"ESC"});
    save_worksheet(s.ch, chart_of(1, 3));
    EXPECT_EQ(s.commands(), then(ask_name, {"CLOSE", "RESTORE"}));
    EXPECT_TRUE(fs::is_empty(dir()));
}

TEST_F(SaveWorksheet, NameIsTakenWithoutItsTrailingBlanks) {
    Screen s({"RET", "work.wks                      "});
    save_worksheet(s.ch, chart_of(1, 3));
    // The message names the file as it is on disk.
    EXPECT_EQ(s.commands(), then(ask_name, {"CLOSE", "RESTORE", "MESSAGE,Worksheet saved as WORK.WKS"}));
    // Reading by the upper-case name shows that the typed name was folded as well as trimmed.
    EXPECT_EQ(read_file("WORK.WKS"), worksheet_text(chart_of(1, 3)));
}

TEST_F(SaveWorksheet, EmptyOrUnusableNameIsRefusedWithAMessage) {
    for (const char* typed : {"", "     ", "../outside.wks", "sub/dir.wks"}) {
        Screen s({"RET", typed});
        save_worksheet(s.ch, chart_of(1, 3));
        const auto commands = s.commands();
        // Four commands to ask, two to put the screen back and one message.
        ASSERT_EQ(commands.size(), 7u) << typed;
        // After the chart screen is back, so the name window does not take it along.
        EXPECT_EQ(commands[4], "CLOSE");
        EXPECT_EQ(commands[5], "RESTORE");
        EXPECT_EQ(commands[6].rfind("MESSAGE,", 0), 0u) << typed;
        // True for the empty name and for blanks alone; for the two names with a path only the
        // start of the message is checked.
        if (std::string(typed).find_first_not_of(' ') == std::string::npos) {
            EXPECT_EQ(commands[6], "MESSAGE,No file name given: nothing was saved");
        }
        EXPECT_TRUE(fs::is_empty(dir())) << typed;
    }
}

TEST_F(SaveWorksheet, FileThatCannotBeWrittenIsReported) {
    // A directory of that name makes opening the file fail whatever rights the user has. It also
    // brings no replace question, as the count of seven commands shows.
    fs::create_directory("TAKEN.WKS");
    Screen s({"RET", "TAKEN.WKS"});
    save_worksheet(s.ch, chart_of(1, 3));
    const auto commands = s.commands();
    ASSERT_EQ(commands.size(), 7u);
    EXPECT_EQ(commands[6].rfind("MESSAGE,Worksheet not saved: TAKEN.WKS", 0), 0u) << commands[6];
    EXPECT_TRUE(fs::is_directory("TAKEN.WKS"));
}

class DrawChart : public InTempFolder {
protected:
    void install_graph_program(const std::string& body) { install_graph_program_here(body); }
};

TEST_F(DrawChart, StartsTheGraphProgramWithTheTwoArgumentsAndDeletesTheGraphFile) {
    // printf puts a bar after each argument, so args.txt shows their number and bounds. `read`
    // succeeds only if a line arrives on standard input, so stdin.txt appears just when the child
    // could take input meant for the screen channel.
    install_graph_program("cp G1.HSD seen.hsd; printf '%s|' \"$@\" > args.txt; read x && echo got-stdin > stdin.txt; exit 0");
    write_chart_data(chart_of(1, 2), {});
    Screen s;
    int code = 6;
    draw_chart(s.ch, code);
    // draw_chart() changes its argument: the chart code goes in and the graph type comes back,
    // here 6 to 4.
    EXPECT_EQ(code, 4);
    EXPECT_EQ(s.commands(), std::vector<std::string>{"USE,CLSBORD.AID"});
    EXPECT_EQ(read_file("args.txt"), "G1.HSG|,L=TRAVONAL.LBR|");
    const auto seen = lines_of(read_file("seen.hsd"));
    // Ten lines from G.TMP for one series of two periods, then the 11 parameters, of which the
    // ninth and tenth are type and style.
    ASSERT_EQ(seen.size(), 10u + 11u);
    EXPECT_EQ(seen[10 + 8], "GRTYPE=4");
    EXPECT_EQ(seen[10 + 9], "GRSTYLE=2");
    EXPECT_FALSE(fs::exists("G1.HSD"));
    EXPECT_FALSE(fs::exists("stdin.txt"));  // the child's standard input is empty
    EXPECT_TRUE(s.transport.output().find("got") == std::string::npos);
}

TEST_F(DrawChart, ClearedScreenReachesTheScreenManagerBeforeTheGraphProgramRuns) {
    install_graph_program("touch ran.txt");
    write_chart_data(chart_of(1, 2), {});
    graph_test::FlushWatcher watcher;
    // The script creates this file, so its absence at a flush proves the graph program had not run
    // by then.
    watcher.marker = "ran.txt";
    channel::Channel ch(watcher);
    int code = 3;
    draw_chart(ch, code);
    // Without this check a program that never ran would also leave marker_seen false, and the
    // order would go unproved.
    ASSERT_TRUE(fs::exists("ran.txt"));
    ASSERT_FALSE(watcher.flushes.empty());
    EXPECT_FALSE(watcher.flushes.front().marker_seen);
    EXPECT_EQ(watcher.flushes.front().commands, std::vector<std::string>{"USE,CLSBORD.AID"});
}

// The failure comes from the flush that precedes the graph program, so the program is not started
// and the exception has to carry the clean-up.
TEST_F(DrawChart, GraphFileGoesWhenTheScreenManagerIsGone) {
    install_graph_program("touch ran.txt");
    write_chart_data(chart_of(1, 2), {});
    struct Closed : channel::MemoryTransport {
        void flush() override { throw channel::ChannelClosed("closed"); }
    } closed;
    channel::Channel ch(closed);
    int code = 3;
    EXPECT_THROW(draw_chart(ch, code), channel::ChannelClosed);
    EXPECT_FALSE(fs::exists("G1.HSD"));
    EXPECT_FALSE(fs::exists("ran.txt"));
}

TEST_F(DrawChart, MissingOrFailingGraphProgramIsReportedAndTheLoopGoesOn) {
    write_chart_data(chart_of(1, 2), {});
    // PATH is narrowed to the test folder so that a graph program installed on the machine cannot
    // be found. The script still works, since it uses shell built-ins and names /bin/sh in full.
    const test_support::ScopedEnv path("PATH", dir().string());
    // The absent case runs first: once the script is installed it stays in the folder, which is
    // also on PATH.
    for (bool present : {false, true}) {
        // Lives for one pass, so the setting that names a nonexistent file is undone before the
        // next pass installs the script.
        std::optional<test_support::ScopedEnv> missing;
        if (present) install_graph_program("echo noise; exit 3");
        else missing.emplace("SUITE_GRAPH_PROGRAM", (dir() / "NO-SUCH.EXE").string());
        Screen s;
        int code = 1;
        draw_chart(s.ch, code);
        EXPECT_EQ(code, 2);
        EXPECT_EQ(s.commands(),
                  (std::vector<std::string>{"USE,CLSBORD.AID",
                                            present ? "MESSAGE,HSGRUN.EXE failed (exit status 3): no chart was drawn"
                                                    : "MESSAGE,HSGRUN.EXE not found (beside the programs or along "
                                                      "PATH): no chart was drawn"}));
        EXPECT_EQ(s.transport.output().find("noise"), std::string::npos);
        EXPECT_FALSE(fs::exists("G1.HSD"));
        // G.TMP must outlast a failed drawing, because it is written once before the loop and the
        // second pass draws from it again.
        EXPECT_TRUE(fs::exists("G.TMP"));
    }
}

}  // namespace

// A worksheet never lands on a file of the programs; another existing file
// is replaced only after "replace? Y/N" is answered Y.
TEST_F(SaveWorksheet, OwnFilesAreRefusedAndAnotherFileIsReplacedOnlyWhenConfirmed) {
    const std::string old_bytes = "someone's file\r\n";
    // The list mixes cases and adds a suffix after COMPANY.DAT, so neither spelling gets round the
    // refusal. The message repeats the name as typed, and it comes without a replace question.
    for (const char* own : {"COMPANY.DAT", "company.est", "COMPANY.DBK", "DECFOR.OTH", "decfor.txt", "G.TMP", "G1.SVG",
                            "G1.HSD", "PLANNER.LCK", "COMPANY.DAT.mine"}) {
        std::ofstream(own, std::ios::binary) << old_bytes;
        Screen s({"RET", own});
        save_worksheet(s.ch, chart_of(1, 3));
        EXPECT_EQ(s.commands(), then(ask_name, {"CLOSE", "RESTORE",
                                                "MESSAGE," + std::string(own) +
                                                    " is a file of the planner: the worksheet was not saved"}));
        EXPECT_EQ(read_file(own), old_bytes) << own;
        fs::remove(own);
    }
    // The question runs inside the name dialogue, before the CLOSE and RESTORE that end it; its
    // final blank message clears the question from the screen.
    const std::vector<std::string> question = {"MESSAGE,SALES.WKS exists: replace? Y/N", "OPEN,ASKYN.AID",
                                               "INPUT,YESNO,RC", "CLOSE", "MESSAGE, "};
    struct Case {
        std::vector<std::string> answer;
        bool replaced;
    };
    // Y in either case replaces the file. N, a blank and ESC keep it, so a stray key costs
    // nothing.
    for (const Case& c : {Case{{"RET", "Y"}, true}, Case{{"RET", "y"}, true}, Case{{"RET", "N"}, false},
                          Case{{"RET", " "}, false}, Case{{"ESC"}, false}}) {
        SCOPED_TRACE(c.answer.back());
        // Written afresh in each pass, since a confirmed pass leaves the worksheet under this
        // name.
        std::ofstream("SALES.WKS", std::ios::binary) << old_bytes;
        std::vector<std::string> replies{"RET", "SALES.WKS"};
        replies.insert(replies.end(), c.answer.begin(), c.answer.end());
        Screen s(replies);
        save_worksheet(s.ch, chart_of(1, 3));
        EXPECT_EQ(s.commands(),
                  then(then(ask_name, question),
                       {"CLOSE", "RESTORE",
                        c.replaced ? "MESSAGE,Worksheet saved as SALES.WKS"
                                   : "MESSAGE,SALES.WKS was kept as it was: the worksheet was not saved"}));
        EXPECT_EQ(read_file("SALES.WKS"), c.replaced ? worksheet_text(chart_of(1, 3)) : old_bytes);
    }
}

// A graph program that came with the data folder is not run, even with the
// current folder on PATH, unless the setting names it.
TEST_F(DrawChart, AGraphProgramInTheDataFolderRunsOnlyWhenTheSettingNamesIt) {
    // Written directly instead of through install_graph_program(), which would also set
    // SUITE_GRAPH_PROGRAM and spoil the unnamed pass.
    std::ofstream("HSGRUN.EXE") << "#!/bin/sh\ntouch RAN\n";
    fs::permissions("HSGRUN.EXE", fs::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    // The folder is put on PATH both as "." and by its full path. The old PATH is kept behind them
    // because the script needs `touch`.
    test_support::ScopedEnv dot_first("PATH", ".:" + dir().string() + ":" + path);
    // The unnamed pass has to come first: both the setting and the file RAN would carry over into
    // it.
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named by SUITE_GRAPH_PROGRAM" : "not named");
        if (named) ::setenv("SUITE_GRAPH_PROGRAM", (dir() / "HSGRUN.EXE").c_str(), 1);
        write_chart_data(chart_of(1, 2), {});
        Screen s;
        int code = 3;
        draw_chart(s.ch, code);
        EXPECT_EQ(fs::exists("RAN"), named);
    }
}
