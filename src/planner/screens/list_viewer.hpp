// The result list viewer: pages the list buffer through the LISTA field of
// the current screen, keeps the scroll indicator, and edits values in place
// or picks a line, depending on its mode.
#pragma once

#include <string>

#include "channel/channel.hpp"
#include "planner/screens/list_buffer.hpp"

namespace planner {

enum ListMode : int { list_view_only = 0, list_edit_values = 1, list_pick_line = 2 };

inline constexpr int no_marker_row = 99;

// Draws rows 1..min(rows, item_count) with items first_line.. and, when the
// list is shorter than the page, the closing rule under its last item.
void show_list_page(const ListBuffer& list, channel::Channel& ch, int first_line, int rows,
                    int item_count, int decimals);
void show_list_line(const ListBuffer& list, channel::Channel& ch, int item, int row, int decimals);
void show_list_end(channel::Channel& ch, int row);
// Updates the arrows and the scroll marker; `marker_row` is no_marker_row
// before the first marker is drawn.
void show_list_indicator(channel::Channel& ch, int first_line, int page_rows, int item_count,
                         int& marker_row);

// The key loop; item_count must be at least 1. Returns on Esc, and in pick
// mode on Return: then `picked_item` is the item and `page_rows` its screen
// row; after Esc `picked_item` is 0. In edit mode the typed values are in
// `list.value`.
void run_list_viewer(ListBuffer& list, channel::Channel& ch, int& first_line, int& page_rows,
                     int item_count, int& picked_item, int list_mode, int decimals);

}  // namespace planner
