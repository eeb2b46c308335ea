// G.TMP to G1.HSD: the chart data file as TRAVONAL copies it for the graph
// program, then the graph program's reading of the copy.
#include "fuzz_support.hpp"
#include "grapher/chart_files.hpp"
#include "hsgrun/gnuplot_script.hpp"
#include "hsgrun/graph_file.hpp"
#include "platform/files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fuzz_support;
    enter_scratch_folder();
    put_file("G.TMP", as_text(data, size));
    const int code = size > 0 ? data[0] % 8 : 3;
    try {
        grapher::copy_chart_data(grapher::graph_parameter_lines(grapher::graph_type_style(code)));
    } catch (const platform::FileError&) {
        return 0;
    }
    static hsgrun::GraphFile graph;
    graph = hsgrun::GraphFile{};
    if (!hsgrun::parse_graph_file(file_bytes("G1.HSD"), graph))
        (void)hsgrun::gnuplot_script(graph, "set terminal svg", "G1.SVG");
    return 0;
}
