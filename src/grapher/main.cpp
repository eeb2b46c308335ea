// TRAVONAL: charts and value tables of a company's last twelve periods.
#include <cstdio>

#include "channel/channel.hpp"
#include "grapher/graph_main.hpp"
#include "platform/command_line.hpp"
#include "platform/process.hpp"
#include "shared/program_run.hpp"

namespace {

const platform::ProgramUsage usage{
    "TRAVONAL",
    "[OPTION]...",
    "Charts, value tables and worksheets of the last twelve periods of the\n"
    "company whose COMPANY.DAT and COMPANY.DBK are in the current folder (or on\n"
    "a drive asked for at start). At a terminal it runs under the screen manager\n"
    "scrmgr; the charts are drawn by HSGRUN.EXE, found beside TRAVONAL, then along\n"
    "PATH (never in the data folder unless SUITE_GRAPH_PROGRAM names it).",
    {},
    "  SUITE_DRIVE_<L>=DIR  folder that drive letter L: stands for\n"
    "  PATH                 where HSGRUN.EXE is looked for after TRAVONAL's folder\n"
    "  SUITE_GRAPH_PROGRAM  the graph program's file, instead of HSGRUN.EXE\n"
    "  SUITE_SCREEN         set by the terminal screen manager; never set it yourself",
};

}  // namespace

// The arguments are settled first, then the relaunch, and only then the model and the channel. The
// relaunch has to precede any channel output, or raw commands would reach the terminal.
int main(int argc, char** argv) {
    const platform::CommandLineResult command_line =
        platform::read_command_line(argc, argv, usage, stdout, stderr);
    // Without a parsed line there is nothing to run, and the reader's own exit status is passed
    // on.
    if (!command_line.line) return command_line.exit_status;
    // Only options are accepted: the first operand ends the run with status 2, with the usage text
    // on stderr.
    if (!command_line.line->operands.empty()) {
        std::fprintf(stderr, "TRAVONAL: unexpected argument %s\n%s", command_line.line->operands.front().c_str(),
                     platform::usage_text(usage).c_str());
        return 2;
    }
    // Started at a terminal: run under the screen manager instead of
    // printing raw commands.
    platform::relaunch_under_screen_manager_if_terminal(argc, argv);
    // Static storage lets the lambda below use the model without capturing it; an automatic
    // variable would need a capture.
    static grapher::GraphModel model;  // the one model of the run
    // The runner's result becomes the exit status of the program.
    return shared::run_on_standard_channel("TRAVONAL", [](channel::Channel& ch) { grapher::graph_main(ch, model); });
}
