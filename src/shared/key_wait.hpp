// The "press any key" field (PAKTC) both programs wait on.
#pragma once

#include "channel/channel.hpp"

namespace shared {

// Waits on PAKTC for a key; false when it was Esc. After any other key the
// screen manager also sends the field's one-character text, which is read
// and dropped so the replies stay in step.
bool wait_for_key(channel::Channel& ch);

}  // namespace shared
