// COMPANY.DBK and COMPANY.DAT from outside (the input: the history, the file
// separator, the company data) through whole TRAVONAL runs (each input
// takes one of twelve walks, together they show): every chart
// kind for areas and products, each presentation (bars, stacked bars,
// lines, x-y, the value table, a worksheet), the ratio screen with a ratio
// chart, and the graph file handed to the graph program, read back as the
// graph program reads it and made into its gnuplot script. Checked: what
// the screen showed (printable only, numbers finite or asterisks), the
// graph file (its texts cannot break its lines; the script keeps every
// text inside a string literal) and the worksheets (widths, numbers).
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "channel/channel.hpp"
#include "gnuplot_check.hpp"
#include "grapher/graph_main.hpp"
#include "hsgrun/gnuplot_script.hpp"
#include "hsgrun/graph_file.hpp"
#include "layout_mutator.hpp"
#include "planner_walk.hpp"
#include "platform/files.hpp"
#include "screen_check.hpp"
#include "shared/text.hpp"
#include "session_support.hpp"

namespace {

using namespace fuzz_support;

constexpr const char* worksheets[] = {"SALES.WKS", "COST.WKS", "RATIO.WKS"};

[[noreturn]] void fault(const char* what, std::string_view text) {
    std::fprintf(stderr, "fuzz: %s: %.100s\n", what, std::string(text).c_str());
    std::abort();
}

// By pointer: every line and field of every graph file passes here.
std::string_view trimmed(std::string_view s) {
    const char* begin = s.data();
    const char* end = begin + s.size();
    while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r')) --end;
    return {begin, static_cast<std::size_t>(end - begin)};
}

// A number field as the programs write them: a decimal number (digits,
// a point, an exponent; never "inf" or "nan"), or asterisks when it does
// not fit (or is not a number at all). The largest doubles, rounded to the
// 15 digits shown, are past what a double holds: still finite amounts.
bool shown_number(std::string_view field) {
    field = trimmed(field);
    if (field.empty()) return false;
    if (field.find_first_not_of('*') == std::string_view::npos) return true;
    if (field.find_first_not_of("0123456789+-.Ee") != std::string_view::npos) return false;
    const std::string text(field);
    char* end = nullptr;
    (void)std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

// The graph file's lines as TRAVONAL writes them: its sections once each
// and in order, every parameter a known one and given once, a label a
// period. A text of the company file that ended its line early would add
// lines of its own (a section, a graph type) to the file.
void require_graph_file_lines(const std::vector<std::string_view>& lines, const grapher::ChartData& chart) {
    static constexpr std::string_view sections[] = {"#LEGENDS", "#VALUES", "#LABELS", "#PARAMETERS", "#END"};
    static constexpr std::string_view keys[] = {"TITLE", "LEGENDS", "XTITLE", "YTITLE", "YSCALETITLE", "XGRID", "YGRID",
                                                "XGRADATION", "YGRADATION", "MODE", "COLUMN", "LINE", "NBRLINES",
                                                "GRTYPE", "GRSTYLE"};
    std::size_t section = 0;
    std::vector<std::string_view> keys_seen;
    int labels = 0;
    for (std::string_view line : lines) {
        const std::string_view bare = trimmed(line);
        if (bare.starts_with("#") && !(bare.size() > 1 && bare[1] >= '1' && bare[1] <= '9')) {
            if (section >= std::size(sections) || bare != sections[section]) fault("a section out of its place", line);
            ++section;
        } else if (section == 0 || section == std::size(sections)) {
            fault("a line outside the sections", line);
        } else if (sections[section - 1] == "#LABELS") {
            ++labels;
        } else if (sections[section - 1] == "#PARAMETERS") {
            const std::string_view key = bare.substr(0, bare.find('='));
            if (key.size() == bare.size() || std::find(std::begin(keys), std::end(keys), key) == std::end(keys) ||
                std::find(keys_seen.begin(), keys_seen.end(), key) != keys_seen.end())
                fault("a parameter line TRAVONAL does not write", line);
            keys_seen.push_back(key);
        }
    }
    if (section != std::size(sections)) fault("the graph file's sections are not all there", lines.back());
    if (labels != chart.n) fault("the graph file has not a label a period", "");
}

// The graph file as the graph program gets it, checked against the chart
// TRAVONAL drew it from, and the scripts the graph program makes of it.
void check_graph_file(std::string_view hsd, const grapher::ChartData& chart) {
    const std::vector<std::string_view> lines = shared::lines_of(hsd);
    require_graph_file_lines(lines, chart);
    bool values = false;
    for (std::string_view line : lines) {
        const std::string_view bare = trimmed(line);
        if (bare.starts_with("#VALUES")) values = true;
        else if (bare.starts_with("#LABELS")) values = false;
        else if (values) {
            const std::string_view fields = bare.substr(std::min<std::size_t>(3, bare.size()));
            const std::size_t semicolon = fields.find(';');
            if (!shown_number(fields.substr(0, semicolon)) ||
                (semicolon != std::string_view::npos && !shown_number(fields.substr(semicolon + 1))))
                fault("the graph file holds a value that is not a finite number", line);
        }
    }
    static hsgrun::GraphFile graph;
    if (const auto error = hsgrun::parse_graph_file(hsd, graph))
        fault("the graph program refuses TRAVONAL's graph file", *error);
    const std::string_view title = trimmed(chart.title.view());
    if (title.find_first_of("\r\n") == std::string_view::npos && trimmed(graph.title.view()) != title)
        fault("the graph file's title is not the chart's", graph.title.view());
    // The scripts of the other terminals differ only in their terminal line.
    require_safe_gnuplot_script(hsgrun::gnuplot_script(graph, "set terminal svg", "G1.SVG"), "set terminal svg");
}

// The screen manager's side of the run; the graph file is looked at while
// it exists, which is when TRAVONAL hands the screen over to the graph
// program (it flushes its commands just before).
class GraphFileWatch : public channel::MemoryTransport {
public:
    GraphFileWatch(const std::vector<std::string>& replies, const grapher::GraphModel& model)
        : MemoryTransport(replies), model_(model) {
        check_reads(false);  // the walk's replies need not fit the screens a hostile file leads to
    }
    void flush() override {
        if (::access("G1.HSD", F_OK) == 0) {
            check_graph_file(file_bytes("G1.HSD"), model_.chart);
            ++graphs_;
        }
    }
    int graphs() const { return graphs_; }

private:
    const grapher::GraphModel& model_;
    int graphs_ = 0;
};

// Every value the table screens show is a number or asterisks.
void require_finite_values_shown(const std::vector<std::string>& commands) {
    for (const std::string& command : commands)
        if (command.starts_with("DISPLAY,Y,") && !shown_number(command.substr(command.find('=') + 1)))
            fault("a value shown is not a finite number", command);
}

// A worksheet: the title in quotes (70 positions), the header, then a line
// of 12-position numbers a period.
void require_worksheet(const char* name) {
    const std::string text = file_bytes(name);
    const std::vector<std::string_view> lines = shared::lines_of(text);
    constexpr std::size_t title_width = 72, header_width = 1 + 15 * (grapher::max_series + 1) + 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].size() > (i == 0 ? title_width : header_width)) fault("a worksheet line is too wide", lines[i]);
        if (i < 2) continue;
        std::string_view rest = lines[i];
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            if (comma != 12 || !shown_number(rest.substr(0, comma))) fault("a worksheet number field", lines[i]);
            rest.remove_prefix(comma + 1);
        }
    }
}

