/*
 * Turns history figures into the series of nine charts and runs the dialogue that shows them.
 * run_chart_builder asks for area and product, fills the model's chart through the recipe's
 * formula, writes the chart data out and enters presentation_loop, which alternates between
 * showing something and asking for the next icon. The data must be written before that loop,
 * because draw_chart is handed only a code and no values. Product 3 stands for products 1 and 2
 * together throughout.
 */
#include "grapher/chart_builders.hpp"

#include <string>

#include "grapher/selections.hpp"
#include "grapher/value_table.hpp"

namespace grapher {

double PeriodValues::K(int k) const {
    if (product_ == 3) return h_.value(period_, k, 1, area_) + h_.value(period_, k, 2, area_);
    return h_.value(period_, k, product_, area_);
}

// For both products the multiplication is done per product and then summed. With quantities 10 and
// 20 at 2 and 3 each the result is 80; multiplying the two K sums would give 30 * 5 = 150.
double PeriodValues::KK(int j, int k) const {
    if (product_ == 3)
        return h_.value(period_, j, 1, area_) * h_.value(period_, k, 1, area_) +
               h_.value(period_, j, 2, area_) * h_.value(period_, k, 2, area_);
    return h_.value(period_, j, product_, area_) * h_.value(period_, k, product_, area_);
}

namespace {

// A period without a positive denominator is plotted as 0 instead of dividing by zero.
double ratio_or_zero(double numerator, double denominator) { return denominator > 0 ? numerator / denominator : 0.0; }

void sales_vs_marketing(const PeriodValues& k, SeriesValues& v) {
    v(1) = k.KK(3, 11) + k.KK(4, 12);
    v(2) = k.K(9);
    v(3) = k.K(10);
    v(4) = k.K(7) + k.K(8);
}

void marketing_percent(const PeriodValues& k, SeriesValues& v) {
    const double sales = k.K(7) + k.K(8);
    if (sales > 0) {
        v(3) = 100 * (k.KK(3, 11) + k.KK(4, 12)) / sales;
        v(2) = 100 * k.K(9) / sales;
        v(1) = 100 * k.K(10) / sales;
        // The remainder comes last because it reads the other three. Sales of 200 with costs of
        // 100, 20 and 10 give 50, 10 and 5 percent, leaving 35; it turns negative when the costs
        // exceed the sales.
        v(4) = 100 - (v(1) + v(2) + v(3));
    } else {
        v(1) = v(2) = v(3) = v(4) = 0;
    }
}

void intercompany_sales(const PeriodValues& k, SeriesValues& v) {
    v(1) = k.KK(1, 11) + k.KK(2, 12);
    const double shipped = k.K(1) + k.K(2) + k.K(13) + k.K(14);
    // Item 15 is split by share of the shipped total, and intracompany_sales takes the other part.
    // With 30 from items 1 and 2, 10 from items 13 and 14, and 80 in item 15, this chart gets 60
    // and the other 20.
    v(2) = shipped > 0 ? k.K(15) * (k.K(1) + k.K(2)) / shipped : 0.0;
    v(3) = k.K(5) + k.K(6);
}

void intracompany_sales(const PeriodValues& k, SeriesValues& v) {
    v(1) = k.KK(13, 11) + k.KK(14, 12);
    const double shipped = k.K(1) + k.K(2) + k.K(13) + k.K(14);
    v(2) = shipped > 0 ? k.K(15) * (k.K(13) + k.K(14)) / shipped : 0.0;
    v(3) = k.K(16) + k.K(17);
}

void mfg_cost_by_plant(const PeriodValues& k, SeriesValues& v) {
    // Plant m has its units in item 22 + m and its cost in item 25 + m, so plant 1 divides item 26
    // by item 23.
    for (int m = 1; m <= 3; ++m) v(m) = ratio_or_zero(k.K(25 + m), k.K(22 + m));
}

void mfg_cost_vs_cumulative(const PeriodValues& k, SeriesValues& v) {
    // Summing before dividing weighs each plant by its output, which a mean of the three plants'
    // ratios would not.
    const double units = k.K(23) + k.K(24) + k.K(25);
    const double cost = k.K(26) + k.K(27) + k.K(28);
    v(1) = units > 0 ? cost / units : units;
    v(2) = k.K(29);
}

void mfg_cost_vs_plant_output(const PeriodValues& k, SeriesValues& v) {
    for (int m = 1; m <= 3; ++m) {
        // Odd series hold the cost per unit and even ones the units, the numbering plant_pairs
        // relies on: plant 2 fills 3 and 4, pair {4, 3}.
        v(2 * m - 1) = ratio_or_zero(k.K(25 + m), k.K(22 + m));
        v(2 * m) = k.K(22 + m);
    }
}

void intercompany_purchase(const PeriodValues& k, SeriesValues& v) { v(1) = ratio_or_zero(k.K(20), k.K(18)); }

void intracompany_purchase(const PeriodValues& k, SeriesValues& v) { v(1) = ratio_or_zero(k.K(21), k.K(19)); }

// The x-y charts put the units first and the cost per unit second.
constexpr SeriesPair cumulative_pairs[] = {{2, 1}};
constexpr SeriesPair plant_pairs[] = {{2, 1}, {4, 3}, {6, 5}};
constexpr std::string_view cumulative_parameters[] = {"LEGENDS=0", "XTITLE=COST/UNIT", "YTITLE=CUMULATIVE PRODUCTION",
                                                      "YSCALETITLE=(xE+06)"};
constexpr std::string_view plant_parameters[] = {"LEGENDS=0", "XTITLE=COST/UNIT", "YTITLE= PRODUCTION",
                                                 "YSCALETITLE=(xE+06)"};

// The series count, the order of the legends, the numbers the formula assigns and the pairs must
// agree within a row. S2 lists its costs in the reverse order of S1, as its formula does. An empty
// second title marks a chart without a title for both products.
const ChartSpec recipes[] = {
    {"S1", "SALES VS MKTG COST FOR ", "SALES VS MKTG COST IN ", ChartKind::time, 4,
     {"COGS", "ADVERT.", "C&A", "SALES"}, sales_vs_marketing, {}, {}},
    {"S2", "MKTG COST AS % OF SALES FOR ", "MKTG COST AS % OF SALES IN ", ChartKind::time, 4,
     {"C&A", "ADV", "COGS", "MKT EARNS"}, marketing_percent, {}, {}},
    {"S3", "INTER-CO.SALES VS COST FOR ", "INTER-CO.SALES VS COST IN ", ChartKind::time, 3,
     {"COGS", "TRANSFER COS", "SALES"}, intercompany_sales, {}, {}},
    {"S4", "INTRA-CO.SALES VS COST FOR ", "INTRA-CO.SALES VS COST IN ", ChartKind::time, 3,
     {"COGS", "TRANSFER COS", "SALES"}, intracompany_sales, {}, {}},
    {"S5", "MFG COST/UNIT FOR ", "", ChartKind::time, 3, {"PLANT 1", "PLANT 2", "PLANT 3"}, mfg_cost_by_plant, {}, {}},
    {"S6", "MFG COST/UNIT VS CUM. OUTPUT FOR ", "", ChartKind::xy, 2, {"COST/UNIT", "ACC.PROD"},
     mfg_cost_vs_cumulative, cumulative_pairs, cumulative_parameters},
    {"S7", "MFG COST/UNIT VS OUTPUT PER PLANT FOR ", "", ChartKind::xy, 6,
     {"COST/UNIT P1", "PRODUCT. P1", "COST/UNIT P2", "PRODUCT. P2", "COST/UNIT P3", "PRODUCT. P3"},
     mfg_cost_vs_plant_output, plant_pairs, plant_parameters},
    {"S8", "INTER-CO PURCHASE OF ", "", ChartKind::time, 1, {"COST/UNIT"}, intercompany_purchase, {}, {}},
    {"S9", "INTRA-CO PURCHASE OF ", "", ChartKind::time, 1, {"COST/UNIT"}, intracompany_purchase, {}, {}},
};

}  // namespace

std::span<const ChartSpec> chart_specs() { return recipes; }

FixedText<70> chart_title(const ChartSpec& recipe, const shared::NameTable& names, int area, int product) {
    // A recipe with an empty title_both would show the area name alone here.
    if (product == 3) return FixedText<70>(std::string(recipe.title_both) + names.area(area));
    return FixedText<70>(std::string(recipe.title_one) + names.product(product) + " IN " + names.area(area));
}

void compute_chart(const ChartSpec& recipe, const HistoryFile& history, int area, int product, ChartData& chart) {
    const ChartWindow& window = history.window();
    chart.s = recipe.series;
    chart.n = window.n;
    // The chart is reused from one run to the next, so old values and the legends of unused series
    // are cleared.
    chart.value.fill(0.0);
    for (int i = 1; i <= max_series; ++i) chart.legend(i).assign(i <= recipe.series ? recipe.legends[static_cast<std::size_t>(i - 1)] : "");
    for (int p = window.first; p <= window.last; ++p) {
        // Columns count from 1 at the window's first period: with a window starting at 5, period 7
        // goes to column 3.
        const int t = p - window.first + 1;
        SeriesValues v;
        recipe.formula(PeriodValues(history, p, area, product), v);
        // Only the recipe's own series are copied, so its formula has to set each of v(1) to
        // v(series).
        for (int i = 1; i <= recipe.series; ++i) chart.value(i, t) = v(i);
    }
}

void presentation_loop(channel::Channel& ch, const ChartData& chart, ChartKind kind, TableScreen screen) {
    auto show_table = [&] {
        if (screen == TableScreen::ratios)
            show_ratio_table(ch, chart);
        else
            show_value_table(ch, chart);
    };
    // G.TMP goes when the loop ends, also when the screen manager goes away.
    struct RemoveChartData {
        ~RemoveChartData() { delete_chart_data(); }
    } remove_chart_data;
    // The first pass draws the line or x-y chart without asking for an icon.
    int code = kind == ChartKind::time ? chart_line : chart_xy;
    while (code != chart_leave) {
        if (code == chart_table) {
            show_table();
        } else if (code == chart_worksheet) {
            save_worksheet(ch, chart);
        } else if (kind == ChartKind::xy) {
            // A separate variable keeps the chosen icon in code whatever draw_chart does with its
            // argument.
            int graph = chart_xy;
            draw_chart(ch, graph);
        } else if (code >= chart_bar && code <= chart_line) {
            draw_chart(ch, code);
        }
        if (kind == ChartKind::time)
            choose_chart_icon(ch, code);
        else
            choose_xy_chart_icon(ch, code);
    }
}

void run_chart_builder(channel::Channel& ch, GraphModel& model, const ChartSpec& recipe) {
    ch.send("USE,CLSSELE.AID");
    const int area = select_area(ch, model.names);
    if (area == 0) return;
    // The start value depends on whether the recipe has a title for both products; 0 after the
    // call ends the run.
    int product = recipe.title_both.empty() ? 1 : 0;
    select_product(ch, model.names, product);
    if (product == 0) return;

    ChartData& chart = model.chart;
    chart.title = chart_title(recipe, model.names, area, product);
    // File errors from opening the history or computing the chart end the run with a message.
    // ChannelClosed is not caught here and passes on to the caller.
    try {
        const HistoryFile history = open_history_file(model.files.history.view());
        compute_chart(recipe, history, area, product, chart);
    } catch (const platform::FileError& e) {
        ch.send("MESSAGE," + std::string(e.what()));
        return;
    }
    try {
        write_chart_data(chart, ChartLayout{recipe.pairs, recipe.parameters});
    } catch (const platform::FileError& e) {
        ch.send("MESSAGE," + std::string(e.what()));
        return;
    }
    presentation_loop(ch, chart, recipe.kind, TableScreen::values);
}

}  // namespace grapher
