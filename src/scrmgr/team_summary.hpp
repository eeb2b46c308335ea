// The figures the instructor's page shows of a team's folder: what the
// planner's own summary tool (`cashplan --summary --json`) calculates, run
// as a child process, since the screen manager does not link the planner.
#pragma once

#include <array>
#include <chrono>
#include <string>
#include <string_view>

namespace scrmgr {

struct TeamFigures {
    int company = 0;
    int period = 0;
    std::array<double, 4> final_cash{};  // areas 1 to 3, then the home office
};

struct SummaryResult {
    enum class Kind { figures, in_use, failed };
    Kind kind = Kind::failed;
    TeamFigures figures;  // when kind is figures
    std::string message;  // in_use: who holds the folder; failed: why there are no figures
};

// Runs `tool --summary --json FOLDER` without a shell, its standard input
// closed, for at most `limit`. The folder's lock is held meanwhile, so that
// the tool never reads a save half done; a folder another program holds
// comes back in_use, untouched.
SummaryResult summarize_team_folder(const std::string& tool, const std::string& folder, std::chrono::milliseconds limit);

// The tool's JSON answer for one folder: its figures, or failed with the
// reason it gives (or that the answer is not one).
SummaryResult parse_summary_answer(std::string_view text);

}  // namespace scrmgr
