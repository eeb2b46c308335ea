#include "hsgrun/gnuplot_script.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/cp437.hpp"
#include <optional>
#include <string>

#include "shared/text.hpp"

namespace hsgrun {

namespace {

std::string number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// A label as a double-quoted data column: no quote or control byte that
// would end it, and its code-page-437 bytes as UTF-8 glyphs, as every text.
std::string data_label(std::string_view text) {
    std::string kept;
    for (char c : shared::without_trailing_blanks(text))
        if (c != '"' && static_cast<unsigned char>(c) >= 0x20) kept += c;
    return "\"" + platform::cp437_to_utf8(kept) + "\"";
}

std::string legend_title(const GraphFile& g, int i) {
    if (!g.show_legends) return " notitle";
    return " title " + quoted(shared::without_trailing_blanks(g.legend(i).view()));
}

void add(std::string& script, std::string_view line) {
    script += line;
    script += '\n';
}

// The power of ten a scale title such as "(xE+06)" stands for.
std::optional<int> scale_exponent(std::string_view title) {
    std::string t(shared::without_trailing_blanks(title));
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    if (t.size() < 6 || t.substr(0, 3) != "(xE" || t.back() != ')') return std::nullopt;
    std::string digits = t.substr(3, t.size() - 4);
    int sign = 1;
    if (digits.front() == '+' || digits.front() == '-') {
        sign = digits.front() == '-' ? -1 : 1;
        digits.erase(digits.begin());
    }
    if (digits.empty() || digits.size() > 2) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    return sign * std::stoi(digits);
}

// An x-y chart holds one series per plant when its legends come in
// cost-and-output pairs for several plants; the pairs of a period follow
// each other in plant order.
int xy_series_count(const GraphFile& g) { return std::max(1, g.series / 2); }

int xy_series_of_pair(const GraphFile& g, int k) { return (k - 1) % xy_series_count(g) + 1; }

// A point with no output (or, the same thing, no cost per unit) has no
// place on a cost-against-output chart.
bool xy_point_shown(const GraphFile& g, int k) { return g.pair_ok(k) && g.pair_x(k) != 0.0 && g.pair_y(k) != 0.0; }

struct Content {
    bool any = false;      // something to plot
    bool all_zero = false;  // values there, every one 0
    double largest_y = 0;   // largest magnitude on the y axis
};

Content content_of(const GraphFile& g) {
    Content c;
    bool seen = false;
    auto take = [&](double y) {
        seen = true;
        if (y != 0.0) c.any = true;
        c.largest_y = std::max(c.largest_y, std::fabs(y));
    };
    if (g.type == graph_xy) {
        for (int k = 1; k <= g.pair_count; ++k) {
            if (!g.pair_ok(k)) continue;
            seen = true;
            if (xy_point_shown(g, k)) take(g.pair_y(k));
        }
        c.all_zero = seen && !c.any;
        return c;
    }
    // Values too wide for their field are missing; gnuplot draws nothing
    // at all when every value is.
    for (int i = 1; i <= g.series; ++i)
        for (int t = 1; t <= g.periods; ++t)
            if (g.has_value(i, t)) take(g.value(i, t));
    c.all_zero = seen && !c.any;
    return c;
}

// The y values are shown divided by this, and the scale title said only
// then: a title such as "(xE+06)" beside unscaled tick labels would tell
// the reader the amounts are a million times what they are. Amounts that
// stay below the scale keep their own labels and lose the title.
struct YScale {
    double divisor = 1.0;
    std::string title;
};

YScale y_scale(const GraphFile& g, const Content& c) {
    YScale s;
    const std::optional<int> e = scale_exponent(g.y_scale_title.view());
    if (!e || *e == 0) return s;
    const double factor = std::pow(10.0, *e);
    if (c.largest_y < factor) return s;
    s.divisor = factor;
    s.title = std::string(shared::without_trailing_blanks(g.y_scale_title.view()));
    while (!s.title.empty() && s.title.front() == ' ') s.title.erase(s.title.begin());
    return s;
}

void time_chart_data(std::string& script, const GraphFile& g, const YScale& scale) {
    add(script, "$chart << EOD");
    for (int t = 1; t <= g.periods; ++t) {
        std::string row = data_label(g.label(t).view());
        for (int i = 1; i <= g.series; ++i)
            row += " " + (g.has_value(i, t) ? number(g.value(i, t) / scale.divisor) : "?");
        add(script, row);
    }
    add(script, "EOD");
}

// One data block per series, so that no line or style ever runs from one
// plant to another.
void xy_chart_data(std::string& script, const GraphFile& g, const YScale& scale) {
    for (int m = 1; m <= xy_series_count(g); ++m) {
        add(script, "$xy" + std::to_string(m) + " << EOD");
        for (int k = 1; k <= g.pair_count; ++k)
            if (xy_series_of_pair(g, k) == m && xy_point_shown(g, k))
                add(script, number(g.pair_x(k)) + " " + number(g.pair_y(k) / scale.divisor));
        add(script, "EOD");
    }
}

void xy_plot(std::string& script, const GraphFile& g) {
    static constexpr int point_types[] = {7, 5, 9, 13, 11, 15};
    const int count = xy_series_count(g);
    std::string plot = "plot";
    for (int m = 1; m <= count; ++m) {
        // A plant that produced nothing in the window has no point to show.
        bool shown = false;
        for (int k = 1; k <= g.pair_count; ++k) shown = shown || (xy_series_of_pair(g, k) == m && xy_point_shown(g, k));
        if (!shown) continue;
        plot += plot == "plot" ? " " : ", ";
        plot += "$xy" + std::to_string(m) + " using 1:2 with points pointtype " +
                std::to_string(point_types[(m - 1) % 6]) + " pointsize 1.3";
        if (count > 1) plot += " title " + quoted("PLANT " + std::to_string(m));
        else plot += legend_title(g, 1);
    }
    add(script, plot);
}

void bar_plot(std::string& script, const GraphFile& g) {
    add(script, "set style data histograms");
    add(script, g.style == 2 ? "set style histogram rowstacked" : "set style histogram clustered gap 1");
    // A stack is read from the top: its legend too, first series at the bottom.
    if (g.style == 2) add(script, "set key invert");
    add(script, "set style fill solid 0.8 border -1");
    add(script, "set boxwidth 0.8");
    std::string plot = "plot";
    for (int i = 1; i <= g.series; ++i) {
        plot += i == 1 ? " " : ", ";
        plot += "$chart using " + std::to_string(i + 1) + (i == 1 ? ":xtic(1)" : "") + legend_title(g, i);
    }
    add(script, plot);
}

void line_plot(std::string& script, const GraphFile& g) {
    std::string plot = "plot";
    for (int i = 1; i <= g.series; ++i) {
        plot += i == 1 ? " " : ", ";
        plot += "$chart using 0:" + std::to_string(i + 1) + (i == 1 ? ":xtic(1)" : "") + " with linespoints" +
                legend_title(g, i);
    }
    add(script, plot);
}

void no_data_plot(std::string& script, const Content& c) {
    add(script, "set key off");
    add(script, "set xrange [0:1]");
    add(script, "set yrange [0:1]");
    add(script, "unset xtics");
    add(script, "unset ytics");
    add(script, "set label 1 'NO DATA' at graph 0.5, graph 0.55 center font ',20'");
    add(script, std::string("set label 2 ") +
                    (c.all_zero ? "'Every value of this chart is 0.'" : "'This chart has no values to show.'") +
                    " at graph 0.5, graph 0.42 center");
    add(script, "plot NaN notitle");
}

}  // namespace

std::string quoted_path(std::string_view path) {
    std::string r = "'";
    for (char c : path) {
        if (c == '\'') r += '\'';
        r += c;
    }
    return r + "'";
}

std::string quoted(std::string_view text) {
    // Texts come from the data files in code page 437: as UTF-8 glyphs every
    // byte is printable (an ESC or a raw 0x9B cannot reach a terminal as a
    // control sequence) and the SVG is valid UTF-8.
    std::string r = "'";
    for (char c : platform::cp437_to_utf8(text)) {
        if (c == '\'') r += '\'';
        r += c;
    }
    return r + "'";
}

std::string gnuplot_script(const GraphFile& g, std::string_view terminal, std::string_view output) {
    const Content content = content_of(g);
    const YScale scale = y_scale(g, content);
    std::string script;
    add(script, "set encoding utf8");
    add(script, terminal);
    add(script, "set termoption noenhanced");
    add(script, "set output " + quoted_path(output));
    add(script, "set datafile missing '?'");
    add(script, "set title " + quoted(shared::without_trailing_blanks(g.title.view())));
    if (!shared::without_trailing_blanks(g.x_title.view()).empty()) add(script, "set xlabel " + quoted(shared::without_trailing_blanks(g.x_title.view())));
    std::string y_label(shared::without_trailing_blanks(g.y_title.view()));
    while (!y_label.empty() && y_label.front() == ' ') y_label.erase(y_label.begin());
    if (!scale.title.empty()) y_label += (y_label.empty() ? "" : " ") + scale.title;
    if (!y_label.empty()) add(script, "set ylabel " + quoted(y_label));
    add(script, "set grid");
    // Amounts run to millions: write them out rather than as 1e+06.
    add(script, "set format y '%.10g'");
    if (g.type == graph_xy) add(script, "set format x '%.10g'");
    const bool key = g.type == graph_xy ? xy_series_count(g) > 1 : g.show_legends;
    add(script, key ? "set key outside right top" : "set key off");

    if (!content.any) {
        no_data_plot(script, content);
        return script;
    }
    if (g.type == graph_xy) {
        xy_chart_data(script, g, scale);
        xy_plot(script, g);
    } else {
        time_chart_data(script, g, scale);
        if (g.type == graph_bars)
            bar_plot(script, g);
        else
            line_plot(script, g);
    }
    return script;
}

}  // namespace hsgrun
