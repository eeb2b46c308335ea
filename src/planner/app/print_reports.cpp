/*
 * Builds the printed report of one area or of the home office as one string of printer bytes. A
 * ReportWriter puts it together in print order: printer codes, the estimates page, a block for
 * each currency, then the final results. For each block, fill functions put captions and amounts
 * into list buffers, the writer rewords some captions, and PrintUnit collects the finished
 * records. The left column uses the model's own list, so a report overwrites what a screen left
 * there, and its lines must be printed before the next fill.
 */
#include "planner/app/print_reports.hpp"

#include "shared/names.hpp"

#include <cstdio>
#include <string_view>

#include "planner/app/print_layout.hpp"
#include "planner/app/view_lines.hpp"
#include "planner/input/estimates_lines.hpp"
#include "platform/settings.hpp"
#include "shared/fixed_width.hpp"
#include "shared/text.hpp"

namespace planner {

namespace {

constexpr std::string_view default_authors = "PARTICIPANT SOFTWARE";
constexpr std::string_view default_title = "CASH-FLOW PLAN FOR THE COMING PERIOD";
constexpr std::string_view default_institution = "BUSINESS SIMULATION";

// The home office's own currency. An area's local currency has the area's own number, 1 to 3.
constexpr int home_currency = 4;
// The rules match the rows for captions of 50 positions: one column takes 50 + 1 + 10 + 1 = 62,
// and the second adds 10 + 2 + 50, which makes 124.
constexpr int wide_rule = 124;
constexpr int narrow_rule = 62;

// Rows of the two-column statements: the view's rows fill the top, its
// total goes to the last row, and the rows between stay empty.
constexpr int area_foreign_rows = 11;
constexpr int area_local_rows = 26;
constexpr int home_foreign_rows = 13;
constexpr int home_own_rows = 18;

std::string caption_of(const ListBuffer& list, int i) { return list.caption(i).str(); }

// Only the entries a printed block can use are blanked; the rest of the
// list buffer is left as the last screen filled it.
constexpr int block_entries = 50;

void clear(ListBuffer& list) {
    for (int i = 1; i <= block_entries; ++i) {
        list.caption(i) = ListCaption{};
        list.value(i) = 0.0;
    }
}

// Where the printed statements word a line differently from the view.
void reword(ListBuffer& list, int line, std::string_view caption) { list.caption(line).assign(caption); }

std::string name16(const shared::Name16& name) { return name.str(); }
// Trailing blanks go first: a name padded to 16 would already fill the field and could not move to
// the right.
std::string right16(const shared::Name16& name) { return shared::right_aligned(shared::without_trailing_blanks(name.view()), 16); }

// One writer makes one report: page numbers and bytes run on from construction to close(). It
// keeps references to the model and the setup, so both must outlive it.
class ReportWriter {
public:
    ReportWriter(PlannerModel& model, const ReportSetup& setup) : model_(model), setup_(setup) {}

    void printer_codes();
    void estimates_page(int area);
    void page_heading();
    void company_line();
    // What every report of `area` (or the home office) starts with: the
    // printer codes, its estimates page, then the first page's heading.
    void opening(int area) {
        // The codes must come first: the opening record sends no line end before its text, so they
        // are the first bytes of the job. The estimates are page 1 and the heading after them
        // starts page 2.
        printer_codes();
        estimates_page(area);
        page_heading();
        company_line();
    }
    void area_currency_block(int area, int currency);
    void area_local_block(int area);
    void area_final_block(int area);
    void home_block(int currency);
    void home_final_block();
    std::string close() { return unit_.close(); }

private:
    void block_title(const std::string& title);
    void two_column_rows(int rows, int left_count, int right_count);
    void one_column_row(const ListBuffer& list, int i);
    void final_rows();
    void rule(int width) { unit_.record(" " + std::string(static_cast<std::size_t>(width), '-')); }
    std::string company_number() const { return shared::fixed_int(model_.calc.forms_company, 2); }
    std::string company_name() const { return shared::left_aligned(model_.company.company_title.view(), 32); }
    const shared::NameTable& names() const { return model_.names; }

