// Starting other programs: without a shell, with the arguments as given.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Runs `program` with `args` and waits for it. The program is taken as named
// (relative to the current folder when it has no slash) and, when no such
// executable file is there and the name has no slash, looked up along PATH.
// The child gets /dev/null as standard input and output, so it can never
// read or write the command channel of its parent; standard error is
// inherited unless `quiet_stderr` is set. Returns the exit status, or
// nullopt when the program was not found, could not be started or ended by
// a signal.
std::optional<int> run_program_detached(const std::string& program, const std::vector<std::string>& args,
                                        bool quiet_stderr = false);

// Where run_program_detached would find `program`, or nullopt.
std::optional<std::string> find_program(const std::string& program);

}  // namespace platform
