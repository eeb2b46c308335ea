/*
 * Parses the text of a graph data file into a GraphFile, line by line. A heading line switches the
 * section, and the section decides which helper reads the lines after it. Malformed lines stop the
 * parse with a message carrying the line number, whereas unreadable numbers are only marked
 * missing and surplus entries are dropped. Once the lines are read, the graph type is checked and
 * missing period labels are made up.
 */
#include "hsgrun/graph_file.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace hsgrun {

namespace {

enum class Section { none, legends, values, labels, parameters, end };

// The result is a view into the same text, so it lasts only as long as that text does.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Numbers as TRAVONAL writes them; asterisks (a value too wide) are missing.
std::optional<double> number(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) return std::nullopt;
    // strtod needs a terminated string, hence the copy. It must use up the whole text, so "12*" is
    // missing rather than 12; infinities and NaN are missing too.
    std::string copy(text);
    char* end = nullptr;
    const double v = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// "#i rest" with i a series number 1..6.
std::optional<int> series_number(std::string_view line) {
    // Comparing a single character works only while max_series is a one-digit number.
    if (line.size() < 2 || line[0] != '#' || line[1] < '1' || line[1] > '0' + max_series) return std::nullopt;
    return line[1] - '0';
}

std::string line_error(int line_number, std::string_view what) {
    return "line " + std::to_string(line_number) + ": " + std::string(what);
}

// Returns a message on error and nothing on success. A semicolon marks an x-y pair with y first:
// "#1 5;20" gives y 5 and x 20. Without one, the line is the next period's value for its series.
std::optional<std::string> value_line(std::string_view line, int line_number, GraphFile& g) {
    const auto i = series_number(line);
    if (!i) return line_error(line_number, "not a value line");
    const std::string_view rest = line.substr(2);
    const auto semicolon = rest.find(';');
    if (semicolon != std::string_view::npos) {
        if (g.pair_count >= max_pairs) return std::nullopt;  // more points than a chart holds: ignored
        const int k = ++g.pair_count;
        const auto y = number(rest.substr(0, semicolon));
        const auto x = number(rest.substr(semicolon + 1));
        // A pair with an unreadable half still takes its number, because the plotting code works
        // out the plant from a pair's position.
        g.pair_ok(k) = y && x;
        g.pair_y(k) = y.value_or(0);
        g.pair_x(k) = x.value_or(0);
        if (*i > g.series) g.series = *i;
        return std::nullopt;
    }
    if (g.value_count(*i) >= max_periods) return std::nullopt;
    const int t = ++g.value_count(*i);
    const auto v = number(rest);
    // A missing value keeps its period as well, so later values of the series do not move forward.
    g.has_value(*i, t) = v.has_value();
    g.value(*i, t) = v.value_or(0);
    if (*i > g.series) g.series = *i;
    return std::nullopt;
}

void parameter_line(std::string_view line, GraphFile& g) {
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return;
    const std::string_view key = trimmed(line.substr(0, equals));
    const std::string_view value = line.substr(equals + 1);
    // Anything but a single digit leaves the current setting alone: GRTYPE=12 does not change the
    // type.
    auto digit = [&](int fallback) {
        const std::string_view v = trimmed(value);
        return v.size() == 1 && v[0] >= '0' && v[0] <= '9' ? v[0] - '0' : fallback;
    };
    if (key == "TITLE") g.title.assign(trimmed(value));
    else if (key == "XTITLE") g.x_title.assign(trimmed(value));
    else if (key == "YTITLE") g.y_title.assign(trimmed(value));
    else if (key == "YSCALETITLE") g.y_scale_title.assign(trimmed(value));
    else if (key == "LEGENDS") g.show_legends = trimmed(value) != "0";
    else if (key == "GRTYPE") g.type = digit(g.type);
    else if (key == "GRSTYLE") g.style = digit(g.style);
}

}  // namespace

// The target is reset first, so settings absent from the file keep their defaults. After an error
// it holds whatever was read up to that line.
std::optional<std::string> parse_graph_file(std::string_view text, GraphFile& g) {
    g = GraphFile{};
    Section section = Section::none;
    int line_number = 0;
    while (!text.empty() && section != Section::end) {
        const auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        ++line_number;
        // TRAVONAL pads every line to 80 columns: its blanks go by pointer.
        const char* end = line.data() + line.size();
        while (end > line.data() && (end[-1] == '\r' || end[-1] == ' ')) --end;
        line = line.substr(0, static_cast<std::size_t>(end - line.data()));
        if (line.empty()) continue;

        // Headings are tested before section content, so a label reading #VALUES would switch
        // sections. Only trailing blanks are gone by now, so an indented heading is not
        // recognised.
        if (line == "#LEGENDS") section = Section::legends;
        else if (line == "#VALUES") section = Section::values;
        else if (line == "#LABELS") section = Section::labels;
        else if (line == "#PARAMETERS") section = Section::parameters;
        else if (line == "#END") section = Section::end;
        else if (section == Section::legends) {
            const auto i = series_number(line);
            if (!i) return line_error(line_number, "not a legend line");
            // The text starts after the mark, the digit and one separator; a shorter line gives an
            // empty legend.
            g.legend(*i).assign(line.size() > 3 ? trimmed(line.substr(3)) : "");
            if (*i > g.series) g.series = *i;
        } else if (section == Section::values) {
            if (auto error = value_line(line, line_number, g)) return error;
        } else if (section == Section::labels) {
            if (g.periods < max_periods) g.label(++g.periods).assign(trimmed(line));
        } else if (section == Section::parameters) {
            parameter_line(line, g);
        } else {
            return line_error(line_number, "outside any section");
        }
    }
    // Checked only after the loop, since GRTYPE may stand on any parameter line.
    if (g.type != graph_bars && g.type != graph_lines && g.type != graph_xy)
        return "unknown graph type " + std::to_string(g.type);
    // Values without labels still get their periods.
    for (int i = 1; i <= g.series; ++i)
        while (g.periods < g.value_count(i)) {
            ++g.periods;
            // Period 3 becomes "Q 3" and period 12 "Q12". With two labels and five values, only
            // periods 3 to 5 are named this way.
            g.label(g.periods).assign("Q" + std::string(g.periods < 10 ? " " : "") + std::to_string(g.periods));
        }
    return std::nullopt;
}

}  // namespace hsgrun
