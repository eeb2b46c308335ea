// The headless screen manager: decoding a recorded output, and running a
// program against a reply script while printing the transcript.
#pragma once

#include "scrmgr/child_options.hpp"

#include <iosfwd>
#include <string_view>

namespace scrmgr {

// One readable line per command, run of empty lines and stray bytes.
void decode_output(std::string_view bytes, std::ostream& out);

// Runs the program, answers its reads from the script and writes the
// transcript to `out`. Returns the program's exit status (128 + signal
// when a signal ended it), 127 when it could not be started.
int run_script(const Options& options, std::ostream& out);

}  // namespace scrmgr
