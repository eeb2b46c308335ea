// How both programs run their session on the standard command channel and
// end: the exit status and the last line on standard error say how it went.
#pragma once

#include <functional>
#include <string_view>

#include "channel/channel.hpp"

namespace shared {

// Runs `session` on a channel over standard input and output (a file too
// large to write is a write error, not a signal) and returns the exit status:
// 0 when it returns, 4 when another program holds the company folder, 3 when
// the screen manager went away, 2 for a data file that cannot be used, 1 for
// anything else. Every status but 0 and 3 closes the screen first; each but 0
// ends with one line "PROGRAM: ..." on standard error.
int run_on_standard_channel(std::string_view program, const std::function<void(channel::Channel&)>& session);

}  // namespace shared
