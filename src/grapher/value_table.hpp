// The numbers behind a chart on a table screen of the screen manager.
#pragma once

#include "channel/channel.hpp"
#include "grapher/graph_model.hpp"

namespace grapher {

void show_value_table(channel::Channel& ch, const ChartData& chart);  // TABLA.AID
void show_ratio_table(channel::Channel& ch, const ChartData& chart);  // TABLADEC.AID

}  // namespace grapher
