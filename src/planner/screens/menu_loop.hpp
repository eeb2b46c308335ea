// The menus' one loop, the description line (MES) and the menu commands.
#pragma once

#include <string>
#include <string_view>

#include "channel/channel.hpp"
#include "shared/table.hpp"

namespace planner {

using MenuDescription = shared::FixedText<78>;

inline std::string description_command(const MenuDescription& text) { return "DISPLAY,MES,=" + text.str(); }

inline void show_description(channel::Channel& ch, const MenuDescription& text) {
    ch.send(description_command(text));
}

// "ZMENU,<item>,RC" or "MENU,<item>,RC": highlights `item`, reads the key and,
// unless Esc, the item now highlighted (kept unchanged when not a number).
std::string read_menu_choice(channel::Channel& ch, std::string_view command, int& item);

// How a menu reads its choice.
struct MenuLoop {
    // "ZMENU" for the menus of a screen's top line, "MENU" for pop-up menus.
    std::string_view command = "ZMENU";
    // Whether a key other than Esc, Return and the highlight moving ends the
    // loop (the caller draws its screen again), instead of going round.
    bool other_keys_end = false;
    // With a count, items 1..count are the choices: a reply outside them
    // leaves the highlight where it was, and Return on it chooses nothing.
    int count = 0;
    // Sent after Return when not empty (to clear the hint line).
    std::string_view clear;
};

// The menus' one loop: with `item` highlighted, send hint(item) (when not
// empty) and the menu command; read the key and, unless Esc, the item now
// highlighted; go round until Esc or Return (or, with other_keys_end, any
// other key but the highlight moving). Returns the key that ended the loop;
// `item` is the highlighted item.
template <class Hint>
std::string run_menu(channel::Channel& ch, const MenuLoop& menu, int& item, Hint&& hint) {
    using channel::Key;
    for (;;) {
        const std::string hint_command = hint(item);
        if (!hint_command.empty()) ch.send(hint_command);
        int reply = item;
        const std::string key = read_menu_choice(ch, menu.command, reply);
        const bool a_choice = menu.count == 0 || (reply >= 1 && reply <= menu.count);
        if (a_choice) item = reply;
        if (key == Key::escape) return key;
        if (key == Key::enter && a_choice) {
            if (!menu.clear.empty()) ch.send(menu.clear);
            return key;
        }
        if (menu.other_keys_end && key != Key::moved && key != Key::enter) return key;
    }
}

// For menus without a hint line.
inline std::string no_hint(int) { return {}; }

}  // namespace planner
