// What a session harness checks of everything a program showed: its
// commands carried out by the screen manager on the real screen files must
// leave only printable characters on the screen, whatever the data files
// held (a control byte from a file would reach the terminal as a command).
#pragma once

#include <string>
#include <vector>

namespace fuzz_support {

// Aborts when a command leaves a cell that is not a printable character.
void require_printable_screens(const std::vector<std::string>& commands);

// Aborts when a printed line is wider than the printer's 132 positions
// (after its carriage-control character and the report's printer codes).
void require_print_width(const std::string& printout);

}  // namespace fuzz_support
