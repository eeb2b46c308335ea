/*
 * Sends a chart's title, legends and values to a table screen, one DISPLAY command per field. The
 * two public functions differ only in the screen file they name.
 */
#include "grapher/value_table.hpp"

#include <string>

namespace grapher {

namespace {

void fill_table_screen(channel::Channel& ch, std::string_view screen, const ChartData& chart) {
    using channel::int_field;
    ch.send("USE," + std::string(screen));
    ch.send("DISPLAY,TABLENAME=" + chart.title.str());
    for (int i = 1; i <= chart.s; ++i) ch.send("DISPLAY,YNAME," + int_field(i) + "=" + chart.legend(i).str());
    // One command text for the whole table, reused: a table sends a
    // command a value.
    std::string command;
    for (int t = 1; t <= chart.n; ++t) {
        command.assign("DISPLAY,Q,").append(int_field(t)).append("=").append(int_field(t));
        ch.send(command);
        for (int i = 1; i <= chart.s; ++i) {
            // Fields are numbered six to a period even when the chart has fewer series: series 3
            // of period 2 is field 6 * 1 + 3 = 9. A seventh series would run into the next
            // period's fields.
            command.assign("DISPLAY,Y,").append(int_field(6 * (t - 1) + i)).append("=");
            command.append(channel::real_field(chart.value(i, t)));
            ch.send(command);
        }
    }
}

}  // namespace

void show_value_table(channel::Channel& ch, const ChartData& chart) { fill_table_screen(ch, "TABLA.AID", chart); }

void show_ratio_table(channel::Channel& ch, const ChartData& chart) { fill_table_screen(ch, "TABLADEC.AID", chart); }

}  // namespace grapher