// The replies of one walk: a third of the chart kinds (part 0 to 2), or
// the ratio screen (part 3); `turn` picks the areas and products, so that
// the walks of one part take each area and each product in turn.
std::vector<std::string> chart_walk(int part, int turn) {
    std::vector<std::string> r = {"3", "RET", " "};
    auto add = [&](std::initializer_list<const char*> replies) { r.insert(r.end(), replies.begin(), replies.end()); };
    static constexpr const char* areas[] = {"001", "002", "003"};
    static constexpr const char* products[] = {"XXX", "YYY", "XAY"};
    // After the line chart each time chart is drawn: bars and the table,
    // stacked bars, or the table and bars.
    static const std::vector<const char*> time_icons[] = {{"BAR", "TAB"}, {"SBR"}, {"TAB", "BAR"}};
    for (int j = 3 * part; j < 3 * part + 3 && j < 9; ++j) {
        const std::string code = "S" + std::to_string(j + 1);
        const bool both = j < 4, xy = j == 5 || j == 6;
        r.insert(r.end(), {"*M*", code, areas[(j + turn) % 3], products[(j + turn) % (both ? 3 : 2)]});
        if (j == 0 || j == 7) add({"WKS", "RET", worksheets[0]});
        if (j == 5) add({"TAB", "WKS", "RET", worksheets[1], "GRA", "ESC"});
        else if (xy) add({"GRA", "TAB", "ESC"});
        else {
            const std::vector<const char*>& icons = time_icons[(j + turn) % 3];
            r.insert(r.end(), icons.begin(), icons.end());
            r.emplace_back("ESC");
        }
    }
    if (part == 3) {
        // One company ratio, one industry ratio, the world and an area for
        // product X; then the chart's table, a worksheet and bars.
        add({"*M*", "M", "RET"});
        for (int k = 1; k <= grapher::ratio_count; ++k) r.emplace_back(k == 1 + 6 * turn ? "Y" : "N");
        for (int k = 1; k <= grapher::ratio_count; ++k) r.emplace_back(k == 3 + 5 * turn ? "Y" : "N");
        for (int m = 1; m <= 4; ++m) r.emplace_back(m == 1 || m == 2 + turn ? "Y" : "N");
        add({"Y", "N", "TAB", "WKS", "RET", worksheets[2], "BAR", "ESC", "ESC"});
    }
    add({"*M*", "Q"});
    return r;
}

