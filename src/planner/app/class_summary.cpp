/*
 * Calculates a list of company folders and writes one row for each. run_summary gives every folder
 * a new model and hands it to calculate_folder, which turns an exception into the row's error, so
 * one unreadable folder does not stop the rest. Writing starts only after the last folder, when
 * the table writer can measure its columns over all rows. Table and CSV share row_cells, while
 * JSON takes the fields straight from the row.
 */
#include "planner/app/class_summary.hpp"

#include <charconv>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>

#include "planner/app/startup.hpp"
#include "planner/calc/cash_flow.hpp"
#include "platform/files.hpp"
#include "platform/locations.hpp"
#include "shared/text.hpp"

namespace planner {

namespace {

// In the order of the final_cash and supplier_credit arrays: the CSV headings and the JSON keys
// are matched to the numbers by position alone, so a reordering here would mislabel them.
constexpr std::array<std::string_view, 4> column_places = {"area_1", "area_2", "area_3", "home_office"};

std::string notice_text(const Notice& notice) {
    const std::string first = shared::trim_blanks(notice.line1);
    const std::string second = shared::trim_blanks(notice.line2);
    if (second.empty()) return first;
    if (first.empty()) return second;
    return first + " " + second;
}

// Place 4 is the home office, which the calculation keeps apart from areas 1 to 3 and reads
// through its own function. Item 10 goes to final_cash and item 9 to supplier_credit.
void take_results(const PlannerModel& model, FolderSummary& row) {
    row.company = model.calc.forms_company;
    row.period = model.calc.forms_period;
    for (int a = 1; a <= 4; ++a) {
        const auto i = static_cast<std::size_t>(a - 1);
        row.final_cash[i] = a == 4 ? model.calc.home_final(10) : model.calc.area_final(a, 10);
        row.supplier_credit[i] = a == 4 ? model.calc.home_final(9) : model.calc.area_final(a, 9);
    }
}

std::string joined_notices(const FolderSummary& row) {
    std::string text;
    for (const std::string& n : row.notices) text += (text.empty() ? "" : " / ") + n;
    return text;
}

// Has to match row_cells cell for cell: three leading columns, four cash, four credit, then
// notices and error, 13 in all. A new column goes into both, and into write_table's own heading.
std::vector<std::string> header_cells() {
    std::vector<std::string> cells{"folder", "company", "period"};
    for (std::string_view place : column_places) cells.push_back("final_cash_" + std::string(place));
    for (std::string_view place : column_places) cells.push_back("supplier_credit_" + std::string(place));
    cells.push_back("notices");
    cells.push_back("error");
    return cells;
}

std::vector<std::string> row_cells(const FolderSummary& row) {
    std::vector<std::string> cells{row.folder};
    if (row.error) {
        // Pads with empty cells up to the last column but one, so that the error lands under its
        // heading: the folder, 11 empty cells, then the message as the 13th.
        cells.resize(header_cells().size() - 1);
        cells.push_back(*row.error);
        return cells;
    }
    cells.push_back(std::to_string(row.company));
    cells.push_back(std::to_string(row.period));
    for (double v : row.final_cash) cells.push_back(plain_number(v));
    for (double v : row.supplier_credit) cells.push_back(plain_number(v));
    cells.push_back(joined_notices(row));
    cells.push_back("");
    return cells;
}

void write_csv(const std::vector<FolderSummary>& rows, std::ostream& out) {
    auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) out << (i ? "," : "") << csv_field(cells[i]);
        out << "\r\n";
    };
    line(header_cells());
    for (const FolderSummary& row : rows) line(row_cells(row));
}

