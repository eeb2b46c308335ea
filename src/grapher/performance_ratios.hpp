// The ratio screen: stored company and industry ratios and market rates of
// the chart window, charted together.
#pragma once

#include "channel/channel.hpp"
#include "grapher/graph_model.hpp"
#include "grapher/history_file.hpp"

namespace grapher {

// Reads both ratio blocks of every window period; throws platform::FileError.
void read_ratio_blocks(const HistoryFile& history, RatioBlocks& blocks);
// Ticked series: company ratios, industry ratios, market-and-product pairs.
int count_ratio_series(const RatioTicks& ticks);
// Numbers the ticked series (at most six) and fills legends and values.
void build_ratio_chart(const RatioTicks& ticks, const RatioBlocks& blocks, int n, ChartData& chart);
// Returns when the user presses Esc on the ratio screen.
void performance_ratios(channel::Channel& ch, GraphModel& model);

}  // namespace grapher
