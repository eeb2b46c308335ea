// The description line (MES) and the menu commands shared by the menus.
#pragma once

#include <string>
#include <string_view>

#include "channel/channel.hpp"
#include "shared/table.hpp"

namespace planner {

using MenuDescription = suite::FixedText<78>;

inline void show_description(channel::Channel& ch, const MenuDescription& text) {
    ch.send("DISPLAY,MES,=" + text.str());
}

// "ZMENU,<item>,RC" or "MENU,<item>,RC": highlights `item`, reads the key and,
// unless Esc, the item now highlighted (kept unchanged when not a number).
inline std::string read_menu_choice(channel::Channel& ch, std::string_view command, int& item) {
    ch.send(std::string(command) + "," + channel::int_field(item) + ",RC");
    std::string key = ch.read_key();
    if (key == "ESC") return key;
    if (auto chosen = ch.read_int()) item = *chosen;
    return key;
}

}  // namespace planner
