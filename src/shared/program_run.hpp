// How both programs run their session on the standard command channel and
// end: the exit status and the last line on standard error say how it went.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "channel/channel.hpp"
#include "platform/safe_files.hpp"

namespace shared {

// Runs `session` on a channel over standard input and output (a file too
// large to write is a write error, not a signal) and returns the exit status:
// 0 when it returns, 4 when another program holds the company folder, 3 when
// the screen manager went away, 2 for a data file that cannot be used, 1 for
// anything else. Every status but 0 and 3 closes the screen first; each but 0
// ends with one line "PROGRAM: ..." on standard error.
int run_on_standard_channel(std::string_view program, const std::function<void(channel::Channel&)>& session);

// One program per company folder, from here to the end of the run: takes the
// lock of the folder that holds `company_file` (a DOS name) into `lock` and
// clears the leftovers of interrupted saves there. When another program holds
// it, the message line says so, `stop` closes the screen and FolderBusy goes on.
void lock_company_folder(std::optional<platform::FolderLock>& lock, std::string_view company_file,
                         std::string_view program, channel::Channel& ch, const std::function<void()>& stop);

}  // namespace shared
