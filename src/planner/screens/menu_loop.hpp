// The menus' one loop, the description line (MES) and the menu commands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "channel/channel.hpp"
#include "shared/table.hpp"

namespace planner {

using MenuDescription = shared::FixedText<78>;

inline void show_description(channel::Channel& ch, const MenuDescription& text) {
    ch.send("DISPLAY,MES,=" + text.str());
}

// "ZMENU,<item>,RC" or "MENU,<item>,RC": highlights `item`, reads the key and,
// unless Esc, the item now highlighted (kept unchanged when not a number).
std::string read_menu_choice(channel::Channel& ch, std::string_view command, int& item);

// The menu pattern: with the highlighted `item`, send its hint command and
// "ZMENU,<item>,RC"; read the key and, unless Esc, the new item. Returns the
// item chosen with Return (after sending `clear`, when not empty), or
// nullopt after Esc. `item` keeps the highlighted item.
std::optional<int> run_menu_pattern(channel::Channel& ch, int& item, std::string (*hint_command)(int item),
                                    std::string_view clear);

}  // namespace planner
