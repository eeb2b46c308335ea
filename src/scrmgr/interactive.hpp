// The terminal screen manager: runs a program and draws its screens.
#pragma once

#include "scrmgr/child_options.hpp"

namespace scrmgr {

// Returns the program's exit status (128 + signal when a signal ended it).
int run_interactive(const Options& options);

}  // namespace scrmgr
