// Small helpers for the blank-padded texts of the fixed-width files.
#pragma once

#include <string>
#include <string_view>

namespace shared {

// The text without its leading and trailing blanks ("  A:DECFOR.TXT " -> "A:DECFOR.TXT").
std::string trim_blanks(std::string_view text);

}  // namespace shared
