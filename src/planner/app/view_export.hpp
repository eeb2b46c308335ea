// `cashplan --export FOLDER --csv DIR`: every cash-flow view of a company as
// a CSV file, with the captions and values the views show, for a spreadsheet.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "planner/screens/planner_model.hpp"

namespace planner {

struct ExportedLine {
    std::string caption;          // blanks at the end removed
    std::optional<double> value;  // none on a heading line
};

// One view as its window shows it: area and currency names and title, lines.
struct ExportedView {
    std::string file_name;  // e.g. AREA1_CUR2_RECEIPTS.CSV
    std::string area;
    std::string currency;
    std::string title;
    std::vector<ExportedLine> lines;
};

// Every view of the calculated model: for each area its own currency's three
// statements and final results and the three statements of each other
// currency in use; the same for the home office.
std::vector<ExportedView> all_views(PlannerModel& model);

// Header "area,currency,view,caption,value", then a row per line (RFC 4180).
std::string view_csv(const ExportedView& view);

// The whole export: 0 when every file was written; 2 when the folder could
// not be read or a file not written (the reason on `err`).
int run_export(const std::string& folder, const std::string& csv_folder, std::ostream& err);

}  // namespace planner