    PlannerModel& model_;
    const ReportSetup& setup_;
    PrintUnit unit_;
    std::string row_;  // the row being put together
    int page_number_ = 0;
    // Bound through model_, so it must stay declared after it. This is the model's list itself,
    // not a copy.
    ListBuffer& left_ = model_.list;
    ListBuffer right_;  // the disbursement column of a page
};

void ReportWriter::printer_codes() {
    std::string codes;
    // All 16 codes are sent, each cut to its low byte, so 283 goes out as 27. They bypass
    // record(), which would turn control bytes into "?".
    for (int i = 1; i <= 16; ++i) codes += static_cast<char>(model_.calc.printer_codes(i) & 0xFF);
    unit_.printer_codes(codes);
}

void ReportWriter::page_heading() {
    ++page_number_;
    // Calling an empty std::function would throw, so a setup with no clock prints a default
    // LocalTime.
    const auto now = setup_.clock ? setup_.clock() : platform::LocalTime{};

    PrintLine first;
    first.put(56, setup_.headings.authors.view());
    if (model_.calc.forms_period != 0)
        first.put(112, "PERIOD:" + shared::fixed_int(model_.calc.forms_period, 3));
    // The '1' is what moves the paper, and printed_pages counts these new-page sequences, so each
    // heading adds one page to the total the print menu shows.
    unit_.record(first.record('1'));

    PrintLine second;
    second.put(46, setup_.headings.title.view());
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%02d/%02d/%04d %02d:%02d", now.month, now.day, now.year, now.hour,
                  now.minute);
    // With two-digit parts and a four-digit year the stamp is exactly 16 characters, at positions
    // 112 to 127.
    second.put(112, std::string_view(stamp).substr(0, 16));
    unit_.record(second.record(' '));

    // The institution and subtitle stand centred on the page as a whole.
    const std::string text = std::string(shared::without_trailing_blanks(setup_.headings.institution.view())) + ": " +
                             model_.company.report_subtitle.str();
    const int length = static_cast<int>(shared::without_trailing_blanks(text).size());
    // The 15 taken off are the positions of "TRAVONA 2000 --" before the field. A text of 40 gives
    // 46 - 15 = 31, which is print position 46. Texts over 100 would start below 1 and are moved
    // to column 1; the copy loop cuts what passes column 96.
    int start = static_cast<int>((print_positions - length) / 2.0 - 15);
    if (start < 1) start = 1;
    std::string field(96, ' ');
    for (std::size_t i = 0; i < text.size() && static_cast<std::size_t>(start - 1) + i < field.size(); ++i)
        field[static_cast<std::size_t>(start - 1) + i] = text[i];
    // 15 positions and the field of 96 put "PAGE:" at 112, under the period and the time stamp.
    unit_.record(" TRAVONA 2000 --" + field + "PAGE:" + shared::fixed_int(page_number_, 4, 3));

