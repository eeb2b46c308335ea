/*
 * Sends one menu command and reads back the key and item; a reply without a number leaves item
 * alone.
 */
#include "planner/screens/menu_loop.hpp"

namespace planner {

std::string read_menu_choice(channel::Channel& ch, std::string_view command, int& item) {
    ch.send(std::string(command) + "," + channel::int_field(item) + ",RC");
    const channel::Reply reply = ch.read_reply();
    if (auto chosen = reply.whole()) item = *chosen;
    return reply.key();
}

}  // namespace planner
