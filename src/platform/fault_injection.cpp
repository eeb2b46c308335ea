#include "platform/fault_injection.hpp"

#include <unistd.h>

#include <atomic>

namespace platform::fault_injection {

namespace {
// The only process-wide state of the file layer, and only ever set by tests.
std::atomic<unsigned long> failing_step{0};
std::atomic<unsigned long> steps{0};
std::atomic<int> failing_error{ENOSPC};
std::atomic<bool> stop_instead{false};
}  // namespace

void fail_step(unsigned long n, int error) {
    failing_error = error;
    stop_instead = false;
    steps = 0;
    failing_step = n;
}

void stop_at_step(unsigned long n) {
    fail_step(n);
    stop_instead = true;
}

unsigned long steps_taken() { return steps; }

bool step_fails() {
    const unsigned long n = failing_step;
    if (n == 0) return false;
    if (++steps != n) return false;
    if (stop_instead) ::_exit(86);
    errno = failing_error;
    return true;
}

}  // namespace platform::fault_injection
