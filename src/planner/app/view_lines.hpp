// The lines of the cash-flow views: which result each row shows and its
// caption, for the views and for the printed statements that reuse them.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "planner/screens/list_buffer.hpp"
#include "planner/screens/planner_model.hpp"

namespace planner {

enum class ViewKind : int { receipts = 1, disbursements = 2, balance = 3 };

// The titles a view window shows: "RECEIPTS", "DISBURSEMENTS", "BALANCE",
// and the one of the final results.
std::string_view kind_title(ViewKind kind);
inline constexpr std::string_view final_results_title = "FINAL CALCULATIONS";

// Where the currency name goes in a composed caption.
enum class NamePlace { none, before, after };

// One row of a view: `side` 1 or 2 and `line` of the flow table of the view;
// side 0 reads `home_final` (line) instead (the home office's supplier credit).
struct ViewRow {
    std::string_view text;
    int side;
    int line;
    NamePlace name = NamePlace::none;
};

// Row tables of the four statements (kind 1..3) and of the final results.
std::span<const ViewRow> area_own_rows(ViewKind kind);
std::span<const ViewRow> area_other_rows(ViewKind kind);
std::span<const ViewRow> home_rows(int currency, ViewKind kind);  // currency 1..5
std::span<const ViewRow> final_rows();  // rows 1..5 name currencies 1..5

// The 50-character caption of a row; `currency` supplies the composed name.
ListCaption view_caption(const ViewRow& row, const shared::NameTable& names, int currency);

// Fill captions and values of a view into `list`; each returns the line count.
int fill_area_own_lines(const PlannerModel& model, int area, ViewKind kind, ListBuffer& list);
int fill_area_other_lines(const PlannerModel& model, int area, int currency, ViewKind kind,
                          ListBuffer& list);
int fill_area_final_lines(const PlannerModel& model, int area, ListBuffer& list);
// `currency` 0 means the home-office currency 4.
int fill_home_lines(const PlannerModel& model, int currency, ViewKind kind, ListBuffer& list);
int fill_home_final_lines(const PlannerModel& model, ListBuffer& list);

}  // namespace planner
