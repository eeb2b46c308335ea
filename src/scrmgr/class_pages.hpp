// The class server's own pages as HTML: the frame every page shares and
// the instructor's page. Every text that comes from outside (team names,
// the summary tool's messages) is escaped here.
#pragma once

#include "scrmgr/team_summary.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scrmgr {

// A whole page: `title`, the class's style sheet, `body` (HTML) in <main>;
// reloaded by the browser every `reload_seconds` unless 0; `wide` for a table.
std::string html_page(const std::string& title, const std::string& body, int reload_seconds = 0, bool wide = false);

// One team's row on the instructor's page.
struct TeamOverview {
    std::string team;
    std::string program;  // the caption of the program running; empty: none
    std::chrono::system_clock::time_point since;
    std::size_t pages = 0;   // browser tabs connected to it
    bool ending = false;     // the instructor ended it; not gone yet
    std::optional<TeamFigures> figures;  // the last ones taken
    std::chrono::system_clock::time_point figures_taken;
    std::string note;  // why the figures are old or missing
};

// The instructor's page: the teams' table with a button per running
// session, the forms carrying `csrf`. `now` is for the durations.
std::string instructor_page(const std::vector<TeamOverview>& teams, const std::string& csrf,
                            std::chrono::system_clock::time_point now);

// How long since `since`: "40 s", "12 min", "2 h 05 min".
std::string duration_text(std::chrono::seconds elapsed);
// A sum of money in whole units, grouped by thousands: "-1 234 567".
std::string money_text(double value);

}  // namespace scrmgr
