// The instructor's summary: each team's folder loaded and calculated as the
// planner does at start-up, one row per folder, as a table, CSV or JSON.
#pragma once

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "planner/screens/planner_model.hpp"

namespace planner {

// What the main menu shows of one company folder, or why it could not be read.
struct FolderSummary {
    std::string folder;                // as given
    std::optional<std::string> error;  // set when the folder could not be read
    int company = 0;                   // of the decision forms, as the main menu shows it
    int period = 0;
    std::array<double, 4> final_cash{};       // areas 1 to 3, then the home office
    std::array<double, 4> supplier_credit{};
    std::vector<std::string> notices;  // each notice's two lines as one text
};

// Loads `folder` into `model` as the start-up does and calculates it. A
// folder that cannot be read comes back with its error set. Writes nothing.
FolderSummary calculate_folder(const std::string& folder, PlannerModel& model);

enum class SummaryFormat { table, csv, json };

void write_summary(const std::vector<FolderSummary>& rows, SummaryFormat format, std::ostream& out);

// A number as a plain decimal that reads back as the same double: no
// exponent, no grouping, as many digits as it takes.
std::string plain_number(double value);

// One CSV field (RFC 4180): quoted when it holds a comma, a quote or a line
// break, its quotes doubled.
std::string csv_field(std::string_view text);

// `cashplan --summary`: every folder's row on `out`; 0 when all were read, 1 otherwise.
int run_summary(const std::vector<std::string>& folders, SummaryFormat format, std::ostream& out);

}  // namespace planner
