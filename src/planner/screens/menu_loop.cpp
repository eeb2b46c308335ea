#include "planner/screens/menu_loop.hpp"

namespace planner {

using channel::Key;

std::string read_menu_choice(channel::Channel& ch, std::string_view command, int& item) {
    ch.send(std::string(command) + "," + channel::int_field(item) + ",RC");
    const channel::Reply reply = ch.read_reply();
    if (auto chosen = reply.whole()) item = *chosen;
    return reply.key();
}

std::optional<int> run_menu_pattern(channel::Channel& ch, int& item, std::string (*hint_command)(int),
                                    std::string_view clear) {
    for (;;) {
        ch.send(hint_command(item));
        const std::string key = read_menu_choice(ch, "ZMENU", item);
        if (key == Key::escape) return std::nullopt;
        if (key == Key::enter) {
            if (!clear.empty()) ch.send(clear);
            return item;
        }
    }
}

}  // namespace planner
