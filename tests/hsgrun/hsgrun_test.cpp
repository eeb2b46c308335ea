/*
 * Checks a program that turns a graph file into SVG and PNG images with the help of gnuplot. The
 * first tests stay in memory: text is parsed into a GraphFile, which is turned into a gnuplot
 * script and searched for the lines that matter. The Render tests start the built program through
 * a shell in a fresh folder and look at its exit status, its output and the files it leaves. They
 * need gnuplot, and some also need setsid or python3.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gmock/gmock.h>

#include "hsgrun/gnuplot_script.hpp"
#include "hsgrun/graph_file.hpp"
#include "test_support/temp_folder.hpp"

using namespace hsgrun;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the CR LF line ends that the parser is meant to see. A file that cannot be
// opened reads as an empty string, so a missing image fails on its content.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string fixture(const std::string& name) { return read_file(fs::path(HSGRUN_FIXTURES) / name); }

GraphFile parsed(const std::string& text) {
    GraphFile g;
    const auto error = parse_graph_file(text, g);
    // The error text is only read when the check fails, which is when there is one.
    EXPECT_FALSE(error.has_value()) << *error;
    return g;
}

TEST(GraphFile, TimeChartSectionsAndParameters) {
    const GraphFile g = parsed(fixture("STACKED.HSD"));
    EXPECT_EQ(g.type, 2);
    EXPECT_EQ(g.style, 2);
    EXPECT_EQ(g.series, 3);
    EXPECT_EQ(g.periods, 3);
    EXPECT_EQ(g.legend(2).str(), "C&A         ");
    EXPECT_EQ(g.value(1, 1), 1234.5);
    EXPECT_EQ(g.value(2, 2), -150.25);
    // A value that cannot be read still takes up its period, so the periods after it do not move.
    EXPECT_FALSE(g.has_value(2, 3));  // asterisks: the value did not fit
    EXPECT_EQ(g.label(3).str(), "Q 3     ");
    EXPECT_EQ(std::string(g.title.view().substr(0, 18)), "SALES VS MKTG COST");
    EXPECT_TRUE(g.show_legends);
}

TEST(GraphFile, XyPairsHoldTheYValueFirst) {
    const GraphFile g = parsed(fixture("XY.HSD"));
    EXPECT_EQ(g.type, 4);
    EXPECT_EQ(g.pair_count, 3);
    // The file gives the y value first, so the pair 5000 and 12.5 means y = 5000 and x = 12.5.
    EXPECT_EQ(g.pair_y(1), 5000);
    EXPECT_EQ(g.pair_x(1), 12.5);
    EXPECT_FALSE(g.show_legends);
    EXPECT_EQ(std::string(g.x_title.view().substr(0, 9)), "COST/UNIT");
    EXPECT_EQ(std::string(g.y_scale_title.view().substr(0, 9)), "(xE+06)  ");
}

TEST(GraphFile, DamagedFilesAreRefusedNamingTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The first three cases have to name the line that is at fault, counting from 1. The last is
    // well-formed text with a chart type that is not known, so its message names the type.
    const Case cases[] = {
        {"garbage\r\n", "line 1"},
        {"#LEGENDS\r\n#9 TOO MANY\r\n", "line 2"},
        {"#VALUES\r\n#1 1.0\r\nnonsense\r\n", "line 3"},
        {"#PARAMETERS\r\nGRTYPE=7\r\n#END\r\n", "graph type 7"},
    };
    for (const Case& c : cases) {
        GraphFile g;
        const auto error = parse_graph_file(c.text, g);
        ASSERT_TRUE(error.has_value()) << c.text;
        EXPECT_THAT(*error, HasSubstr(c.error));
    }
}

TEST(GraphFile, MoreValuesThanAChartHoldsAreIgnored) {
    std::string text = "#VALUES\r\n";
    // Each round adds a plain value and a pair, told apart by the semicolon. Forty rounds go past
    // both limits, and the surplus is dropped without an error.
    for (int i = 0; i < 40; ++i) text += "#1 1.0\r\n#1 2.0;3.0\r\n";
    const GraphFile g = parsed(text);
    EXPECT_EQ(g.value_count(1), max_periods);
    EXPECT_EQ(g.pair_count, max_pairs);
}

TEST(GnuplotScript, EachKindPlotsItsOwnWay) {
    const std::string bars = gnuplot_script(parsed(fixture("BARS.HSD")), "set terminal svg", "out.svg");
    EXPECT_THAT(bars, HasSubstr("set style histogram clustered"));
    // Inside single quotes gnuplot reads two quotes as one, so O'NEIL is written with a doubled
    // quote.
    EXPECT_THAT(bars, HasSubstr("title 'O''NEIL'"));
    EXPECT_THAT(bars, HasSubstr("\"Q 2\" 1300 -150.25 60"));
    // A value that did not fit becomes a question mark, which keeps the third column in its place.
    EXPECT_THAT(bars, HasSubstr("\"Q 3\" 1250 ? 70"));
    EXPECT_THAT(gnuplot_script(parsed(fixture("STACKED.HSD")), "", "o"), HasSubstr("set style histogram rowstacked"));
    EXPECT_THAT(gnuplot_script(parsed(fixture("LINES.HSD")), "", "o"), HasSubstr("with linespoints title 'COGS'"));

    const std::string xy = gnuplot_script(parsed(fixture("XY.HSD")), "", "o");
    // x carries the cost per unit, as XTITLE says; y the production.
    EXPECT_THAT(xy, HasSubstr("\n12.5 5000\n"));
    EXPECT_THAT(xy, HasSubstr("set xlabel 'COST/UNIT'"));
    EXPECT_THAT(xy, HasSubstr("set key off"));
    // Stacked bars grow upwards from the first series, while a key is listed downwards. Turning
    // the key round makes both read in the same order.
    EXPECT_THAT(gnuplot_script(parsed(fixture("STACKED.HSD")), "", "o"), HasSubstr("set key invert"));
    EXPECT_THAT(bars, Not(HasSubstr("set key invert")));
}

// The points of one data block, as "x y" lines.
std::vector<std::string> block(const std::string& script, const std::string& name) {
    std::vector<std::string> rows;
    std::size_t at = script.find(name + " << EOD\n");
    if (at == std::string::npos) return rows;
    // Moves past the line that opens the block, so the first row returned is data.
    at = script.find('\n', at) + 1;
    for (std::size_t end; (end = script.find('\n', at)) != std::string::npos && script.substr(at, end - at) != "EOD";
         at = end + 1)
        rows.push_back(script.substr(at, end - at));
    return rows;
}

TEST(GnuplotScript, XyChartShowsEachPlantAsItsOwnPointsWithoutIdlePlants) {
    const std::string xy = gnuplot_script(parsed(fixture("PLANTS.HSD")), "", "o");
    // Pairs of a period come in plant order; plant 3 produced nothing.
    EXPECT_EQ(block(xy, "$xy1"), (std::vector<std::string>{"9.02 40000", "8.93 41000"}));
    EXPECT_EQ(block(xy, "$xy2"), (std::vector<std::string>{"9.49 26000", "9.53 27000"}));
    EXPECT_TRUE(block(xy, "$xy3").empty());
    EXPECT_THAT(xy, Not(HasSubstr("lines")));  // never a line from one point, or plant, to the next
    EXPECT_THAT(xy, HasSubstr("$xy1 using 1:2 with points pointtype 7 pointsize 1.3 title 'PLANT 1', "
                              "$xy2 using 1:2 with points pointtype 5 pointsize 1.3 title 'PLANT 2'\n"));
    EXPECT_THAT(xy, Not(HasSubstr("PLANT 3")));
    EXPECT_THAT(xy, HasSubstr("set key outside"));  // several plants need their key, LEGENDS=0 or not
}

TEST(GnuplotScript, ScaleTitleOnlyBesideTicksScaledToIt) {
    struct Case {
        const char* name;
        double first_y;
        const char* scale_title;
        const char* label;     // the y label expected
        const char* first_row;  // the first data row expected
    };
    // The scale is used only if the largest y value reaches it. In the first case 1051704 is over
    // a million, so 249301 is divided as well and gives 0.249301. In the second nothing reaches a
    // million, so the values stay whole and the title goes. With xE+03, 2000000 becomes 2000.
    const Case cases[] = {
        {"millions are divided by the scale", 249301, "(xE+06)", "'CUMULATIVE PRODUCTION (xE+06)'", "9.21 0.249301"},
        {"amounts below the scale lose the title", 5000, "(xE+06)", "'CUMULATIVE PRODUCTION'", "12.5 5000"},
        {"a title that names no scale is left out", 2000000, "(HUNDREDS)", "'CUMULATIVE PRODUCTION'", "12.5 2000000"},
        {"thousands", 2000000, "(xE+03)", "'CUMULATIVE PRODUCTION (xE+03)'", "12.5 2000"},
    };
    for (const Case& c : cases) {
        GraphFile g = parsed(fixture("XY.HSD"));
        g.pair_y(1) = c.first_y;
        if (c.first_y == 249301) {
            g.pair_x(1) = 9.21;
            g.pair_y(2) = 1051704;  // the largest reaches a million
        }
        g.y_scale_title.assign(c.scale_title);
        const std::string script = gnuplot_script(g, "", "o");
        EXPECT_THAT(script, HasSubstr("set ylabel " + std::string(c.label) + "\n")) << c.name;
        // at() throws on an empty block, so a missing block fails the test instead of reading past
        // the end.
        EXPECT_EQ(block(script, "$xy1").at(0), c.first_row) << c.name;
    }
}

TEST(GnuplotScript, ChartOfZerosSaysSoInsteadOfAFlatLine) {
    for (const char* name : {"LINES.HSD", "BARS.HSD", "XY.HSD"}) {
        GraphFile g = parsed(fixture(name));
        // Everything up to the limits is set to 0, so no number of the fixture is left to give the
        // chart a height.
        for (int i = 1; i <= max_series; ++i)
            for (int t = 1; t <= max_periods; ++t) g.value(i, t) = 0;
        for (int k = 1; k <= max_pairs; ++k) g.pair_x(k) = g.pair_y(k) = 0;
        const std::string script = gnuplot_script(g, "", "o");
        EXPECT_THAT(script, HasSubstr("'NO DATA'")) << name;
        EXPECT_THAT(script, HasSubstr("'Every value of this chart is 0.'")) << name;
        // Plotting NaN draws no point but still makes gnuplot produce a picture, which the two
        // messages need. No data block is written at all.
        EXPECT_THAT(script, HasSubstr("plot NaN notitle\n")) << name;
        EXPECT_THAT(script, Not(HasSubstr("EOD"))) << name;
    }
}

TEST(GnuplotScript, TextsFromTheFileCannotBecomeCommands) {
    GraphFile g = parsed(fixture("LINES.HSD"));
    // The quote in the title would end gnuplot's string and let the rest run as a command.
    // Doubled, the whole text stays one string.
    g.title.assign("X'; system('touch PWNED'); print '");
    // A double quote inside a label would close its cell too early, and a row reading only EOD
    // would end the data block. The row has to come out with one pair of quotes around EOD.
    g.label(1).assign("\"EOD");
    const std::string script = gnuplot_script(g, "", "o");
    EXPECT_THAT(script, HasSubstr("set title 'X''; system(''touch PWNED''); print '''"));
    EXPECT_THAT(script, HasSubstr("\n\"EOD\" 1234.5"));
    // A period label too: a raw 0x9B would be a terminal's CSI and no UTF-8 in the SVG.
    g.label(2).assign("Q\x9b" "2");
    EXPECT_THAT(gnuplot_script(g, "", "o"), HasSubstr("\n\"Q\xC2\xA2" "2\" "));
    // Control bytes become their code-page-437 glyphs (LF as U+25D9, 0x01 as U+263A).
    EXPECT_EQ(quoted("a\nb\x01'"), "'a\xE2\x97\x99" "b\xE2\x98\xBA'''");
}

// Runs the real program in a fresh folder holding `hsd` as G1.HSD.
class Render : public ::testing::Test {
protected:
    // Returns the program's exit status, or -1 if it did not end normally. An empty text writes no
    // graph file, which is how the missing file is tested.
    int run(const std::string& hsd_text, const std::string& environment = "") {
        if (!hsd_text.empty()) std::ofstream(dir_ / "G1.HSD", std::ios::binary) << hsd_text;
        // The argument names G1.HSG, while the file read is G1.HSD. SUITE_SCREEN is removed first,
        // so a setting on the developer's machine has no effect, and a test can then set it again
        // through environment. Input comes from /dev/null, so the program cannot wait for typing
        // there.
        const std::string command = "cd '" + dir_.string() + "' && env -u SUITE_SCREEN " + environment + " '" +
                                    HSGRUN_PROGRAM + "' G1.HSG ,L=TRAVONAL.LBR < /dev/null > stdout.txt 2> stderr.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Has to be declared before dir_, which refers to the path inside it; members are built in
    // this order.
    test_support::TempFolder folder_{test_support::TempFolder::Enter::no};
    const fs::path& dir_ = folder_.path();
};

TEST_F(Render, EveryChartKindBecomesAnSvgAndAPng) {
    struct Case {
        const char* fixture;
        std::vector<std::string> texts;
    };
    // These are the texts as they stand in the SVG, so the ampersand of C&A is already written as
    // an entity.
    const std::vector<std::string> time_texts = {"SALES VS MKTG COST FOR WIDGET IN NORTHLAND", "COGS", "C&amp;A",
                                                 "O'NEIL", "Q 1", "Q 2", "Q 3"};
    const Case cases[] = {
        {"BARS.HSD", time_texts},
        {"STACKED.HSD", time_texts},
        {"LINES.HSD", time_texts},
        {"XY.HSD", {"MFG COST/UNIT VS CUM. OUTPUT FOR WIDGET IN NORTHLAND", "COST/UNIT", "CUMULATIVE PRODUCTION"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(fixture(c.fixture)), 0) << c.fixture << ": " << read_file(dir_ / "stderr.txt");
        const std::string svg = read_file(dir_ / "G1.SVG");
        for (const std::string& text : c.texts) EXPECT_THAT(svg, HasSubstr("<text>" + text + "</text>")) << c.fixture;
        // A PNG file starts with a byte that is not a letter, followed by PNG. On an empty file
        // substr throws, which fails the test too.
        EXPECT_EQ(read_file(dir_ / "G1.PNG").substr(1, 3), "PNG") << c.fixture;
        EXPECT_EQ(read_file(dir_ / "stdout.txt"), "") << c.fixture;
        EXPECT_TRUE(fs::exists(dir_ / "G1.HSD"));  // TRAVONAL deletes it, not the graph program
    }
}

TEST_F(Render, GnuplotIsNeverTakenFromTheDataFolder) {
    std::ofstream(dir_ / "gnuplot") << "#!/bin/sh\ntouch HIJACKED\n";
    fs::permissions(dir_ / "gnuplot", fs::perms::owner_all);
    // The program runs inside the data folder, so the dot at the front of PATH would find this
    // script first. The run still has to succeed, with the gnuplot found further along.
    ASSERT_EQ(run(fixture("LINES.HSD"), "PATH=.:$PATH"), 0) << read_file(dir_ / "stderr.txt");
    EXPECT_FALSE(fs::exists(dir_ / "HIJACKED"));
    EXPECT_TRUE(fs::exists(dir_ / "G1.SVG"));
}

TEST_F(Render, OneGnuplotRunDrawsEveryImage) {
    const fs::path wrapper = dir_ / "bin";
    fs::create_directory(wrapper);
    // The wrapper notes each start in RUNS and then hands over to the real gnuplot. It first cuts
    // its own folder off the front of PATH; otherwise it would start itself again and again.
    std::ofstream(wrapper / "gnuplot") << "#!/bin/sh\necho run >> '" << (dir_ / "RUNS").string()
                                       << "'\nPATH=${PATH#*:} exec gnuplot \"$@\"\n";
    fs::permissions(wrapper / "gnuplot", fs::perms::owner_all);
    ASSERT_EQ(run(fixture("BARS.HSD"), "PATH=" + wrapper.string() + ":$PATH"), 0) << read_file(dir_ / "stderr.txt");
    // A single line means that one process drew both the SVG and the PNG.
    EXPECT_EQ(read_file(dir_ / "RUNS"), "run\n");
    EXPECT_THAT(read_file(dir_ / "G1.SVG"), HasSubstr("</svg>"));
    EXPECT_EQ(read_file(dir_ / "G1.PNG").substr(1, 3), "PNG");
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_FALSE(entry.path().extension() == ".tmp") << entry.path() << " left behind";
}

TEST_F(Render, XyChartHasNoLegendKey) {
    ASSERT_EQ(run(fixture("XY.HSD")), 0);
    EXPECT_THAT(read_file(dir_ / "G1.SVG"), Not(HasSubstr("<text>ACC.PROD</text>")));
}

TEST_F(Render, PlantChartAndChartOfZerosBecomeImages) {
    const std::string zeros = "#LEGENDS\r\n#1 SALES\r\n#VALUES\r\n#1          .00\r\n#1          .00\r\n#LABELS\r\n"
                              "Q 1\r\nQ 2\r\n#PARAMETERS\r\nTITLE=ZEROS\r\nGRTYPE=3\r\nGRSTYLE=1\r\n#END\r\n";
    struct Case {
        std::string hsd;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {fixture("PLANTS.HSD"), {"PLANT 1", "PLANT 2", "PRODUCTION"}},
        {zeros, {"NO DATA", "Every value of this chart is 0."}},
    };
    for (const Case& c : cases) {
        // Without this, the image of the first case could pass for that of the second.
        fs::remove(dir_ / "G1.PNG");
        ASSERT_EQ(run(c.hsd), 0) << read_file(dir_ / "stderr.txt");
        EXPECT_EQ(read_file(dir_ / "G1.PNG").substr(1, 3), "PNG");
        const std::string svg = read_file(dir_ / "G1.SVG");
        for (const std::string& text : c.texts) EXPECT_THAT(svg, HasSubstr("<text>" + text + "</text>"));
    }
}

TEST_F(Render, ChartWithoutPeriodsOrWithOnlyOverwideValuesStillGivesAnImage) {
    // There is a legend here but no value and no label, so the chart has no periods at all.
    const std::string no_periods = "#LEGENDS\r\n#1 COST/UNIT\r\n#VALUES\r\n#LABELS\r\n";
    // Two periods exist, but neither has a value that can be read, so the chart is as empty as the
    // one without periods.
    const std::string overwide = "#LEGENDS\r\n#1 SALES\r\n#VALUES\r\n#1 ************\r\n#1 ************\r\n"
                                 "#LABELS\r\nQ 1\r\nQ 2\r\n";
    for (const std::string& head : {no_periods, overwide})
        for (const char* type : {"2", "3"}) {
            // Four runs share the folder, two texts with two chart types each, so the old image
            // has to go before the next one.
            fs::remove(dir_ / "G1.SVG");
            ASSERT_EQ(run(head + "#PARAMETERS\r\nTITLE=EMPTY\r\nGRTYPE=" + type + "\r\nGRSTYLE=1\r\n#END\r\n"), 0)
                << head << read_file(dir_ / "stderr.txt");
            EXPECT_THAT(read_file(dir_ / "G1.SVG"), HasSubstr("<text>NO DATA</text>")) << head;
        }
}

TEST_F(Render, MissingOrDamagedGraphFileFailsWithoutImagesOrOutput) {
    // No graph file is written for this run, and the message has to name the one that was looked
    // for.
    EXPECT_NE(run(""), 0);
    EXPECT_THAT(read_file(dir_ / "stderr.txt"), HasSubstr("G1.HSD"));
    EXPECT_NE(run("garbage\r\n"), 0);
    EXPECT_FALSE(fs::exists(dir_ / "G1.SVG"));
    EXPECT_EQ(read_file(dir_ / "stdout.txt"), "");
}

TEST_F(Render, InteractiveWithoutTerminalNeverWaits) {
    // setsid leaves the program without a controlling terminal: it only writes the images.
    ASSERT_EQ(run(fixture("LINES.HSD"), "SUITE_SCREEN=interactive setsid -w"), 0);
    EXPECT_TRUE(fs::exists(dir_ / "G1.SVG"));
}

}  // namespace

namespace {

// TITLE and the first legend of a graph file replaced by hostile text.
std::string with_hostile_texts(std::string hsd, const std::string& text) {
    const auto title = hsd.find("TITLE=");
    // TITLE= is 6 characters long, and the replacement stops before the CR, so the line end and
    // the parameters that follow stay intact.
    hsd.replace(title + 6, hsd.find('\r', title) - title - 6, text);
    const auto legend = hsd.find("#1 ");
    // The first match is the legend, as the legends come before the values. Nine bytes are
    // replaced by nine, which leaves the line's length unchanged.
    hsd.replace(legend + 3, 9, text.substr(0, 9));
    return hsd;
}

// ESC sequences, a raw CSI (0x9B), an OSC in UTF-8 (0xC2 0x9D), markup.
const std::string hostile = std::string("\x1b[2J\x9b" "31m\xc2\x9d]0;x\x07<b>&amp;\"q'", 25);

bool printable_utf8(const std::string& text, std::string& why) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up are negative and would count as control bytes
        // below 0x20.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // gnuplot's own page feed starts a text picture.
        if ((c < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != '\f') || c == 0x7f) {
            why = "control byte " + std::to_string(c) + " at " + std::to_string(i);
            return false;
        }
        // U+0080..U+009F, the C1 controls, in UTF-8; a lone 0x80..0xFF is no UTF-8 at all.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            why = "C1 control at " + std::to_string(i);
            return false;
        }
    }
    return true;
}

}  // namespace

TEST_F(Render, HostileTextsBecomePrintableCharactersInTheImagesAndOnTheTerminal) {
    // The title gets the whole text and the first legend its first nine bytes, so both ways into
    // the picture are covered.
    const std::string hsd = with_hostile_texts(fixture("LINES.HSD"), hostile);
    ASSERT_EQ(run(hsd), 0) << read_file(dir_ / "stderr.txt");
    const std::string svg = read_file(dir_ / "G1.SVG");
    std::string why;
    EXPECT_TRUE(printable_utf8(svg, why)) << "G1.SVG: " << why;
    // The parser ends with an error status on a stray control character or an unescaped bracket,
    // so a result of 0 means that the markup holds together.
    EXPECT_EQ(std::system(("python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' '" +
                           (dir_ / "G1.SVG").string() + "'")
                              .c_str()),
              0)
        << "G1.SVG is not well-formed XML";
    // The glyphs stand for the bytes: ESC as a left arrow, 0x9B as a cent sign.
    EXPECT_THAT(svg, HasSubstr("\xE2\x86\x90[2J\xC2\xA2" "31m"));
    // The title already contains an entity, and its ampersand has to be escaped once more. The
    // picture then shows the text as it was typed.
    EXPECT_THAT(svg, HasSubstr("&lt;b>&amp;amp;"));

    // The terminal chart: gnuplot's text picture of the same script.
    GraphFile g;
    ASSERT_FALSE(parse_graph_file(hsd, g));
    const fs::path script = dir_ / "dumb.gp", picture = dir_ / "dumb.txt";
    // The temporary stream is closed at the end of this statement, so gnuplot finds the whole
    // script when it starts below.
    std::ofstream(script) << gnuplot_script(g, "set terminal dumb size 100,30", picture.string());
    ASSERT_EQ(std::system(("gnuplot '" + script.string() + "' 2>/dev/null").c_str()), 0);
    const std::string shown = read_file(picture);
    // The letters after the control byte remain as ordinary text; what must not reach the terminal
    // is the byte that would turn them into a colour command.
    EXPECT_THAT(shown, HasSubstr("31m"));
    EXPECT_TRUE(printable_utf8(shown, why)) << "terminal chart: " << why;
}

TEST_F(Render, ALinkPlantedWhereTheOldTemporariesWereIsNotWrittenThrough) {
    const fs::path victim = dir_ / "victim";
    std::ofstream(victim) << "victim's own bytes";
    // Opening one of these names for writing would follow the link and overwrite the victim, so
    // its bytes show whether that happened.
    for (const char* planted : {".G1.SVG.tmp", ".G1.PNG.tmp"}) fs::create_symlink(victim, dir_ / planted);
    ASSERT_EQ(run(fixture("LINES.HSD")), 0) << read_file(dir_ / "stderr.txt");
    EXPECT_EQ(read_file(victim), "victim's own bytes");
    // The image still has to be finished, so the links must not stop the program either.
    EXPECT_TRUE(read_file(dir_ / "G1.SVG").find("</svg>") != std::string::npos);
}

// A full disk: gnuplot's writes fail (EFBIG under a file-size limit with
// SIGXFSZ ignored, as ENOSPC would) and gnuplot still ends with status 0.
TEST_F(Render, ImagesThatCannotBeWrittenWholeLeaveTheOldOnesAndFail) {
    std::ofstream(dir_ / "G1.HSD", std::ios::binary) << fixture("LINES.HSD");
    std::ofstream(dir_ / "G1.SVG") << "old svg";
    std::ofstream(dir_ / "G1.PNG") << "old png";
    // The command is spelled out here because trap and ulimit have to be set in the shell that
    // starts the program, which passes them on to gnuplot. The limit of 8 blocks leaves room for
    // small files but not for a whole image.
    const std::string command = "cd '" + dir_.string() + "' && trap '' XFSZ && ulimit -f 8 && env -u SUITE_SCREEN '" +
                                HSGRUN_PROGRAM + "' G1.HSG ,L=TRAVONAL.LBR < /dev/null > stdout.txt 2> stderr.txt";
    const int status = std::system(command.c_str());
    // As gnuplot reports success, the program has to notice the incomplete images by itself and
    // end with 1.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << read_file(dir_ / "stderr.txt");
    EXPECT_EQ(read_file(dir_ / "G1.SVG"), "old svg");
    EXPECT_EQ(read_file(dir_ / "G1.PNG"), "old png");
    EXPECT_THAT(read_file(dir_ / "stderr.txt"), HasSubstr("the old G1.SVG is kept"));
    // The unfinished images have to be removed as well, even though the run failed.
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << e.path() << " left behind";
}
