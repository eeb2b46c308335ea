// The graph program's reading of a graph data file (G1.HSD), and the gnuplot
// script it makes of what it read: whatever the file's texts hold, they stay
// inside the script's string literals as printable characters.
#include "fuzz_support.hpp"
#include "gnuplot_check.hpp"
#include "hsgrun/gnuplot_script.hpp"
#include "hsgrun/graph_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static hsgrun::GraphFile graph;
    graph = hsgrun::GraphFile{};
    if (!hsgrun::parse_graph_file(fuzz_support::as_text(data, size), graph))
        for (const char* terminal : {"set terminal svg", "set terminal pngcairo"})
            fuzz_support::require_safe_gnuplot_script(hsgrun::gnuplot_script(graph, terminal, "G1.SVG"), terminal);
    return 0;
}
