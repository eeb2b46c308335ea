// The drive question both programs ask when their company data file is not
// in the current folder.
#pragma once

#include <optional>

#include "channel/channel.hpp"

namespace shared {

// Shows CFDD.AID once and reads the drive letter; nullopt when the
// participant leaves with Esc. The window is closed either way.
std::optional<char> ask_for_data_drive(channel::Channel& ch);

}  // namespace shared