// Columns padded to their widest cell; the texts at the end run on.
void write_table(const std::vector<FolderSummary>& rows, std::ostream& out) {
    // Shorter headings than the CSV's, so that a row fits a wide terminal.
    std::vector<std::string> heading{"folder", "company", "period"};
    for (std::string_view place : {"1", "2", "3", "HO"}) heading.push_back("cash_" + std::string(place));
    for (std::string_view place : {"1", "2", "3", "HO"}) heading.push_back("credit_" + std::string(place));
    heading.push_back("notices");
    heading.push_back("");  // the reason a folder could not be read has no heading
    std::vector<std::vector<std::string>> lines{heading};
    for (const FolderSummary& row : rows) {
        std::vector<std::string> cells = row_cells(row);
        if (row.error) cells.back() = "cannot be read: " + cells.back();
        lines.push_back(cells);
    }
    std::vector<std::size_t> width(lines.front().size(), 0);
    // The last two columns, notices and error, are left out of the measuring: one long message
    // would otherwise widen every row.
    for (const auto& cells : lines)
        for (std::size_t i = 0; i + 2 < cells.size(); ++i) width[i] = std::max(width[i], cells[i].size());
    for (const auto& cells : lines) {
        std::string text;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // An empty notices or error cell is skipped together with its separator. Empty cells
            // in the earlier columns are kept and padded, which holds the columns in line on error
            // rows.
            if (cells[i].empty() && i + 2 >= cells.size()) continue;
            if (!text.empty()) text += "  ";
            // Columns 1 to 10 are numbers and get their padding in front; the folder name in
            // column 0 gets it behind. At width 6, the number 250 becomes three blanks and 250.
            const bool number = i >= 1 && i + 2 < cells.size();
            const std::size_t pad = i + 2 < cells.size() && cells[i].size() < width[i] ? width[i] - cells[i].size() : 0;
            text += number ? std::string(pad, ' ') + cells[i] : cells[i] + std::string(pad, ' ');
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        out << text << "\n";
    }
}

void write_json(const std::vector<FolderSummary>& rows, std::ostream& out) {
    // Made an array explicitly, so that an empty list of rows is written as [] and not as null.
    // The ordered type keeps the keys in the order they are set below.
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (const FolderSummary& row : rows) {
        nlohmann::ordered_json j;
        j["folder"] = row.folder;
        if (row.error) {
            j["error"] = *row.error;
        } else {
            j["company"] = row.company;
            j["period"] = row.period;
            for (std::size_t i = 0; i < column_places.size(); ++i) {
                j["final_cash"][std::string(column_places[i])] = row.final_cash[i];
                j["supplier_credit"][std::string(column_places[i])] = row.supplier_credit[i];
            }
            j["notices"] = row.notices;
        }
        all.push_back(std::move(j));
    }
    // Texts come from the teams' files: bytes that are not UTF-8 are replaced
    // rather than stopping the whole summary.
    out << all.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
}

}  // namespace

std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        // A quote is written twice inside the quoted field: say "hi" becomes "say ""hi""".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string plain_number(double value) {
    // Negative zero compares equal to 0.0, so this assignment drops its sign.
    if (value == 0.0) value = 0.0;  // no "-0"
    // Fixed notation needs up to 309 digits before the point for the largest doubles and well over
    // 300 places after it for the smallest; 400 characters hold both, with the sign.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

FolderSummary calculate_folder(const std::string& folder, PlannerModel& model) {
    FolderSummary row;
    row.folder = folder;
    try {
        // Has to be a named object: a temporary would be destroyed at the end of this line, before
        // the files are read. On an exception it is destroyed before the handlers run.
        const platform::WorkingFolder inside(folder);
        model.files = FileNames{};
        // The throw is caught by the handlers below, so a folder without its company file becomes
        // an error row like any other failure.
        if (!platform::file_exists(model.files.company_data.view()))
            throw platform::FileError(shared::trim_blanks(model.files.company_data.view()) + " not found");
        load_company_files(model);
        for (const Notice& notice : calculate_cash_flow(model)) row.notices.push_back(notice_text(notice));
        take_results(model, row);
    } catch (const std::system_error& e) {
        // std::system_error derives from std::exception, so its handler has to stand first.
        // Notices already collected may remain in the row; the writers look at the error first and
        // then leave them out.
        row.error = folder + ": " + e.code().message();
    } catch (const std::exception& e) {
        row.error = e.what();
    }
    return row;
}

void write_summary(const std::vector<FolderSummary>& rows, SummaryFormat format, std::ostream& out) {
    switch (format) {
        case SummaryFormat::table: write_table(rows, out); return;
        case SummaryFormat::csv: write_csv(rows, out); return;
        case SummaryFormat::json: write_json(rows, out); return;
    }
}

int run_summary(const std::vector<std::string>& folders, SummaryFormat format, std::ostream& out) {
    std::vector<FolderSummary> rows;
    bool all_read = true;
    for (const std::string& folder : folders) {
        // A fresh model for each folder, as for each run of the planner;
        // large, so not on the stack.
        auto model = std::make_unique<PlannerModel>();
        rows.push_back(calculate_folder(folder, *model));
        if (rows.back().error) all_read = false;
    }
    write_summary(rows, format, out);
    // Flushed before the stream is tested, so that a write failing only at this point still gives
    // exit status 1.
    out.flush();
    return all_read && out ? 0 : 1;
}

}  // namespace planner
