// Drawing a graph file with gnuplot: image files, and the terminal view.
#pragma once

#include <string>
#include <string_view>

#include "hsgrun/graph_file.hpp"

namespace hsgrun {

// The SVG and the PNG (cairo when gnuplot has it) beside the graph file,
// <stem>.SVG and <stem>.PNG, in one gnuplot run; each replaces the old
// image only when drawn whole. False when either was not written.
bool render_images(const GraphFile& graph, const std::string& stem);

// The same run drawing the chart as text on the terminal first, then the
// images; then waits for one key read from the terminal itself. Without a
// terminal only the images are drawn.
bool render_with_terminal_view(const GraphFile& graph, const std::string& stem);

// Shows the chart's images in the web screen manager's page and waits until
// the participant has looked at it; does nothing without that manager.
void show_in_browser(const std::string& stem);

// The whole program: arguments as TRAVONAL passes them ("G1.HSG",
// ",L=TRAVONAL.LBR"); returns the exit status. Never touches standard
// input or output.
int run_graph_program(int argc, char** argv);

}  // namespace hsgrun
