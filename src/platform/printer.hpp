// The printer device PRN on Linux.
//
// A report is one print job: its bytes go to the printer in one piece.
// Where they go is an installation setting, SUITE_PRINTER:
//   unset or empty   appended to the file PRN in the current folder
//   "|cmd args ..."  piped to a command, split on blanks and started
//                    without a shell (for example "|lp -o landscape")
//   anything else    appended to the file of that name
// A print command gets SUITE_PRINT_TIME_LIMIT seconds (60 when unset) to
// read its job and end; then it is stopped and the print fails.
// The printer file is never opened through a link unless the link and its
// target belong to the running user.
// A file is only ever appended to, never truncated: when a write fails the
// file is cut back to the size it had, so earlier reports stay intact.
// Every failure is a PrinterError with a message fit for the message line.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct PrinterError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct PrinterTarget {
    enum class Kind { file, command };
    Kind kind = Kind::file;
    std::string file = "PRN";           // Kind::file
    std::vector<std::string> command;   // Kind::command: program and arguments
    int time_limit_seconds = 60;        // Kind::command
};

inline constexpr int default_print_time_limit = 60;
// The time limit a setting value names (unset: the default). Throws
// PrinterError for anything but a whole number of seconds from 1.
int print_time_limit(const std::optional<std::string>& value);

// The target a setting value names (nullopt: the setting is unset).
// Throws PrinterError for a "|" without a command.
PrinterTarget parse_printer_setting(const std::optional<std::string>& value);
// The target of SUITE_PRINTER, with the time limit of SUITE_PRINT_TIME_LIMIT.
PrinterTarget printer_target();

// Sends one job's bytes to the target: appended to the file, or written to
// the standard input of the command, whose end is waited for (its standard
// output goes to /dev/null so it cannot disturb the screen). Throws
// PrinterError when the file cannot be opened or written, or the command
// cannot be started, stops reading or ends with a failure status. When
// SUITE_PRINT_COPY names a file (the web screen manager sets it), a
// printed job is appended there too, for the page's PDF download.
void print_job(const PrinterTarget& target, std::string_view bytes);

}  // namespace platform
