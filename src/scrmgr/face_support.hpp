// What both faces (terminal and web) need around the shared command core:
// finding and loading the screen files, writing to the program, stopping it.
#pragma once

#include "scrmgr/child_options.hpp"
#include "scrmgr/screen_library.hpp"

#include <string>
#include <string_view>

namespace scrmgr {

// --screens, else the installed screen files (PREFIX/share/cashplan/screens).
std::string screens_folder(const Options& options);
// Every .LBR, .MNU and .AID file of `folder`; throws naming what is wrong.
void load_libraries(ScreenLibrary& library, const std::string& folder);
// False when the program stopped reading.
bool write_all(int fd, std::string_view bytes);
// Asks the program to stop; one that does not within two seconds is killed.
// The exit status is left for the caller to collect.
void stop_child(int pid);

}  // namespace scrmgr
