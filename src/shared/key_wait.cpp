/*
 * Sends one INPUT command and reduces its reply to whether to go on.
 */
#include "shared/key_wait.hpp"

namespace shared {

bool wait_for_key(channel::Channel& ch) {
    ch.send("INPUT,PAKTC,RC");
    return ch.read_reply().key() != channel::Key::escape;
}

}  // namespace shared
