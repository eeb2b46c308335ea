// HSGRUN.EXE: draws the graph data file that TRAVONAL hands over.
#include "hsgrun/render.hpp"

int main(int argc, char** argv) { return hsgrun::run_graph_program(argc, argv); }
