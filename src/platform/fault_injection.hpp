// Test hook for failing saves: makes the n-th checked step of the file layer
// fail as a full disk would, so tests can interrupt a save at every step.
// The checked steps are those of replace_file_atomically (creating the
// temporary file, each write, keeping the permissions, flush, close, rename)
// and of the printer file (open, each write, close). Off unless a test
// switches it on; the programs never do.
#pragma once

#include <cerrno>

namespace platform::fault_injection {

// Step n (1 = the first checked step after this call) fails with `error`;
// every later step succeeds. n = 0 switches the hook off.
void fail_step(unsigned long n, int error = ENOSPC);
// Step n ends the process at once with status 86, as a crash or a power cut
// would, cleaning nothing up: what is left on disk is what an interruption
// at that step leaves.
void stop_at_step(unsigned long n);
// Checked steps taken since the last fail_step or stop_at_step call.
unsigned long steps_taken();
// Called by the file layer before each checked step: true, with errno set,
// when this step is the one to fail.
bool step_fails();

}  // namespace platform::fault_injection
