// What the harnesses of the graph program's input check of the gnuplot
// script made of it: a text from a data file must stay inside its string
// literal (no quote, line end or substitution lets it out to act as a
// command), every character must be printable UTF-8 (gnuplot writes the
// texts into the SVG and onto the terminal as they are), the SVG texts are
// plain (enhanced text off, so no markup of gnuplot's own), and every number
// in the data blocks is finite.
#pragma once

#include <string_view>

namespace fuzz_support {

// Aborts with the line and the fault when `script` is not such a script;
// `terminal` is the "set terminal" line it was made for.
void require_safe_gnuplot_script(std::string_view script, std::string_view terminal);

}  // namespace fuzz_support
