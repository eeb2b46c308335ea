// The small dialogs every chart uses: area, product and the icon bars.
#pragma once

#include "channel/channel.hpp"
#include "shared/names.hpp"

namespace grapher {

// 1 to 3, or 0 when cancelled.
int select_area(channel::Channel& ch, const shared::NameTable& names);
// On entry 0 offers X, Y or both (3), anything else X or Y only; on return
// 1, 2, 3 or 0 when cancelled.
void select_product(channel::Channel& ch, const shared::NameTable& names, int& product);
// The next chart type code from the icon bar of time charts / x-y charts.
void choose_chart_icon(channel::Channel& ch, int& code);
void choose_xy_chart_icon(channel::Channel& ch, int& code);

}  // namespace grapher
