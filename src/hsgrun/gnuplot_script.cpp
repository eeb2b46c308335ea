#include "hsgrun/gnuplot_script.hpp"

#include <cstdio>

#include "shared/text.hpp"

namespace hsgrun {

namespace {

std::string number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// A label as a double-quoted data column.
std::string data_label(std::string_view text) {
    std::string r = "\"";
    for (char c : shared::without_trailing_blanks(text))
        if (c != '"' && static_cast<unsigned char>(c) >= 0x20) r += c;
    return r + "\"";
}

std::string legend_title(const GraphFile& g, int i) {
    if (!g.show_legends) return " notitle";
    return " title " + quoted(shared::without_trailing_blanks(g.legend(i).view()));
}

void add(std::string& script, std::string_view line) {
    script += line;
    script += '\n';
}

bool has_data(const GraphFile& g) {
    if (g.type == graph_xy) {
        for (int k = 1; k <= g.pair_count; ++k)
            if (g.pair_ok(k)) return true;
        return false;
    }
    // Values too wide for their field are missing; gnuplot draws nothing
    // at all when every value is.
    for (int i = 1; i <= g.series; ++i)
        for (int t = 1; t <= g.periods; ++t)
            if (g.has_value(i, t)) return true;
    return false;
}

void time_chart_data(std::string& script, const GraphFile& g) {
    add(script, "$chart << EOD");
    for (int t = 1; t <= g.periods; ++t) {
        std::string row = data_label(g.label(t).view());
        for (int i = 1; i <= g.series; ++i) row += " " + (g.has_value(i, t) ? number(g.value(i, t)) : "?");
        add(script, row);
    }
    add(script, "EOD");
}

void xy_chart_data(std::string& script, const GraphFile& g) {
    add(script, "$chart << EOD");
    for (int k = 1; k <= g.pair_count; ++k)
        if (g.pair_ok(k)) add(script, number(g.pair_x(k)) + " " + number(g.pair_y(k)));
    add(script, "EOD");
}

void bar_plot(std::string& script, const GraphFile& g) {
    add(script, "set style data histograms");
    add(script, g.style == 2 ? "set style histogram rowstacked" : "set style histogram clustered gap 1");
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

}  // namespace

std::string quoted(std::string_view text) {
    std::string r = "'";
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) continue;
        if (c == '\'') r += '\'';
        r += c;
    }
    return r + "'";
}

std::string gnuplot_script(const GraphFile& g, std::string_view terminal, std::string_view output) {
    std::string script;
    add(script, terminal);
    add(script, "set termoption noenhanced");
    add(script, "set output " + quoted(output));
    add(script, "set datafile missing '?'");
    add(script, "set title " + quoted(shared::without_trailing_blanks(g.title.view())));
    if (!shared::without_trailing_blanks(g.x_title.view()).empty()) add(script, "set xlabel " + quoted(shared::without_trailing_blanks(g.x_title.view())));
    std::string y_label(shared::without_trailing_blanks(g.y_title.view()));
    if (!shared::without_trailing_blanks(g.y_scale_title.view()).empty())
        y_label += (y_label.empty() ? "" : " ") + std::string(shared::without_trailing_blanks(g.y_scale_title.view()));
    if (!y_label.empty()) add(script, "set ylabel " + quoted(y_label));
    add(script, "set grid");
    // Amounts run to millions: write them out rather than as 1e+06.
    add(script, "set format y '%.10g'");
    if (g.type == graph_xy) add(script, "set format x '%.10g'");
    add(script, g.show_legends ? "set key outside right top" : "set key off");

    if (!has_data(g)) {
        add(script, "set xrange [0:1]");
        add(script, "set yrange [0:1]");
        add(script, "set label 1 'NO DATA' at graph 0.5, graph 0.5 center");
        add(script, "plot NaN notitle");
        return script;
    }
    if (g.type == graph_xy) {
        xy_chart_data(script, g);
        add(script, "plot $chart using 1:2 with linespoints pointtype 7 pointsize 1" + legend_title(g, 1));
    } else {
        time_chart_data(script, g);
        if (g.type == graph_bars)
            bar_plot(script, g);
        else
            line_plot(script, g);
    }
    return script;
}

}  // namespace hsgrun
