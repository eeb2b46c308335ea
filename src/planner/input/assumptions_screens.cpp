// The assumption and estimate screens: one editable list each, written back
// into the company data unconditionally when the participant leaves it.
#include <string>
#include <string_view>

#include "planner/input/assumptions_screens.hpp"
#include "planner/input/estimates_lines.hpp"
#include "planner/input/input_screens.hpp"
#include "planner/screens/list_viewer.hpp"

namespace planner {
namespace {

constexpr int edit_page_rows = 15;
constexpr int edit_decimals = 2;
constexpr std::string_view select_hint =
    "MESSAGE,Press [\x11\xC4\xD9] to select or [Esc] to save and exit";

// The heading of an area is its name as stored in the company data file;
// that of the home office the first 16 characters of the company name.
std::string area_heading(const PlannerModel& model, int area) {
    if (area >= 1 && area <= 3) return model.company.stored_area_name(area).str();
    return std::string(model.company.home_office_name.view().substr(0, 16));
}

void open_list_screen(const PlannerModel& model, channel::Channel& ch, std::string_view screen,
                      int area, bool with_hint) {
    ch.send("OPEN," + std::string(screen));
    ch.send("DISPLAY,AREA,=" + area_heading(model, area));
    if (with_hint) ch.send(select_hint);
}

void edit_list_values(PlannerModel& model, channel::Channel& ch, int item_count) {
    int first_line = 1;
    int page_rows = edit_page_rows;
    int picked_item = 0;
    show_list_page(model.list, ch, first_line, page_rows, item_count, edit_decimals);
    run_list_viewer(model.list, ch, first_line, page_rows, item_count, picked_item,
                    list_edit_values, edit_decimals);
}

void close_list_screen(channel::Channel& ch, bool with_hint) {
    if (with_hint) ch.send("MESSAGE, ");
    ch.send("CLOSE");
}

using FillLines = int (*)(const PlannerModel&, int, ListBuffer&);
using StoreLines = int (*)(PlannerModel&, int, const ListBuffer&);

// Fills the list, lets the participant edit it and stores every value back:
// leaving always keeps the changes.
void edit_list_screen(PlannerModel& model, channel::Channel& ch, std::string_view screen, int area,
                      bool with_hint, FillLines fill, StoreLines store) {
    const int n = fill(model, area, model.list);
    open_list_screen(model, ch, screen, area, with_hint);
    edit_list_values(model, ch, n);
    close_list_screen(ch, with_hint);
    store(model, area, model.list);
}


}  // namespace

void edit_area_assumptions(PlannerModel& model, channel::Channel& ch, int area) {
    edit_list_screen(model, ch, "CF3.AID", area, true, fill_assumption_lines, store_assumption_lines);
}

void edit_home_office_assumptions(PlannerModel& model, channel::Channel& ch) {
    edit_list_screen(model, ch, "CF3.AID", home_office, false, fill_assumption_lines, store_assumption_lines);
}

void edit_area_estimates(PlannerModel& model, channel::Channel& ch, int area) {
    if (area < 1 || area > 3) area = home_office;
    edit_list_screen(model, ch, "CF4.AID", area, true, fill_estimate_lines, store_estimate_lines);
}

void edit_home_office_estimates(PlannerModel& model, channel::Channel& ch) {
    edit_area_estimates(model, ch, home_office);
}

void edit_assumptions(PlannerModel& model, channel::Channel& ch, int area) {
    if (area >= 1 && area <= 3) edit_area_assumptions(model, ch, area);
    else if (area == home_office) edit_home_office_assumptions(model, ch);
}

void edit_estimates(PlannerModel& model, channel::Channel& ch, int area) {
    if (area >= 1 && area <= home_office) edit_area_estimates(model, ch, area);
}

}  // namespace planner