    unit_.empty_record();
}

void ReportWriter::company_line() {
    unit_.record(" CASH FOR COMPANY " + company_number() + " : " + company_name());
}

void ReportWriter::estimates_page(int area) {
    clear(left_);
    const int lines = fill_estimate_lines(model_, area, left_);
    page_heading();
    unit_.empty_record();
    unit_.record("0COMPANY " + company_number() + " : " + company_name() + " ESTIMATES FOR " +
                 right16(names().area_name(area)));
    unit_.empty_record();
    unit_.empty_record();
    for (int i = 1; i <= lines; ++i)
        unit_.record("0" + caption_of(left_, i) + ":" + amount_field(left_.value(i)) + std::string(10, ' ') +
                     std::string(16, '_') + " ");
}

void ReportWriter::block_title(const std::string& title) {
    unit_.record("0" + title);
    unit_.empty_record();
    unit_.record(" RECEIPTS" + std::string(42, ' ') + " " + std::string(10, ' ') + "|" + std::string(10, ' ') +
                 "  DISBURSEMENTS");
    rule(wide_rule);
}

void ReportWriter::two_column_rows(int rows, int left_count, int right_count) {
    static const ListCaption empty_caption;
    auto cell = [rows](const ListBuffer& list, int count, int row, std::string_view& caption, double& value) {
        int line = 0;
        if (row < count && row < rows) line = row;
        else if (row == rows && count > 0) line = count;
        caption = line > 0 ? list.caption(line).view() : empty_caption.view();
        value = line > 0 ? list.value(line) : 0.0;
    };
    // Most of every report: each row is put together in one reused line.
    for (int row = 1; row <= rows; ++row) {
        std::string_view receipt, disbursement;
        double in = 0, out = 0;
        cell(left_, left_count, row, receipt, in);
        cell(right_, right_count, row, disbursement, out);
        row_.assign(" ").append(receipt).append("|").append(amount_field(in)).append("|");
        row_.append(amount_field(out)).append("| ").append(disbursement);
        unit_.record(row_);
    }
}

void ReportWriter::one_column_row(const ListBuffer& list, int i) {
    row_.assign(" ").append(list.caption(i).view()).append("|").append(amount_field(list.value(i))).append("|");
    unit_.record(row_);
}

void ReportWriter::area_currency_block(int area, int currency) {
    block_title("CASH FOR CURRENCY " + shared::fixed_int(currency, 1) + " : " + name16(names().currency_name(currency)) +
                " IN AREA " + shared::fixed_int(area, 1) + " : " + right16(names().area_name(area)));
    clear(left_);
    clear(right_);
    // Both columns are filled before any row is printed, since a row takes one line from each;
    // hence the second buffer.
    const int receipts = fill_area_other_lines(model_, area, currency, ViewKind::receipts, left_);
    const int disbursements = fill_area_other_lines(model_, area, currency, ViewKind::disbursements, right_);
    two_column_rows(area_foreign_rows, receipts, disbursements);

    // The receipts are on paper by now, so their buffer can take the balance lines.
    clear(left_);
    const int balance = fill_area_other_lines(model_, area, currency, ViewKind::balance, left_);
    if (balance >= 3) reword(left_, 3, "FINAL BALANCE FOR THIS CURRENCY");
    for (int i = 1; i <= balance; ++i) one_column_row(left_, i);
}

void ReportWriter::area_local_block(int area) {
    block_title("CASH FLOW FOR LOCAL CURRENCY: " + name16(names().currency_name(area)) + " IN AREA " +
                shared::fixed_int(area, 1) + " : " + name16(names().area_name(area)));
    clear(left_);
    clear(right_);
    const int receipts = fill_area_own_lines(model_, area, ViewKind::receipts, left_);
    const int disbursements = fill_area_own_lines(model_, area, ViewKind::disbursements, right_);
    // The line numbers below hold only for a full list; the test keeps the captions off a shorter
    // one, where they could land on the total or past the end.
    if (disbursements >= 20) {
        reword(right_, 6, "Sales Expediting Expense (only Intercompany)");
        reword(right_, 16, "Account Payable, to be paid this period");
        reword(right_, 17, "To Home Office or Repatriation");
        reword(right_, 20, "Plants to be purchased (Intercompany)");
    }
    two_column_rows(area_local_rows, receipts, disbursements);
    rule(wide_rule);

    clear(left_);
    const int balance = fill_area_own_lines(model_, area, ViewKind::balance, left_);
    for (int i = 1; i <= balance; ++i) one_column_row(left_, i);
    rule(narrow_rule);
}

// Values of holdings, a rule, then supplier credit and final cash.
void ReportWriter::final_rows() {
    reword(left_, 8, "Interest on Supplier Credit");
    rule(narrow_rule);
    for (int i = 1; i <= 5; ++i) one_column_row(left_, i);
    rule(narrow_rule);
    for (int i = 6; i <= 10; ++i) one_column_row(left_, i);
    rule(narrow_rule);
}

// Starts no page of its own: it continues below the local currency block.
void ReportWriter::area_final_block(int area) {
    unit_.empty_record();
    unit_.record("0FINAL RESULTS (IN LOCAL CURRENCY: " + name16(names().currency_name(area)) + ")" +
                 " FOR AREA: " + name16(names().area_name(area)));
    unit_.empty_record();
    clear(left_);
    fill_area_final_lines(model_, area, left_);
    final_rows();
}

void ReportWriter::home_block(int currency) {
    block_title("CASH FOR CURRENCY " + shared::fixed_int(currency, 1) + ": " + name16(names().currency_name(currency)) +
                " IN " + right16(names().area_name(home_office)));
    clear(left_);
    clear(right_);
    const int receipts = fill_home_lines(model_, currency, ViewKind::receipts, left_);
    const int disbursements = fill_home_lines(model_, currency, ViewKind::disbursements, right_);
    // Only the home office's own currency has these lines, and it also gets the taller block of 18
    // rows instead of 13.
    if (currency == home_currency && disbursements >= 12) {
        reword(right_, 11, "Research and Developement for X and Y");
        reword(right_, 12, "Market Research expense plus Special Services");
    }
    two_column_rows(currency == home_currency ? home_own_rows : home_foreign_rows, receipts, disbursements);

    clear(left_);
    const int balance = fill_home_lines(model_, currency, ViewKind::balance, left_);
    // The final balance is the last line, wherever the count puts it; with no lines there is
    // nothing to reword.
    if (currency == home_currency && balance >= 1)
        reword(left_, balance, "FINAL BALANCE FOR HOME OFFICE CURRENCY");
    for (int i = 1; i <= balance; ++i) one_column_row(left_, i);
}

void ReportWriter::home_final_block() {
    unit_.record("0FINAL RESULTS (IN " + name16(names().currency_name(home_currency)) + ")" + " FOR: " +
                 name16(names().area_name(home_office)));
    unit_.empty_record();
    clear(left_);
    fill_home_final_lines(model_, left_);
    final_rows();
}

}  // namespace

