// The chart data file G.TMP, the graph data file G1.HSD handed to the graph
// program, and the comma-separated worksheet file.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "channel/channel.hpp"
#include "grapher/graph_model.hpp"

namespace grapher {

inline constexpr std::string_view chart_data_file = "G.TMP";
inline constexpr std::string_view graph_data_file = "G1.HSD";
inline constexpr std::string_view graph_program = "HSGRUN.EXE";

// One pair line of an x-y chart per entry and period: the value of series
// `first`, then the value of series `second`.
struct SeriesPair {
    int first;
    int second;
};

// What distinguishes the files of one chart from another's: time charts
// write series lines, x-y charts pair lines; both may add parameter lines
// after the title line.
struct ChartLayout {
    std::span<const SeriesPair> pairs;  // empty for time charts
    std::span<const std::string_view> parameters;
};

std::string chart_data_text(const ChartData& chart, const ChartLayout& layout);
// Creates or replaces G.TMP.
void write_chart_data(const ChartData& chart, const ChartLayout& layout);
void delete_chart_data();

struct GraphTypeStyle {
    int type;
    int style;
};
GraphTypeStyle graph_type_style(int code);
// The eleven lines that follow the chart data in G1.HSD.
std::string graph_parameter_lines(GraphTypeStyle graph);
// G.TMP to G1.HSD, every line blank-padded or cut to 80 characters, then
// `appended` (complete lines) in the same write.
void copy_chart_data(std::string_view appended = {});
// Shows the chart through the graph program; `code` returns the graph type.
// A missing or failing graph program draws nothing and says nothing.
void draw_chart(channel::Channel& ch, int& code);

std::string worksheet_text(const ChartData& chart);
// True for the name of a file the programs keep for themselves (the company
// files, DECFOR.*, G.TMP, G1.*, the folder lock, *.mine), with or without a
// drive letter, in any case: a worksheet never goes there.
bool is_own_file_name(std::string_view typed);
// Asks for a file name and writes the chart data there as a worksheet. One
// of the programs' own files is refused with a message; an existing other
// file is replaced only after "replace? Y/N" is answered Y.
void save_worksheet(channel::Channel& ch, const ChartData& chart);

}  // namespace grapher
