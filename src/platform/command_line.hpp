// The command-line conventions every program and tool of the suite follows:
// --help prints the usage (every option and setting) and ends with status 0,
// --version prints the version and ends with 0, an unknown option or one
// without its value prints one line naming it and the usage on standard
// error and ends with 2, before anything else happens.
#pragma once

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct OptionInfo {
    std::string_view name;   // "--summary"
    std::string_view value;  // "FILE" when the option takes a value, else empty
    std::string_view help;   // one line
};

struct ProgramUsage {
    std::string_view program;      // as the user types it
    std::string_view synopsis;     // what follows the program's name, e.g. "[OPTION]..."
    std::string_view description;  // a few lines: what it does
    std::vector<OptionInfo> options;  // besides --help and --version
    std::string_view settings;     // the SUITE_* variables it reads, one per line; may be empty
};

struct CommandLine {
    std::vector<std::pair<std::string, std::string>> options;  // in the order given
    std::vector<std::string> operands;

    bool has(std::string_view name) const;
    // The value of the last occurrence of `name`.
    std::optional<std::string> value(std::string_view name) const;
};

// The outcome of reading argv: either a command line to act on, or the
// status to end with at once (after --help, --version or a usage error).
struct CommandLineResult {
    std::optional<CommandLine> line;
    int exit_status = 0;
};

// Arguments after "--", "-" alone and anything not starting with "-" are
// operands; so is everything after the first operand when
// `options_before_operands_only` is set (a program handed its own arguments).
CommandLineResult read_command_line(int argc, const char* const* argv, const ProgramUsage& usage, std::ostream& out,
                                    std::ostream& err, bool options_before_operands_only = false);
// The same printing through C streams: a program that uses no C++ stream
// starts without setting up the C++ stream library (less memory, quicker).
CommandLineResult read_command_line(int argc, const char* const* argv, const ProgramUsage& usage, std::FILE* out,
                                    std::FILE* err, bool options_before_operands_only = false);

std::string usage_text(const ProgramUsage& usage);

// The suite's version, the same for every program and tool.
std::string_view suite_version();

}  // namespace platform
