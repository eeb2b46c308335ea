// SIGINT, SIGTERM and SIGHUP for the web face and the class server: the
// handler only writes the signal's number to a pipe, and whoever waits
// reads it there, never in the handler.
#pragma once

namespace scrmgr {

// Installs the handlers (once; SIGPIPE ignored too) and returns the pipe's
// read end, non-blocking; throws when the pipe cannot be made.
int install_stop_signals();
// Waits until a stop signal comes through `fd`; returns its number (0 when
// the pipe cannot be read any more).
int wait_for_stop_signal(int fd);

}  // namespace scrmgr
