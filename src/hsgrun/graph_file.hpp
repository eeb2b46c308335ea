// The graph data file: legends, values or x-y pairs, period labels and the
// parameter lines (TITLE, LEGENDS, XTITLE, YTITLE, YSCALETITLE, GRTYPE,
// GRSTYLE), as TRAVONAL writes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shared/graph_data.hpp"
#include "shared/table.hpp"

namespace hsgrun {

using shared::FixedText;
using shared::Table;

using shared::max_periods;
using shared::max_series;
inline constexpr int max_pairs = 3 * max_periods;

enum GraphType : int { graph_bars = 2, graph_lines = 3, graph_xy = 4 };

struct GraphFile {
    int type = graph_lines;
    int style = 1;  // with bars: 1 grouped, 2 stacked
    FixedText<80> title;
    FixedText<80> x_title;
    FixedText<80> y_title;
    FixedText<80> y_scale_title;
    bool show_legends = true;

    int series = 0;  // highest series number seen in legends or values
    Table<FixedText<12>, max_series> legend;
    // Time charts: value (i, t); a value that is not a number is missing.
    Table<double, max_series, max_periods> value;
    Table<bool, max_series, max_periods> has_value;
    Table<int, max_series> value_count;
    int periods = 0;
    Table<FixedText<8>, max_periods> label;

    // x-y charts: each pair line holds the y value first, then the x value;
    // TRAVONAL writes the quantity named by YTITLE first.
    int pair_count = 0;
    Table<double, max_pairs> pair_y;
    Table<double, max_pairs> pair_x;
    Table<bool, max_pairs> pair_ok;
};

// Fills `graph` from the text of a graph data file; an error message naming
// the line when the file cannot be used.
std::optional<std::string> parse_graph_file(std::string_view text, GraphFile& graph);

}  // namespace hsgrun
