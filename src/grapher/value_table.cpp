#include "grapher/value_table.hpp"

#include <string>

namespace grapher {

namespace {

void fill_table_screen(channel::Channel& ch, std::string_view screen, const ChartData& chart) {
    using channel::int_field;
    ch.send("USE," + std::string(screen));
    ch.send("DISPLAY,TABLENAME=" + chart.title.str());
    for (int i = 1; i <= chart.s; ++i) ch.send("DISPLAY,YNAME," + int_field(i) + "=" + chart.legend(i).str());
    for (int t = 1; t <= chart.n; ++t) {
        ch.send("DISPLAY,Q," + int_field(t) + "=" + int_field(t));
        for (int i = 1; i <= chart.s; ++i)
            ch.send("DISPLAY,Y," + int_field(6 * (t - 1) + i) + "=" + channel::real_field(chart.value(i, t)));
    }
}

}  // namespace

void show_value_table(channel::Channel& ch, const ChartData& chart) { fill_table_screen(ch, "TABLA.AID", chart); }

void show_ratio_table(channel::Channel& ch, const ChartData& chart) { fill_table_screen(ch, "TABLADEC.AID", chart); }

}  // namespace grapher
