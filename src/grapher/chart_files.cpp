#include "grapher/chart_files.hpp"

#include <cctype>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "platform/files.hpp"
#include "platform/process.hpp"
#include "shared/fixed_width.hpp"
#include "shared/text.hpp"

namespace grapher {

namespace {

constexpr std::string_view line_end = "\r\n";

// A line of its parts, appended in place (no joined copy of them first).
template <typename... Parts>
void add_line(std::string& text, const Parts&... parts) {
    ((text += parts), ...);
    text += line_end;
}

std::string digit(int i) { return shared::fixed_int(i, 1); }

// The number layout of every chart file: F12.2 without a 0 before the point.
std::string real12(double value) {
    return shared::fixed_real(value, 12, 2, shared::Rounding::nearest, shared::LeadingZero::dropped);
}

// A text of the company file (an area's or a product's name, in a chart
// title) written as one line: a line end inside it would end its line in
// the chart file and let the rest pass for lines of their own (a section,
// a graph type), or split the worksheet's title line.
std::string one_line(std::string_view text) {
    std::string line(text);
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    return line;
}

}  // namespace

std::string chart_data_text(const ChartData& chart, const ChartLayout& layout) {
    std::string text;
    add_line(text, "#LEGENDS");
    for (int i = 1; i <= chart.s; ++i) add_line(text, "#", digit(i), " ", shared::left_aligned(chart.legend(i).view(), 9));
    add_line(text, "#VALUES");
    if (layout.pairs.empty()) {
        for (int i = 1; i <= chart.s; ++i)
            for (int t = 1; t <= chart.n; ++t) add_line(text, "#", digit(i), " ", real12(chart.value(i, t)));
    } else {
        for (int t = 1; t <= chart.n; ++t)
            for (const SeriesPair& pair : layout.pairs)
                add_line(text, "#1 ", real12(chart.value(pair.first, t)), ";", real12(chart.value(pair.second, t)));
    }
    add_line(text, "#LABELS");
    for (int t = 1; t <= chart.n; ++t) add_line(text, "Q", shared::fixed_int(t, 2));
    add_line(text, "#PARAMETERS");
    add_line(text, "TITLE=", one_line(chart.title.view()));
    for (std::string_view parameter : layout.parameters) add_line(text, parameter);
    return text;
}

void write_chart_data(const ChartData& chart, const ChartLayout& layout) {
    try {
        platform::replace_file_atomically(chart_data_file, chart_data_text(chart, layout), platform::Links::refuse);
    } catch (const platform::FileError&) {
        // An older chart's file must not stand in for this one.
        delete_chart_data();
        throw;
    }
}

void delete_chart_data() {
    try {
        platform::delete_file(chart_data_file);
    } catch (const platform::FileError&) {
        // A chart data file left behind is replaced by the next chart.
    }
}

GraphTypeStyle graph_type_style(int code) {
    switch (code) {
        case chart_bar: return {2, 1};
        case chart_stacked_bar: return {2, 2};
        case chart_line: return {3, 1};
        case chart_xy: return {4, 2};
        default: return {3, 1};
    }
}

std::string graph_parameter_lines(GraphTypeStyle graph) {
    std::string text;
    for (std::string_view line : {"XGRID=1", "YGRID=1", "XGRADATION=1", "YGRADATION=1", "MODE=EGA", "COLUMN=2", "LINE=2",
                                  "NBRLINES=17"})
        add_line(text, line);
    add_line(text, "GRTYPE=" + digit(graph.type));
    add_line(text, "GRSTYLE=" + digit(graph.style));
    add_line(text, "#END");
    return text;
}

void copy_chart_data(std::string_view appended) {
    const std::string chart_data = platform::read_whole_file(chart_data_file);
    std::string text;
    // Each line cut or padded to 80 columns where it lands.
    for (std::string_view line : shared::lines_of(chart_data)) {
        const std::string_view kept = line.substr(0, 80);
        text += kept;
        text.append(80 - kept.size(), ' ');
        text += line_end;
    }
    text += appended;
    try {
        platform::replace_file_atomically(graph_data_file, text, platform::Links::refuse);
    } catch (const platform::FileError&) {
        // The graph program is not started; an older graph file must not be
        // left for it to draw next time.
        try {
            platform::delete_file(graph_data_file);
        } catch (const platform::FileError&) {
        }
        throw;
    }
}

void draw_chart(channel::Channel& ch, int& code) {
    const GraphTypeStyle graph = graph_type_style(code);
    code = graph.type;
    try {
        copy_chart_data(graph_parameter_lines(graph));
    } catch (const platform::FileError& e) {
        ch.send("MESSAGE," + std::string(e.what()));
        return;
    }
    // G1.HSD goes when the chart has been shown, also when the screen
    // manager goes away before that.
    struct RemoveGraphData {
        bool done = false;
        void now() {
            if (std::exchange(done, true)) return;
            try {
                platform::delete_file(graph_data_file);
            } catch (const platform::FileError&) {
            }
        }
        ~RemoveGraphData() { now(); }
    } remove_graph_data;
    ch.send("USE,CLSBORD.AID");
    // The screen manager must have the cleared screen before the graph
    // program takes the terminal, not after it has ended.
    ch.flush();
    // Beside our programs or along PATH: never a copy that came with the
    // data folder, unless a setting names it. Whatever the graph program
    // does or fails to do, the chart loop goes on; but a chart that was
    // never drawn is said to be missing.
    const auto program = platform::find_companion_program(std::string(graph_program), "GRAPH_PROGRAM");
    std::optional<int> status;
    if (program) status = platform::run_program_detached(*program, {"G1.HSG", ",L=TRAVONAL.LBR"});
    remove_graph_data.now();
    if (!status)
        ch.send("MESSAGE," + std::string(graph_program) +
                " not found (beside the programs or along PATH): no chart was drawn");
    else if (*status != 0)
        ch.send("MESSAGE," + std::string(graph_program) + " failed (exit status " + std::to_string(*status) +
                "): no chart was drawn");
}

namespace {

// The name the worksheet has on disk, as the participant would type it:
// the drive letter they gave, then the file's real (upper-case) name.
std::string saved_name(const std::string& typed, const std::filesystem::path& file) {
    const std::string drive = typed.size() >= 2 && typed[1] == ':' ? typed.substr(0, 2) : "";
    return drive + file.filename().string();
}

}  // namespace

std::string worksheet_text(const ChartData& chart) {
    std::string text;
    add_line(text, "\"", one_line(chart.title.view()), "\"");
    std::string header = "\"" + shared::right_aligned("Q", 12) + "\",\"";
    for (int i = 1; i <= chart.s; ++i) header += shared::right_aligned(chart.legend(i).view(), 12) + "\",\"";
    if (chart.s + 1 == 7) header += "\"";
    add_line(text, header);
    for (int t = 1; t <= chart.n; ++t) {
        text += real12(t);
        text += ',';
        for (int i = 1; i <= chart.s; ++i) {
            text += real12(chart.value(i, t));
            text += ',';
        }
        text += line_end;
    }
    return text;
}

bool is_own_file_name(std::string_view typed) {
    std::string name(shared::without_trailing_blanks(typed));
    if (name.size() >= 2 && name[1] == ':') name.erase(0, 2);
    const auto first = name.find_first_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (std::string_view own : {"COMPANY.DAT", "COMPANY.EST", "COMPANY.DBK", "G.TMP", "PLANNER.LCK"})
        if (name == own) return true;
    return name.starts_with("DECFOR.") || name.starts_with("G1.") || name.ends_with(".MINE");
}

namespace {

// "replace? Y/N" on the message line; true for Y.
bool replace_confirmed(channel::Channel& ch, const std::string& name) {
    ch.send("MESSAGE," + name + " exists: replace? Y/N");
    ch.send("OPEN,ASKYN.AID");
    ch.send("INPUT,YESNO,RC");
    const channel::Reply reply = ch.read_reply();
    const char answer = reply.text(1)[0];
    const bool yes = reply.key() != channel::Key::escape && (answer == 'Y' || answer == 'y');
    ch.send("CLOSE");
    ch.send("MESSAGE, ");
    return yes;
}

}  // namespace

void save_worksheet(channel::Channel& ch, const ChartData& chart) {
    ch.send("SAVE");
    ch.send("OPEN,ASKNAME.AID");
    ch.send("EXIT=RET=V,ESC=A");
    ch.send("INPUT,DESTIN/RC");
    // Said once the chart screen is back, where it stays: sent earlier, it
    // would go with the name window.
    std::string outcome;
    if (const channel::Reply reply = ch.read_reply(); reply.key() != channel::Key::escape) {
        const std::string typed = reply.text(30);
        const std::string name(shared::without_trailing_blanks(typed));
        const std::optional<std::filesystem::path> file =
            name.find_first_not_of(' ') == std::string::npos ? std::nullopt : platform::resolve_dos_name(name);
        if (name.find_first_not_of(' ') == std::string::npos) {
            outcome = "No file name given: nothing was saved";
        } else if (!file) {
            outcome = name + " is not a usable file name: the worksheet was not saved";
        } else if (is_own_file_name(name)) {
            outcome = name + " is a file of the planner: the worksheet was not saved";
        } else if (platform::file_exists(name) && !replace_confirmed(ch, name)) {
            outcome = saved_name(name, *file) + " was kept as it was: the worksheet was not saved";
        } else {
            try {
                platform::replace_file_atomically(name, worksheet_text(chart));
                outcome = "Worksheet saved as " + saved_name(name, *file);
            } catch (const platform::FileError& e) {
                outcome = "Worksheet not saved: " + std::string(e.what());
            }
        }
    }
    ch.send("CLOSE");
    ch.send("RESTORE");
    if (!outcome.empty()) ch.send("MESSAGE," + outcome);
}

}  // namespace grapher
