/*
 * Writes the views of a calculated company as CSV files, one per view. The folder is calculated
 * into a model, each view is collected as plain data, and each is then turned into text and
 * written. The model's single list buffer is shared by all views: every fill overwrites the one
 * before, so a view is copied out before the next fill.
 */
#include "planner/app/view_export.hpp"

#include <memory>

#include "planner/app/class_summary.hpp"
#include "planner/app/view_lines.hpp"
#include "platform/files.hpp"
#include "platform/locations.hpp"
#include "shared/names.hpp"
#include "shared/text.hpp"

namespace planner {

namespace {

// Final results are not in this list; they have no ViewKind and travel as an empty optional.
constexpr std::array<ViewKind, 3> statements = {ViewKind::receipts, ViewKind::disbursements, ViewKind::balance};

std::string kind_file_part(std::optional<ViewKind> kind) {
    return kind ? std::string(kind_title(*kind)) : std::string("FINAL");
}

// The view's lines as the list buffer holds them after `fill` put `n` there.
ExportedView take_view(const PlannerModel& model, int area, int currency, std::optional<ViewKind> kind, int n) {
    ExportedView view;
    // The home office with currency 3 and the balance gives HOME_CUR3_BALANCE.CSV; no kind gives
    // the part FINAL.
    view.file_name = (area == home_office ? std::string("HOME") : "AREA" + std::to_string(area)) + "_CUR" +
                     std::to_string(currency) + "_" + kind_file_part(kind) + ".CSV";
    view.area = shared::trim_blanks(model.names.area(area));
    view.currency = shared::trim_blanks(model.names.currency(currency));
    view.title = kind ? std::string(kind_title(*kind)) : std::string(final_results_title);
    // Buffer lines count from 1. Only the first `n` belong to this view: after 24 rows of
    // disbursements, a balance of 6 rows leaves older lines behind it.
    for (int i = 1; i <= n; ++i) {
        const ListCaption& caption = model.list.caption(i);
        // A heading's first character is dropped from the caption, and its missing value later
        // becomes an empty last column.
        if (is_heading_line(caption))
            view.lines.push_back({shared::trim_blanks(caption.view().substr(1)), std::nullopt});
        else
            view.lines.push_back({shared::trim_blanks(caption.view()), model.list.value(i)});
    }
    return view;
}

}  // namespace

std::vector<ExportedView> all_views(PlannerModel& model) {
    const bool fifth_in_use = shared::currency5_in_use(model.company.extra_currency_count);
    // Currencies 1 to 4 always count as in use; only the fifth depends on the company data.
    auto in_use = [&](int c) { return c != 5 || fifth_in_use; };
    std::vector<ExportedView> views;
    for (int a = 1; a <= 3; ++a) {
        // An area's own currency has the area's number, hence `a` twice. The fill is an argument
        // of take_view, so it is finished before take_view reads the buffer.
        for (ViewKind kind : statements)
            views.push_back(take_view(model, a, a, kind, fill_area_own_lines(model, a, kind, model.list)));
        views.push_back(take_view(model, a, a, std::nullopt, fill_area_final_lines(model, a, model.list)));
        // The own currency is skipped because its views are already in the list. An area thus
        // gives 4 + 3 * 3 = 13 views, or 16 with currency 5 in use.
        for (int c = 1; c <= 5; ++c) {
            if (c == a || !in_use(c)) continue;
            for (ViewKind kind : statements)
                views.push_back(take_view(model, a, c, kind, fill_area_other_lines(model, a, c, kind, model.list)));
        }
    }
    for (ViewKind kind : statements)
        views.push_back(take_view(model, home_office, home_office, kind,
                                  fill_home_lines(model, home_office, kind, model.list)));
    views.push_back(take_view(model, home_office, home_office, std::nullopt, fill_home_final_lines(model, model.list)));
    for (int c = 1; c <= 5; ++c) {
        if (c == home_office || !in_use(c)) continue;
        for (ViewKind kind : statements)
            views.push_back(take_view(model, home_office, c, kind, fill_home_lines(model, c, kind, model.list)));
    }
    return views;
}

std::string view_csv(const ExportedView& view) {
    std::string text = "area,currency,view,caption,value\r\n";
    // Area, currency and title are the same on every row of a view, so they are quoted once and
    // put before each line.
    const std::string start = csv_field(view.area) + "," + csv_field(view.currency) + "," + csv_field(view.title) + ",";
    for (const ExportedLine& line : view.lines)
        text += start + csv_field(line.caption) + "," + (line.value ? plain_number(*line.value) : "") + "\r\n";
    return text;
}

int run_export(const std::string& folder, const std::string& csv_folder, std::ostream& err) {
    auto model = std::make_unique<PlannerModel>();
    const FolderSummary calculated = calculate_folder(folder, *model);
    // A failed calculation ends here, before the CSV folder is made or any file is written.
    if (calculated.error) {
        err << "cashplan: " << *calculated.error << "\n";
        return 2;
    }
    try {
        platform::make_folder(csv_folder);
        // The file names carry no folder of their own, so they rely on `inside`, which must stay
        // alive through the loop and needs the folder made just before.
        const platform::WorkingFolder inside(csv_folder);
        for (const ExportedView& view : all_views(*model)) platform::replace_file_atomically(view.file_name, view_csv(view));
    } catch (const std::exception& e) {
        // Files written before the failure stay in place; the views after it are not written.
        err << "cashplan: " << e.what() << "\n";
        return 2;
    }
    return 0;
}

}  // namespace planner