// One of the twelve walks; each input takes one, so that a run stays short.
const std::vector<std::string>& walk(std::size_t which) {
    static const std::vector<std::vector<std::string>> walks = [] {
        std::vector<std::vector<std::string>> w;
        for (int part = 0; part < 4; ++part)
            for (int turn = 0; turn < 3; ++turn) w.push_back(chart_walk(part, turn));
        return w;
    }();
    return walks[which % walks.size()];
}

// Which walk: from the bytes of the input, so that a mutation that keeps
// the size still changes the areas and products now and then.
std::size_t walk_of(std::string_view input) {
    std::size_t h = input.size();
    for (std::size_t i = 0; i < input.size(); i += 61) h = h * 31 + static_cast<unsigned char>(input[i]);
    return h;
}

// Only one of the joined files changes at a time, keeping its layout.
[[maybe_unused]] std::size_t mutate_one_file(std::uint8_t* data, std::size_t size, std::size_t max_size, unsigned seed) {
    return mutate_one_part(data, size, max_size, seed, mutate_binary_records);
}

}  // namespace

SUITE_LAYOUT_MUTATOR(mutate_one_file)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The graph program is never run: the harness reads its input itself.
    static const bool no_graph_program = ::setenv("SUITE_GRAPH_PROGRAM", "/dev/null/HSGRUN.EXE", 1) == 0;
    (void)no_graph_program;
    const std::vector<std::string> parts = input_parts(as_text(data, size), 2);
    fresh_sample_company({});
    for (const char* name : worksheets) remove_file(name);
    put_file("COMPANY.DBK", parts[0]);
    put_file("COMPANY.DAT", parts[1]);

    static grapher::GraphModel model;
    model = grapher::GraphModel{};
    GraphFileWatch transport(walk(walk_of(as_text(data, size))), model);
    channel::Channel ch(transport);
    try {
        grapher::graph_main(ch, model);
    } catch (const channel::ChannelClosed&) {
    } catch (const platform::FileError&) {
    }
    const std::vector<std::string> commands = transport.commands();
    require_printable_screens(commands);
    require_finite_values_shown(commands);
    for (const char* name : worksheets) require_worksheet(name);
    return 0;
}
