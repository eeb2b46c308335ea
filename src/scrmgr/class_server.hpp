// scrmgr --serve: one server for a whole class. Teams log in (the class
// file holds their password hashes), choose the planner or the charts, and
// get that program running in their own company folder behind a web
// session of their own. Fixed routes; nothing from a request names a file.
#pragma once

#include "scrmgr/child_options.hpp"

namespace scrmgr {

// Runs until SIGINT, SIGTERM or SIGHUP; returns the exit status.
int run_class_server(const Options& options);

}  // namespace scrmgr
