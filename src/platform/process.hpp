// Starting other programs: without a shell, with the arguments as given.
#pragma once

#include <filesystem>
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

// A program that comes with ours (HSGRUN.EXE): beside our own executable,
// then in the absolute folders of PATH, never in the current folder (the
// data folder, which may come from anyone). The setting SUITE_<setting_name>,
// when set, names the program's file instead, wherever it is. Returns the
// path to start, or nullopt when there is none.
std::optional<std::string> find_companion_program(const std::string& program, const std::string& setting_name);

// `program` in the absolute folders of PATH, in order; relative entries are
// passed over, since the current folder is the data folder.
std::optional<std::string> find_on_absolute_path(const std::string& program);

// A child started on pipes: we write its standard input and read its
// standard output (and, when asked for, its standard error).
struct PipedChild {
    int pid = -1;
    int to_child = -1;     // the child's standard input
    int from_child = -1;   // the child's standard output
    int errors_from_child = -1;  // the child's standard error, or -1 when inherited
};

// Starts `program` (found as run_program_detached finds it) with `args`,
// without a shell, its environment extended by `extra_environment`
// ("NAME=value" entries, replacing variables of the same name). Our ends
// of the pipes are close-on-exec. Returns nullopt when the program is not
// found or cannot be started. A non-empty `folder` is the child's current
// folder (ours stays as it is: threads share it).
std::optional<PipedChild> start_on_pipes(const std::string& program, const std::vector<std::string>& args,
                                         const std::vector<std::string>& extra_environment,
                                         bool capture_stderr = false, const std::string& folder = {});

// Waits for a child; its exit status, or 128 + the signal that ended it.
int wait_for_child(int pid);

// When standard output is a terminal (a person typed the program's name),
// replaces this process by the screen manager running the same program
// with the same arguments, so the user sees screens instead of raw
// commands. The screen manager is looked for beside this program's own
// executable, then along PATH; when it is not found, or standard output
// is not a terminal, this returns and the program goes on as it is.
void relaunch_under_screen_manager_if_terminal(int argc, char** argv);

}  // namespace platform
