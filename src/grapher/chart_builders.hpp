// The nine chart builders: one sequence, each chart described as data.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "channel/channel.hpp"
#include "grapher/chart_files.hpp"
#include "grapher/graph_model.hpp"
#include "grapher/history_file.hpp"

namespace grapher {

// The history values of one window period for the chosen area and product;
// product 3 sums both products, forming every product of two records per
// product before the sum.
class PeriodValues {
public:
    PeriodValues(const HistoryFile& history, int period, int area, int product)
        : h_(history), period_(period), area_(area), product_(product) {}
    double K(int k) const;
    double KK(int j, int k) const;  // sum over the products of K(j) * K(k)

private:
    const HistoryFile& h_;
    int period_, area_, product_;
};

using SeriesValues = Table<double, max_series>;
using SeriesFormula = void (*)(const PeriodValues& k, SeriesValues& v);

enum class ChartKind { time, xy };

struct ChartSpec {
    std::string_view code;        // menu code, "S1" to "S9"
    std::string_view title_one;   // title text for one product
    std::string_view title_both;  // for both products; empty when only X or Y is offered
    ChartKind kind;
    int series;
    std::array<std::string_view, max_series> legends;
    SeriesFormula formula;
    std::span<const SeriesPair> pairs;              // x-y charts
    std::span<const std::string_view> parameters;   // after the title line
};

// The nine charts in menu order ("S1" is element 0).
std::span<const ChartSpec> chart_specs();

// The title: for one product the title text, the product name and " IN "
// and the area name; for both products the title text and the area name.
FixedText<70> chart_title(const ChartSpec& recipe, const shared::NameTable& names, int area, int product);
// Fills the chart's series from the history file; throws platform::FileError.
void compute_chart(const ChartSpec& recipe, const HistoryFile& history, int area, int product, ChartData& chart);

enum class TableScreen { values, ratios };
// Draw, table or worksheet as the user chooses until the leave icon; then
// G.TMP is deleted.
void presentation_loop(channel::Channel& ch, const ChartData& chart, ChartKind kind, TableScreen screen);

// The whole builder sequence of one chart, from the area question to the
// end of the presentation loop.
void run_chart_builder(channel::Channel& ch, GraphModel& model, const ChartSpec& recipe);

}  // namespace grapher
