// The web screen manager: runs a program like the terminal face does and
// serves its screens to a browser.
#pragma once

#include "scrmgr/child_options.hpp"

namespace scrmgr {

// Prints the address to open on standard output; returns the program's
// exit status (128 + signal when a signal ended it).
int run_web(const Options& options);

}  // namespace scrmgr
