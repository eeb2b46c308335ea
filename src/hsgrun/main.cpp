// HSGRUN.EXE: draws the graph data file that TRAVONAL hands over.
#include <cstdio>
#include <vector>

#include "hsgrun/render.hpp"
#include "platform/command_line.hpp"

namespace {

// The braces fill the fields by position, so the empty pair after the description has to stay: it
// is the option list, and this program has no options of its own.
const platform::ProgramUsage usage{
    "HSGRUN.EXE",
    "[OPTION]... NAME.HSG [,L=LIBRARY]",
    "Draws the graph data file NAME.HSD of the current folder (TRAVONAL writes\n"
    "G1.HSD and passes G1.HSG) with gnuplot into NAME.SVG and NAME.PNG beside it;\n"
    "under the terminal screen manager it also shows the chart until a key is\n"
    "pressed. The second argument is accepted and not used.",
    {},
    "  SUITE_SCREEN  interactive: show the chart on the terminal (set by scrmgr)\n"
    "  PATH          where gnuplot is looked for (absolute folders only)",
};

}  // namespace

int main(int argc, char** argv) {
    const platform::CommandLineResult command_line =
        platform::read_command_line(argc, argv, usage, stdout, stderr);
    if (!command_line.line) return command_line.exit_status;
    // The program itself sees only the operands, as TRAVONAL passes them.
    std::vector<char*> args{argv[0]};
    // The pointers lead into command_line's strings, so command_line has to outlive the call
    // below.
    for (const std::string& operand : command_line.line->operands) args.push_back(const_cast<char*>(operand.c_str()));
    args.push_back(nullptr);
    // The closing null is not counted: two operands make args four entries long and argc 3.
    // Without operands argc is 1 and run_graph_program falls back to G1.HSG.
    return hsgrun::run_graph_program(static_cast<int>(args.size()) - 1, args.data());
}
