#include "planner/screens/menu_loop.hpp"

namespace planner {

std::string read_menu_choice(channel::Channel& ch, std::string_view command, int& item) {
    ch.send(std::string(command) + "," + channel::int_field(item) + ",RC");
    std::string key = ch.read_key();
    if (key == "ESC") return key;
    if (auto chosen = ch.read_int()) item = *chosen;
    return key;
}

std::optional<int> run_menu_pattern(channel::Channel& ch, int& item, std::string (*hint_command)(int),
                                    std::string_view clear) {
    for (;;) {
        ch.send(hint_command(item));
        const std::string key = read_menu_choice(ch, "ZMENU", item);
        if (key == "ESC") return std::nullopt;
        if (key == "RET") {
            if (!clear.empty()) ch.send(clear);
            return item;
        }
    }
}

}  // namespace planner
