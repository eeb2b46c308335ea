// The graph program's reading of a graph data file (G1.HSD), and the gnuplot
// script it makes of what it read.
#include "fuzz_support.hpp"
#include "hsgrun/gnuplot_script.hpp"
#include "hsgrun/graph_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static hsgrun::GraphFile graph;
    graph = hsgrun::GraphFile{};
    if (!hsgrun::parse_graph_file(fuzz_support::as_text(data, size), graph)) {
        (void)hsgrun::gnuplot_script(graph, "set terminal svg", "G1.SVG");
        (void)hsgrun::gnuplot_script(graph, "set terminal pngcairo", "G1.PNG");
    }
    return 0;
}
