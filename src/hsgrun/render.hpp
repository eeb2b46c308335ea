// Drawing a graph file with gnuplot: image files, and the terminal view.
#pragma once

#include <string>
#include <string_view>

#include "hsgrun/graph_file.hpp"

namespace hsgrun {

// Runs gnuplot on the chart for `terminal`, writing `image_path` whole or
// not at all. False when gnuplot is missing or fails.
bool render_image(const GraphFile& graph, std::string_view terminal, const std::string& image_path);

// The SVG and the PNG (cairo when gnuplot has it) beside the graph file:
// <stem>.SVG and <stem>.PNG. False when either could not be written.
bool render_images(const GraphFile& graph, const std::string& stem);

// Draws the chart as text on the terminal and waits for one key read from
// the terminal itself; does nothing without a terminal.
void show_on_terminal(const GraphFile& graph);

// Shows the chart's images in the web screen manager's page and waits until
// the participant has looked at it; does nothing without that manager.
void show_in_browser(const std::string& stem);

// The whole program: arguments as TRAVONAL passes them ("G1.HSG",
// ",L=TRAVONAL.LBR"); returns the exit status. Never touches standard
// input or output.
int run_graph_program(int argc, char** argv);

}  // namespace hsgrun
