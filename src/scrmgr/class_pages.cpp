/*
 * Builds the HTML of the class server's pages as strings. instructor_page makes only the body: a
 * heading, forms that post actions, and a table with one row per team, put together from
 * session_cells and figure_cells. html_page wraps a body in the common head and main element. Team
 * names, program names and notes are escaped where they are inserted, and the two cell builders
 * must keep to the number of columns the table head declares.
 */
#include "scrmgr/class_pages.hpp"

#include "scrmgr/http_answers.hpp"

#include <cmath>
#include <ctime>

namespace scrmgr {

namespace {

// Hours and minutes in the server's local time zone. localtime_r fills our own tm, so calls from
// several threads do not share a buffer.
std::string clock_time(std::chrono::system_clock::time_point t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M", &local);
    return text;
}

// The token goes into the attribute as it is, so it must hold no quotes or other characters
// special to HTML.
std::string hidden_csrf(const std::string& csrf) { return "<input type=\"hidden\" name=\"csrf\" value=\"" + csrf + "\">"; }

// Each way out returns four cells, matching the "Session" heading that spans four columns.
std::string session_cells(const TeamOverview& t, const std::string& csrf, std::chrono::system_clock::time_point now) {
    if (t.program.empty()) return "<td class=\"idle\">no program</td><td></td><td></td><td></td>";
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - t.since);
    std::string cells = "<td>" + html_escaped(t.program) + "</td><td>" + clock_time(t.since) + " (" +
                        duration_text(std::max(elapsed, std::chrono::seconds(0))) + ")</td><td class=\"num\">" +
                        std::to_string(t.pages) + "</td><td>";
    // A session already ending shows text in place of the button, so it cannot be ended again from
    // this page.
    if (t.ending) return cells + "ending…</td>";
    return cells + "<form method=\"post\" action=\"/admin/end\">" + hidden_csrf(csrf) +
           "<input type=\"hidden\" name=\"team\" value=\"" + html_escaped(t.team) +
           "\"><button type=\"submit\" class=\"danger\">End session</button></form></td>";
}

// Fills the six columns under "Last figures": the period, the final cash values and the note.
// Without figures, five empty cells take the place of the first two groups, so that the note stays
// in the last column.
std::string figure_cells(const TeamOverview& t) {
    std::string cells;
    if (t.figures) {
        cells += "<td class=\"num group\">" + std::to_string(t.figures->period) + "</td>";
        for (double cash : t.figures->final_cash)
            cells += std::string("<td class=\"num") + (cash < 0 ? " negative" : "") + "\">" + money_text(cash) + "</td>";
    } else {
        cells += "<td class=\"group\"></td><td></td><td></td><td></td><td></td>";
    }
    // The time and the note are joined by "; " only when both exist, as in "as of 14:05; "
    // followed by the note. With neither, the cell is empty.
    std::string about = t.figures ? "as of " + clock_time(t.figures_taken) : std::string();
    if (!t.note.empty()) about += (about.empty() ? "" : "; ") + t.note;
    return cells + "<td class=\"note\">" + html_escaped(about) + "</td>";
}

}  // namespace

// The title is escaped here, but the body is inserted as finished HTML, so whoever builds it must
// escape its texts. A reload_seconds of zero or less leaves the refresh tag out.
std::string html_page(const std::string& title, const std::string& body, int reload_seconds, bool wide) {
    const std::string reload =
        reload_seconds > 0 ? "<meta http-equiv=\"refresh\" content=\"" + std::to_string(reload_seconds) + "\">\n" : "";
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n" + reload + "<title>" +
           html_escaped(title) + "</title>\n<link rel=\"stylesheet\" href=\"/class.css\">\n</head>\n<body>\n<main" +
           (wide ? " class=\"wide\"" : "") + ">\n" + body +
           "</main>\n</body>\n</html>\n";
}

// Parts of a unit are cut off, not rounded: 3599 s gives "59 min", and 3900 s gives "1 h 05 min",
// the minutes being 3900 / 60 % 60 = 5.
std::string duration_text(std::chrono::seconds elapsed) {
    const long long s = elapsed.count();
    if (s < 60) return std::to_string(s) + " s";
    if (s < 3600) return std::to_string(s / 60) + " min";
    const long long minutes = s / 60 % 60;
    return std::to_string(s / 3600) + " h " + (minutes < 10 ? "0" : "") + std::to_string(minutes) + " min";
}

std::string money_text(double value) {
    if (!std::isfinite(value)) return "?";
    const double rounded = std::round(value);
    // Keeps the cast below well within the range of long long; the test before it has already
    // caught NaN and infinity, which could not be converted.
    if (std::fabs(rounded) >= 1e15) return "?";
    const long long whole = static_cast<long long>(std::fabs(rounded));
    std::string digits = std::to_string(whole);
    // Works from the right, so the positions still to come do not shift: 1234568 becomes "1234
    // 568", then "1 234 568".
    for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, " ");
    // The sign comes from the rounded value, so -0.4 gives "0" and not "-0".
    return (rounded < 0 ? "-" : "") + digits;
}

// The same `now` serves the heading and each row, so the times shown on one page agree. The result
// still has to go through html_page.
std::string instructor_page(const std::vector<TeamOverview>& teams, const std::string& csrf,
                            std::chrono::system_clock::time_point now) {
    std::size_t running = 0;
    for (const TeamOverview& t : teams)
        if (!t.program.empty()) ++running;
    std::string body = "<header><h1>Class overview</h1>\n<form method=\"post\" action=\"/admin/logout\">" +
                       hidden_csrf(csrf) + "<button type=\"submit\">Log out</button></form></header>\n";
    body += "<p>" + std::to_string(teams.size()) + (teams.size() == 1 ? " team, " : " teams, ") + std::to_string(running) +
            (running == 1 ? " session" : " sessions") + " running at " + clock_time(now) +
            ". Final cash as the planner's summary calculates it from each team's saved files.</p>\n";
    body += "<form method=\"post\" action=\"/admin/refresh\">" + hidden_csrf(csrf) +
            "<button type=\"submit\">Recalculate the figures</button> <a href=\"/admin\">Reload the list</a></form>\n";
    // The head spans 1 + 4 + 6 = 11 columns over two rows. A column added here needs a cell in
    // every return path of session_cells or in both branches of figure_cells.
    body += "<table>\n<thead><tr><th rowspan=\"2\">Team</th><th colspan=\"4\">Session</th><th colspan=\"6\" class=\"group\">Last figures: final cash</th></tr>\n"
            "<tr><th>Program</th><th>Since</th><th>Tabs</th><th></th><th class=\"group\">Period</th><th>Area 1</th><th>Area 2</th>"
            "<th>Area 3</th><th>Home office</th><th></th></tr></thead>\n<tbody>\n";
    for (const TeamOverview& t : teams) {
        body += "<tr><th scope=\"row\">" + html_escaped(t.team) + "</th>" + session_cells(t, csrf, now) + figure_cells(t) +
                "</tr>\n";
    }
    body += "</tbody>\n</table>\n";
    return body;
}

}  // namespace scrmgr
