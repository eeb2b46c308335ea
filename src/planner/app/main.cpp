// cashplan: the cash-flow planner.
#include <cstdio>
#include <exception>

#include "channel/channel.hpp"
#include "planner/app/class_summary.hpp"
#include "planner/app/session.hpp"
#include "planner/app/view_export.hpp"
#include "planner/app/startup.hpp"
#include "platform/c_stream.hpp"
#include "platform/command_line.hpp"
#include "platform/process.hpp"
#include "shared/program_run.hpp"

namespace {

// Every option of the planner; a new one gets its line here and its action in main.
const platform::ProgramUsage usage{
    "cashplan",
    "[OPTION]...\n"
    "       cashplan --summary [--csv | --json] FOLDER...\n"
    "       cashplan --export FOLDER --csv DIR",
    "Plans the cash flow of the coming period for the company whose COMPANY.DAT\n"
    "is in the current folder (or on a drive asked for at start). At a terminal\n"
    "it runs under the screen manager scrmgr; otherwise it talks the screen\n"
    "command protocol on standard input and output.",
    {
        {"--summary", "", "for FOLDER...: company, period, final cash and supplier credit, notices; a row each"},
        {"--csv", "", "with --summary: as CSV; with --export: the CSV files go into the folder DIR"},
        {"--json", "", "with --summary: as JSON"},
        {"--export", "FOLDER", "every cash-flow view of FOLDER as CSV files (with --csv DIR)"},
    },
    "  SUITE_DRIVE_<L>=DIR        folder that drive letter L: stands for\n"
    "  SUITE_PRINTER=FILE|'|CMD'  where reports go (default: the file PRN here, appended to)\n"
    "  SUITE_PRINT_TIME_LIMIT=N   seconds a print command may take before it is stopped (default 60)\n"
    "  SUITE_HEADING_AUTHORS      report heading, 21 characters\n"
    "  SUITE_HEADING_TITLE        report heading, 40 characters\n"
    "  SUITE_HEADING_INSTITUTION  report heading, 40 characters\n"
    "  SUITE_SCREEN               set by the terminal screen manager; never set it yourself",
};

// Status 2 marks a wrong command line, apart from the 1 that run_summary returns when a folder
// could not be read. The usage text goes to standard error, so redirected summary output never
// holds it.
int refuse(const std::string& why) {
    std::fprintf(stderr, "cashplan: %s\n%s", why.c_str(), platform::usage_text(usage).c_str());
    return 2;
}

// --summary and --export: no screen manager, no standard input.
int run_instructor_tool(const platform::CommandLine& line) {
    const bool csv = line.has("--csv");
    const bool json = line.has("--json");
    // Tested first, so that --summary together with --export is refused here and the export branch
    // below can take --export as standing alone.
    if (line.has("--summary")) {
        if (line.has("--export")) return refuse("--summary and --export go separately");
        if (csv && json) return refuse("--csv or --json, not both");
        if (line.operands.empty()) return refuse("--summary needs at least one FOLDER");
        // With neither --csv nor --json the summary is the table; both at once were refused above.
        const auto format = csv ? planner::SummaryFormat::csv
                                : json ? planner::SummaryFormat::json : planner::SummaryFormat::table;
        platform::CFileStream out(stdout);
        return planner::run_summary(line.operands, format, out);
    }
    if (line.has("--export")) {
        // --csv takes no value in the option table, so DIR arrives as the one operand. With
        // --export TEAM1 --csv OUT the option's value is TEAM1 and the operand is OUT.
        if (!csv || json || line.operands.size() != 1) return refuse("--export FOLDER needs --csv DIR");
        // The export's views go into files in DIR, so the stream it is given is standard error.
        platform::CFileStream err(stderr);
        return planner::run_export(*line.value("--export"), line.operands.front(), err);
    }
    // Reached when --csv or --json was given without either of the two tools.
    return refuse("--csv and --json go with --summary or --export");
}

}  // namespace

int main(int argc, char** argv) {
    const platform::CommandLineResult command_line =
        platform::read_command_line(argc, argv, usage, stdout, stderr);
    if (!command_line.line) return command_line.exit_status;
    const platform::CommandLine& line = *command_line.line;
    // --csv and --json count here too, so that on their own they are refused and do not start the
    // planner. This has to come before the relaunch below: the tools run without the screen
    // manager, even at a terminal.
    if (line.has("--summary") || line.has("--export") || line.has("--csv") || line.has("--json"))
        return run_instructor_tool(line);
    // The planner itself takes no operands; only the tools above do.
    if (!line.operands.empty()) return refuse("unexpected argument " + line.operands.front());
    // Started at a terminal: run under the screen manager instead of
    // printing raw commands.
    platform::relaunch_under_screen_manager_if_terminal(argc, argv);
    // The one model of the run: large, so not on the stack.
    static planner::PlannerModel model;
    // The model is static, so the lambda can use it without capturing it. The notes come back when
    // run_planner has returned and go to standard error, because standard output carries the
    // screen commands.
    return shared::run_on_standard_channel("cashplan", [](channel::Channel& ch) {
        for (const std::string& note : planner::run_planner(model, ch, planner::run_session))
            std::fprintf(stderr, "cashplan: %s\n", note.c_str());
    });
}
