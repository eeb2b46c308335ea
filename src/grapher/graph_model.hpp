// The one model of TRAVONAL: file names, the first company records, the name
// table, the last menu code and the chart data passed between the builders,
// the chart files and the tables. Fixed-size; owned by main for the whole run.
#pragma once

#include "shared/company_records.hpp"
#include "shared/graph_data.hpp"
#include "shared/names.hpp"
#include "shared/table.hpp"

namespace grapher {

using shared::FixedText;
using shared::Table;

inline constexpr int graph_company_records = 34;
using shared::max_periods;
using shared::max_series;
inline constexpr int ratio_count = 19;
inline constexpr int ratio_block_c_values = 27;

// Chart type codes of the icon bars and the presentation loops.
enum ChartCode : int {
    chart_bar = 1,
    chart_stacked_bar = 2,
    chart_line = 3,
    chart_table = 4,
    chart_leave = 5,
    chart_xy = 6,
    chart_worksheet = 7,
};

struct GraphFileNames {
    FixedText<16> company{"COMPANY.DAT"};
    FixedText<16> history{"COMPANY.DBK"};
};

struct ChartData {
    FixedText<70> title;
    Table<FixedText<12>, max_series> legend;
    Table<double, max_series, max_periods> value;  // (series i, window period t)
    int s = 0;  // series count
    int n = 0;  // period count
};

// The stored ratios of every window period (from the history file).
struct RatioBlocks {
    Table<double, max_periods, ratio_count> block_i;
    Table<double, max_periods, ratio_block_c_values> block_c;
};

struct RatioTicks {
    Table<bool, ratio_count> company;
    Table<bool, ratio_count> industry;
    Table<bool, 4> market;   // 1 world, 2..4 areas 1..3
    Table<bool, 2> product;  // X, Y
};

struct GraphModel {
    GraphFileNames files;
    Table<shared::CompanyRecord, graph_company_records> company;
    shared::NameTable names;
    FixedText<4> last_menu_code{"IA"};
    ChartData chart;
    RatioBlocks ratios;
    RatioTicks ticks;
};

}  // namespace grapher
