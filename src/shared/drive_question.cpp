/*
 * Asks for the drive in one exchange, sending CLOSE before the key is tested so that both outcomes
 * share it.
 */
#include "shared/drive_question.hpp"

namespace shared {

std::optional<char> ask_for_data_drive(channel::Channel& ch) {
    ch.send("OPEN,CFDD.AID");
    ch.send("EXIT,ESC=A");
    ch.send("INPUT,DRIVE,RC");
    const channel::Reply reply = ch.read_reply();
    ch.send("CLOSE");
    if (reply.key() == channel::Key::escape) return std::nullopt;
    return reply.text(1)[0];
}

}  // namespace shared
