#include "shared/key_wait.hpp"

namespace shared {

bool wait_for_key(channel::Channel& ch) {
    ch.send("INPUT,PAKTC,RC");
    if (ch.read_key() == "ESC") return false;
    (void)ch.read_text(1);
    return true;
}

}  // namespace shared
