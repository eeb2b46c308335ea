// The gnuplot script that draws a graph data file on one terminal.
#pragma once

#include <string>
#include <string_view>

#include "hsgrun/graph_file.hpp"

namespace hsgrun {

// `terminal` is the full "set terminal ..." line; `output` the file gnuplot
// writes (every text from the graph file is quoted, so none can act as a
// gnuplot command).
std::string gnuplot_script(const GraphFile& graph, std::string_view terminal, std::string_view output);

// A text of the graph file as a gnuplot single-quoted string: no escapes
// but '' for a quote; its code-page-437 bytes as UTF-8 glyphs, so that
// every character is printable (control bytes too) on the terminal and in
// the images.
std::string quoted(std::string_view text);
// A file name as a gnuplot single-quoted string, bytes as they are.
std::string quoted_path(std::string_view path);

}  // namespace hsgrun
