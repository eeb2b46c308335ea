/*
 * Runs the dialog that charts stored ratios and market rates. Each pass reads the history file
 * into the model's ratio blocks, collects the ticks from the screen, counts the series they ask
 * for, and then builds, writes and presents the chart. Ticks, blocks and chart all live in the
 * shared GraphModel, so they are cleared or refilled before use. The count has to come before the
 * build, because the build silently leaves out series beyond the limit.
 */
#include "grapher/performance_ratios.hpp"

#include <string>
#include <string_view>

#include "grapher/chart_builders.hpp"
#include "grapher/chart_files.hpp"

namespace grapher {

using channel::Key;

namespace {

// The offsets 0 to 4 of ratio_place put block C in records 35 to 39, the last ones of a period's
// 39.
constexpr int block_i_first_record = 30;
constexpr int block_c_first_record = 35;
constexpr int first_market_rate = 20;

constexpr std::string_view ratio_labels[ratio_count] = {
    "ROI",     "ROS",     "ROA",     "ROE",     "GPM",     "NPM",     "CUM DIV", "PAID-IN", "PAYOUT ", "INVESTM",
    "FIXASST", "ADVERT ", "R&D INT", "CURR. R", "QUICK R", "INV/NWC", "DEBT/AS", "DEBT/EQ", "LONGD/E"};
// Values 20 to 27 of block C: world, areas 1 to 3, each for X then Y.
constexpr std::string_view market_labels[8] = {"WORLD X ",  "WORLD Y ",  "AREA 1 X ", "AREA 1 Y ",
                                               "AREA 2 X ", "AREA 2 Y ", "AREA 3 X ", "AREA 3 Y "};

struct RatioPlace {
    int record_offset;  // from the block's first record
    int place;          // 1..6
};

// Value k of a ratio block: six to a record, but value 13 has places 2 and 3
// of its record unused after it.
RatioPlace ratio_place(int k) {
    // Value 12 is place 6 of the second record and 13 is place 1 of the third. Values 14 to 16
    // take places 4 to 6 there, and 20 is place 4 of the fourth.
    if (k <= 6) return {0, k};
    if (k <= 12) return {1, k - 6};
    if (k == 13) return {2, 1};
    if (k <= 16) return {2, k - 10};
    if (k <= 22) return {3, k - 16};
    return {4, k - 22};
}

// Value 20 of block C, for example, is found in record 35 + 3 = 38, place 4.
double block_value(const HistoryFile& history, int period, int first_record, int k) {
    const RatioPlace where = ratio_place(k);
    return history.value(period, first_record + where.record_offset, where.place);
}

// Market 1 is the world and 2 to 4 are areas 1 to 3. Market 3 with product 2 gives 20 + 4 + 1 =
// 25, whose label is AREA 2 Y.
int market_value_number(int market, int product) { return first_market_rate + 2 * (market - 1) + (product - 1); }

// Raises chart.s before using it as the index, so the caller must first check that it is below
// max_series. The callback receives window indexes 1 to n, not period numbers.
void add_series(ChartData& chart, std::string_view legend, auto value_of_period, int n) {
    const int i = ++chart.s;
    chart.legend(i).assign(legend);
    for (int t = 1; t <= n; ++t) chart.value(i, t) = value_of_period(t);
}

// The answer is read straight after its request, which keeps replies paired with fields. Anything
// but Y counts as not ticked.
bool read_tick(channel::Channel& ch, std::string_view field, int k) {
    ch.send("SCREEN,RECOVER," + std::string(field) + "," + channel::int_field(k));
    return ch.read_text(1) == "Y";
}

void read_ticks(channel::Channel& ch, RatioTicks& ticks) {
    for (int k = 1; k <= ratio_count; ++k) ticks.company(k) = read_tick(ch, "C", k);
    for (int k = 1; k <= ratio_count; ++k) ticks.industry(k) = read_tick(ch, "I", k);
    for (int m = 1; m <= 4; ++m) ticks.market(m) = read_tick(ch, "M", m);
    for (int p = 1; p <= 2; ++p) ticks.product(p) = read_tick(ch, "P", p);
}

void clear_ticks(RatioTicks& ticks) {
    ticks.company.fill(false);
    ticks.industry.fill(false);
    ticks.market.fill(false);
    ticks.product.fill(false);
}

void warn_too_many_series(channel::Channel& ch) {
    ch.send("OPEN,2MNYRT.AID");
    ch.send("INPUT,ICCPS,RC");
    (void)ch.read_reply();
    // The warning window is closed on Esc too, so that no window stays open.
    ch.send("CLOSE");
}

constexpr std::string_view ratio_parameters[] = {"XTITLE=RATES"};

}  // namespace

// Both blocks are cleared first, so with fewer than twelve periods no values of an earlier read
// remain. Periods are stored by window index: in a window from 19 to 30, period 19 goes to t = 1.
void read_ratio_blocks(const HistoryFile& history, RatioBlocks& blocks) {
    const ChartWindow& window = history.window();
    blocks.block_i.fill(0.0);
    blocks.block_c.fill(0.0);
    for (int p = window.first; p <= window.last; ++p) {
        const int t = p - window.first + 1;
        for (int k = 1; k <= ratio_count; ++k) blocks.block_i(t, k) = block_value(history, p, block_i_first_record, k);
        for (int k = 1; k <= ratio_block_c_values; ++k)
            blocks.block_c(t, k) = block_value(history, p, block_c_first_record, k);
    }
}

// Markets and products multiply: two markets with two products add four series, while a market
// ticked without a product adds none.
int count_ratio_series(const RatioTicks& ticks) {
    int count = 0;
    for (int k = 1; k <= ratio_count; ++k) count += ticks.company(k) + ticks.industry(k);
    int markets = 0, products = 0;
    for (int m = 1; m <= 4; ++m) markets += ticks.market(m);
    for (int p = 1; p <= 2; ++p) products += ticks.product(p);
    return count + markets * products;
}

void build_ratio_chart(const RatioTicks& ticks, const RatioBlocks& blocks, int n, ChartData& chart) {
    chart.title.assign("PERFORMANCE ANALISYS");
    chart.s = 0;
    chart.n = n;
    chart.value.fill(0.0);
    for (auto& legend : chart.legend) legend.assign("");
    for (int k = 1; k <= ratio_count && chart.s < max_series; ++k) {
        const std::string label(ratio_labels[k - 1]);
        if (ticks.company(k)) add_series(chart, "C:" + label, [&](int t) { return blocks.block_c(t, k); }, n);
        // The limit is tested again because the company series just added may have taken the last
        // place.
        if (ticks.industry(k) && chart.s < max_series)
            add_series(chart, "I:" + label, [&](int t) { return blocks.block_i(t, k); }, n);
    }
    for (int m = 1; m <= 4; ++m)
        for (int p = 1; p <= 2; ++p)
            if (ticks.market(m) && ticks.product(p) && chart.s < max_series) {
                const int k = market_value_number(m, p);
                add_series(chart, market_labels[k - first_market_rate], [&](int t) { return blocks.block_c(t, k); }, n);
            }
}

void performance_ratios(channel::Channel& ch, GraphModel& model) {
    for (;;) {
        clear_ticks(model.ticks);
        ch.send("USE,CLS.AID");
        // Declared outside the try block because the history object is gone after it; from then on
        // only n and the copied blocks are used.
        int n = 0;
        try {
            const HistoryFile history = open_history_file(model.files.history.view());
            read_ratio_blocks(history, model.ratios);
            n = history.window().n;
        } catch (const platform::FileError& e) {
            ch.send("MESSAGE," + std::string(e.what()));
            return;
        }

        ch.send("OPTION,VERTICAL,YES");
        ch.send("USE,RATIOS.AID");
        // These key settings and the vertical option serve the ratio screen alone. Both ways out
        // of it send EXIT,RET=V,ESC=A and OPTION,VERTICAL,NO, and a new way out must do the same.
        ch.send("EXIT,RET=N,FK0=V,ESC=A,LEA=P,RIA=N,UPA=U,DNA=D,TAB=N,BAT=P");
        ch.send("SCREEN,INPUT/RC");
        if (ch.read_key() == Key::escape) {
            ch.send("EXIT,RET=V,ESC=A");
            ch.send("OPTION,VERTICAL,NO");
            return;
        }
        read_ticks(ch, model.ticks);
        ch.send("EXIT,RET=V,ESC=A");
        ch.send("OPTION,VERTICAL,NO");

        const int series = count_ratio_series(model.ticks);
        if (series == 0) continue;
        if (series > max_series) {
            warn_too_many_series(ch);
            continue;
        }
        build_ratio_chart(model.ticks, model.ratios, n, model.chart);
        try {
            write_chart_data(model.chart, ChartLayout{{}, ratio_parameters});
        } catch (const platform::FileError& e) {
            ch.send("MESSAGE," + std::string(e.what()));
            continue;
        }
        presentation_loop(ch, model.chart, ChartKind::time, TableScreen::ratios);
    }
}

}  // namespace grapher