ReportHeadings report_headings() {
    ReportHeadings headings;
    headings.authors.assign(platform::setting_or("HEADING_AUTHORS", std::string(default_authors)));
    headings.title.assign(platform::setting_or("HEADING_TITLE", std::string(default_title)));
    headings.institution.assign(platform::setting_or("HEADING_INSTITUTION", std::string(default_institution)));
    return headings;
}

ReportSetup installed_report_setup() { return {report_headings(), platform::local_time_now}; }

int printed_currency_count(const CompanyData& company) {
    // Currency 5 gets its pages exactly when it is in use, as everywhere
    // else (a record 9 between 0 and 1 included).
    return shared::currency5_in_use(company.extra_currency_count) ? 5 : 4;
}

// The area's own currency is skipped in the loop because the local block covers it. For area 2
// with currency 5 in use, page 1 has the estimates, page 2 currencies 1, 3 and 4, page 3 currency
// 5, and page 4 the local block and final results; without currency 5 there are three pages.
std::string area_report(PlannerModel& model, int area, const ReportSetup& setup) {
    ReportWriter report(model, setup);
    report.opening(area);
    const int currencies = printed_currency_count(model.company);
    for (int c = 1; c <= currencies; ++c) {
        if (c == area) continue;
        if (c == 5) report.page_heading();
        report.area_currency_block(area, c);
    }
    report.page_heading();
    report.company_line();
    report.area_local_block(area);
    report.area_final_block(area);
    return report.close();
}

// Two currencies share a page: 1 and 2 follow the opening heading, 3 and 4 get the next page, and
// 5, if in use, one to itself. With the estimates and the final results that makes four pages, or
// five.
std::string home_office_report(PlannerModel& model, const ReportSetup& setup) {
    ReportWriter report(model, setup);
    report.opening(home_office);
    const int currencies = printed_currency_count(model.company);
    for (int c = 1; c <= currencies; ++c) {
        if (c == 3 || c == 5) report.page_heading();
        report.home_block(c);
    }
    report.page_heading();
    report.home_final_block();
    return report.close();
}

}  // namespace planner
