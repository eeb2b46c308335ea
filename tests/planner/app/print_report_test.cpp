/*
 * Compares whole printed reports byte for byte with paper written out by hand, then checks single
 * rules of the layout on chosen lines. The helpers append records to a Paper in the order they are
 * printed, the first character of a record being its carriage control, and Paper::bytes() turns
 * them into what the printer receives. The company starts with all amounts at 0 and a test sets
 * just a few, so an amount that lands in a wrong line shows up twice: where it is missing and
 * where it does not belong. The helpers depend on being called in page order.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "planner/app/print_reports.hpp"
#include "print_fixture.hpp"

using namespace print_test;

namespace {

const std::string blank132(132, ' ');
// An amount of 0 is printed as "0." at the right of its ten positions, not left blank.
const std::string zero = printed(0);
// Stands in the report for an amount too wide for its ten positions.
const std::string stars = "**********";

// Page heading: authors at 56-76, PERIOD at 112-121, title at 46-85, date
// and time at 112-127, then the institution line and an empty record.
void heading(Paper& p, int page) {
    // The "1" starts a new page. placed() overwrites without shifting, so the two texts can be set
    // in either order as long as they do not overlap.
    p.add("1" + placed(placed(blank132, 56, "T. TESTER & A. AUTHOR"), 112, "PERIOD:  7"));
    // The fixture's clock gives March 4, 9:05: month first, with zeros in front of single digits.
    p.add(" " + placed(placed(blank132, 46, "PLANNING GAME"), 112, "03/04/2026 09:05"));
    // T = "TEST COLLEGE: QUARTERLY PLAN", L = 28, B = (132 - 28) / 2 - 15 = 37.
    const std::string field = placed(std::string(96, ' '), 37, "TEST COLLEGE: QUARTERLY PLAN");
    // The words before the field take 15 positions, which is why B subtracts 15: place 37 of the
    // field is position 15 + 37 = 52 of the line, or (132 - 28) / 2. The page number has three
    // digits after a blank, enough here for pages up to 99.
    p.add(" TRAVONA 2000 --" + field + "PAGE:" + (page < 10 ? " 00" : " 0") + std::to_string(page));
    p.empty();
}

// The title is cut to its first 32 characters, in the middle of a word.
const std::string company_name32 = "ACME TRADING COMPANY OF THE NORT";

void company_line(Paper& p) { p.add(" CASH FOR COMPANY  3 : " + company_name32); }

// A row given by its caption alone expects an amount of 0, so the tables below spell out just the
// amounts a test has set.
struct Row {
    std::string caption;
    std::string value = zero;
};

// The name must come already right-aligned in 16 positions; it is not padded here. The "0" before
// each line leaves a blank line between the rows, and the rule of 16 underscores is followed by
// one more blank that belongs to the record.
void estimates_page(Paper& p, const std::string& area_right16, const std::vector<Row>& lines) {
    heading(p, 1);
    p.empty();
    p.add("0COMPANY  3 : " + company_name32 + " ESTIMATES FOR " + area_right16);
    p.empty();
    p.empty();
    for (const auto& l : lines)
        p.add("0" + padded(l.caption, 50) + ":" + l.value + std::string(10, ' ') + std::string(16, '_') + " ");
}

void block_title(Paper& p, const std::string& title) {
    p.add("0" + title);
    p.empty();
    // Lines up with the rows of two_columns(): 50 positions of caption, a separator, 10 for the
    // receipt, a bar, 10 for the disbursement and 2 more before the right-hand caption. With that
    // caption's 50 this makes the 124 of the rule below.
    p.add(" RECEIPTS" + std::string(42, ' ') + " " + std::string(10, ' ') + "|" + std::string(10, ' ') +
          "  DISBURSEMENTS");
    p.add(" " + std::string(124, '-'));
}

// Both sides share one record per row, so the shorter one has to be filled with with_empty()
// first. A failed ASSERT leaves just this helper, not the test; the rows are then missing and the
// final comparison fails too.
void two_columns(Paper& p, const std::vector<Row>& in, const std::vector<Row>& out) {
    ASSERT_EQ(in.size(), out.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        p.add(" " + padded(in[i].caption, 50) + "|" + in[i].value + "|" + out[i].value + "| " +
              padded(out[i].caption, 50));
}

// A row is 50 + 1 + 10 + 1 = 62 positions wide, the width of rule62().
void one_column(Paper& p, const std::vector<Row>& rows) {
    for (const auto& r : rows) p.add(" " + padded(r.caption, 50) + "|" + r.value + "|");
}

void rule62(Paper& p) { p.add(" " + std::string(62, '-')); }

// `empty` blank rows of value 0.
std::vector<Row> with_empty(std::vector<Row> rows, std::size_t before_last, std::size_t empty) {
    // Inserts in front of index `before_last`, so that the total stays in the last row. With 12
    // rows, index 11 and 14 empty ones, the total moves from row 12 to row 26. An empty row still
    // prints its amount of 0.
    rows.insert(rows.begin() + static_cast<long>(before_last), empty, Row{""});
    return rows;
}

// Needs ten values: the holdings in currencies 1 to 5, then the five lines from total cash to
// final cash. Currency 5 is listed here even when it is not in use and has no block of its own.
void final_rows(Paper& p, const std::vector<std::string>& values) {
    rule62(p);
    const char* names[] = {"CROWN", "PESO", "MARK", "DOLLAR", "(NOT USED)"};
    std::vector<Row> holdings;
    for (int i = 0; i < 5; ++i) holdings.push_back({std::string("Value of Holdings Currency: ") + names[i], values[i]});
    one_column(p, holdings);
    rule62(p);
    one_column(p, {{"Total Cash before Supplier Credit", values[5]},
                   {"Supplier Credit", values[6]},
                   {"Interest on Supplier Credit", values[7]},
                   {"Total Supplier Credit", values[8]},
                   {"FINAL CASH", values[9]}});
    rule62(p);
}

// Area 1 of the fixture with a handful of amounts, each in a different line.
void fill_area_one(planner::PlannerModel& m) {
    auto& e = m.estimates;
    // Indices run so that this is the first line of the estimates page.
    e.sales_units_estimate(1, 1, 1) = 500;
    e.unit_production_cost(1, 1, 1, 1) = 12.25;
    // Expected as 100 on a line whose caption says there is no production: the caption depends on
    // the production digit, the amount is printed regardless.
    e.unit_production_cost(2, 3, 2, 1) = 99.5;
    e.other_expenses(1) = 1234567;
    e.other_expenses(2) = 777;  // another area: not on this page
    // Shown in the caption as 1234: units are cut to a whole number, while amounts are rounded.
    // The digit 2 set next appears as the X2 of the same caption.
    m.company.production_units(1, 1, 1, 1) = 1234.7;
    m.company.production_digit(1, 1, 1) = 2;

    auto& fx = m.calc.area_fx_flow;  // slots of area 1: currencies 2, 3, 4, 5
    fx(1, 1, 1, 1) = 100;
    fx(1, 1, 1, 7) = 7;
    fx(1, 1, 1, 11) = 107;
    fx(1, 1, 2, 6) = 60.4;
    fx(1, 1, 2, 11) = 60.4;
    fx(1, 1, 1, 12) = 46.6;
    fx(1, 1, 1, 13) = 0.5;
    fx(1, 1, 1, 14) = 47.1;
    fx(1, 3, 1, 3) = 2500;
    fx(1, 3, 2, 2) = -12;
    fx(1, 4, 1, 1) = 555;  // currency 5, not in use

    auto& local = m.calc.area_local_flow;
    // A half again, expected as 1235; rounding to the even neighbour would give 1234.
    local(1, 1, 1) = 1234.5;
    local(1, 1, 2) = 1e9;  // does not fit in 10 positions
    local(1, 1, 11) = 11;
    local(1, 1, 26) = 1e9 + 1245.5;
    local(1, 2, 6) = 6;
    local(1, 2, 16) = 16;
    // Expected as -18, so halves move away from zero below it as well. The total of this side is 6
    // + 16 - 17.5 + 20 + 23 = 47.5, printed as 48.
    local(1, 2, 17) = -17.5;
    local(1, 2, 20) = 20;
    local(1, 2, 23) = 23;
    local(1, 2, 26) = 47.5;
    // The six balance lines get 2700 to 3200 and the ten final results -1 to -10, so two lines
    // printed in the wrong order cannot go unnoticed.
    for (int line = 27; line <= 32; ++line) local(1, 1, line) = line * 100;
    for (int i = 1; i <= 10; ++i) m.calc.area_final(1, i) = -i;
}

}  // namespace

TEST(PrintedReports, AreaOneReportIsByteExact) {
    auto m = small_company();
    fill_area_one(*m);
    std::string report = planner::area_report(*m, 1, fixed_setup());

    Paper p;
    // The printer codes are the first record, before any page. As a blank right after opening
    // sends nothing, they are the very first bytes of the report.
    p.add(" " + fixture_codes());
    // Captions are compared with their spelling and inner spacing, so a caption changed in the
    // report has to be changed here as well. The production lines run by product, then plant, with
    // two lines for each plant.
    std::vector<Row> estimates = {
        {"UNITS of ALPHA standard, sales estimate", printed(500)},
        {"UNITS of ALPHA deluxe,   sales extimate"},
        {"UNITS of BETA standard, sale estimate"},
        {"UNITS of BETA deluxe,   sale estimate"},
        {"C & A cost expected for ALPHA"},
        {"C & A cost expected for BETA"},
        {"UNIT production cost-X2 in plant 1 (  1234 UNITS)", printed(12)},
        {"No production of    -X  in plant 1"},
        {"No production of    -X  in plant 2"},
        {"No production of    -X  in plant 2"},
        {"No production of    -X  in plant 3"},
        {"No production of    -X  in plant 3"},
        {"No production of    -Y  in plant 1"},
        {"No production of    -Y  in plant 1"},
        {"No production of    -Y  in plant 2"},
        {"No production of    -Y  in plant 2"},
        {"No production of    -Y  in plant 3"},
        {"No production of    -Y  in plant 3", printed(100)},
        {"Components expediting - Total Cost"},
        {"Sales expediting, Inter-co.sales -ALPHA"},
        {"Sales expediting, Inter-co.sales -BETA"},
        {"Inventory Carrying Cost - ALPHA"},
        {"Inventory Carrying Cost - BETA"},
        {"Fixed factory cost      - ALPHA"},
        {"Fixed factory cost      - BETA"},
        {"Other Expenses -Local Currency- for contingencies", printed(1234567)},
    };
    estimates_page(p, "       NORTHLAND", estimates);

    heading(p, 2);
    company_line(p);
    // Foreign currencies 2, 3 and 4 in their slots 1, 2 and 3; no currency 5.
    struct Foreign {
        // The maps go from the line number in the model to the printed text; a line without an
        // entry is expected as 0. Balance lines keep their numbers 12 to 14.
        int currency;
        std::string name;
        std::map<int, std::string> in, out, balance;
    };
    const Foreign foreign[] = {
        {2, "PESO", {{1, printed(100)}, {7, printed(7)}, {11, printed(107)}}, {{6, printed(60)}, {11, printed(60)}},
         {{12, printed(47)}, {13, printed(1)}, {14, printed(47)}}},
        {3, "MARK", {}, {}, {}},
        {4, "DOLLAR", {{3, printed(2500)}}, {{2, printed(-12)}}, {}},
    };
    for (const auto& f : foreign) {
        const std::string n16 = padded(f.name, 16);
        // The area name is right-aligned in 16 positions here, but left-aligned in the titles of
        // the local currency page.
        block_title(p, "CASH FOR CURRENCY " + std::to_string(f.currency) + " : " + n16 + " IN AREA 1 :        NORTHLAND");
        auto value = [](const std::map<int, std::string>& values, int line) {
            auto it = values.find(line);
            return it == values.end() ? zero : it->second;
        };
        const char* in_captions[] = {"Initial Holdings", "Accounts Receivable, for this period",
                                     "From Home Office - Transfers", "Industrial Sales", "Services Payments IN",
                                     "Plants to be sold"};
        const char* out_captions[] = {"Accounts Payable, to be paid this period", "To Home Office or Repatriation",
                                      "Industrial Purchases", "Service Payments OUT",
                                      "Plants to be purchased (Intercompany)"};
        std::vector<Row> in, out;
        // Both sides have 11 rows with the total last. Receipts name 7 lines and leave 8 to 10
        // without caption; disbursements name 6 and leave 7 to 10.
        for (int line = 1; line <= 6; ++line) in.push_back({in_captions[line - 1], value(f.in, line)});
        in.push_back({f.name + " purchase", value(f.in, 7)});
        for (int line = 8; line <= 10; ++line) in.push_back({""});
        in.push_back({"INITIAL HOLDINGS+RECEIPTS", value(f.in, 11)});
        for (int line = 1; line <= 5; ++line) out.push_back({out_captions[line - 1], value(f.out, line)});
        out.push_back({f.name + " sale", value(f.out, 6)});
        for (int line = 7; line <= 10; ++line) out.push_back({""});
        out.push_back({"TOTAL DISBURSEMENTS", value(f.out, 11)});
        two_columns(p, in, out);
        one_column(p, {{"Balance before interest", value(f.balance, 12)},
                       {"Interest on Positive Balance", value(f.balance, 13)},
                       {"FINAL BALANCE FOR THIS CURRENCY", value(f.balance, 14)}});
    }

    heading(p, 3);
    company_line(p);
    block_title(p, "CASH FLOW FOR LOCAL CURRENCY: " + padded("CROWN", 16) + " IN AREA 1 : " + padded("NORTHLAND", 16));
    // Shows the rounding of 1234.5 and the stars for the two amounts that do not fit.
    std::vector<Row> in = {{"Initial Holdings", printed(1235)},
                           {"Consumer Sales (cash part)", stars},
                           {"Area Bank Loan"},
                           {"Government Securities, last period"},
                           {"Interest on Government Securities"},
                           {"Accounts Receivable, for this period"},
                           {"Local Currency From Home Office"},
                           {"Industrial Sales"},
                           {"Services Payments IN"},
                           {"Plants to be sold"},
                           {"Foreign Currency sold", printed(11)},
                           {"INITIAL HOLDINGS+RECEIPTS", stars}};
    std::vector<Row> out = {{"Supplier Credit from last period"},
                            {"Commercial & Administrative Expense"},
                            {"Fixed Cost of Plants"},
                            {"Production Costs (cash part)"},
                            {"Component Expediting Expense"},
                            {"Sales Expediting Expense (only Intercompany)", printed(6)},
                            {"Inventory Cost"},
                            {"Transfer Cost"},
                            {"Exchange Commission to be Paid"},
                            {"Area Bank Loan from last period"},
                            {"Advertising"},
                            {"New Plants under construction"},
                            {"Methods Improvements"},
                            {"Area Government Securities"},
                            {"Local Bank interest to be paid"},
                            {"Account Payable, to be paid this period", printed(16)},
                            {"To Home Office or Repatriation", printed(-18)},
                            {"Industrial Purchases"},
                            {"Service Payments OUT"},
                            {"Plants to be purchased (Intercompany)", printed(20)},
                            {"Foreign Currency purchased"},
                            {"Interest Paid on Negative foreign currency balance"},
                            {"Other Expenses (for contingencies)", printed(23)},
                            {"TOTAL DISBURSEMENTS", printed(48)}};
    // Both sides are brought to 26 rows, the number of the total line in the model: 12 + 14 and 24
    // + 2.
    two_columns(p, with_empty(in, 11, 14), with_empty(out, 23, 2));
    p.add(" " + std::string(124, '-'));
    one_column(p, {{"Balance before interest", printed(2700)},
                   {"Interest on Positive Balance", printed(2800)},
                   {"Interest on Negative Balance", printed(2900)},
                   {"Balance before Supplier Credit", printed(3000)},
                   {"Supplier Credit, principal", printed(3100)},
                   {"FINAL BALANCE FOR THIS CURRENCY", printed(3200)}});
    rule62(p);

    // The final results follow on page 3 without a heading of their own; in the home office report
    // they get a new page.
    p.empty();
    p.add("0FINAL RESULTS (IN LOCAL CURRENCY: " + padded("CROWN", 16) + ") FOR AREA: " + padded("NORTHLAND", 16));
    p.empty();
    final_rows(p, {printed(-1), printed(-2), printed(-3), printed(-4), printed(-5), printed(-6), printed(-7),
                   printed(-8), printed(-9), printed(-10)});

    EXPECT_EQ(report, p.bytes());
}

TEST(PrintedReports, HomeOfficeReportIsByteExact) {
    auto m = small_company();
    m->estimates.licence_income_estimate(2) = 4000;
    m->estimates.market_research_estimate = 350.5;
    auto& h = m->calc.home_flow;
    h(1, 1, 9) = 19;     // CROWN purchase
    h(1, 2, 9) = 29;     // CROWN sale
    h(1, 2, 20) = 220;   // licence expense
    h(1, 1, 29) = 129;   // final balance for CROWN
    h(4, 1, 12) = 412;   // from currency sold in W3
    h(4, 2, 14) = 414;   // research and development
    h(4, 2, 15) = 415;   // market research
    h(4, 2, 19) = 419;   // supplier credit from last period
    h(4, 1, 30) = 430;
    // Printed in two places: as the principal in the block of currency 4 and as the supplier
    // credit of the final results.
    m->calc.home_final(7) = 1500;
    m->calc.home_final(10) = 2000;
    std::string report = planner::home_office_report(*m, fixed_setup());

    Paper p;
    p.add(" " + fixture_codes());
    estimates_page(p, "    ACME TRADING",
                   {{"INCOME from restricted licenses in CROWN"},
                    {"INCOME from restricted licenses in PESO", printed(4000)},
                    {"INCOME from restricted licenses in MARK"},
                    {"INCOME from restricted licenses in DOLLAR"},
                    {"INCOME from restricted licenses in (NOT USED)"},
                    {"EXPENSE for obligatory Market Research", printed(351)}});
    heading(p, 2);
    company_line(p);

    const char* names[] = {"CROWN", "PESO", "MARK", "DOLLAR"};
    for (int c = 1; c <= 4; ++c) {
        // Two currencies to a page: 1 and 2 on page 2, 3 and 4 on page 3. The company line stands
        // on page 2 alone, so it is not repeated with this heading.
        if (c == 3) heading(p, 3);
        const std::string name = names[c - 1];
        block_title(p, "CASH FOR CURRENCY " + std::to_string(c) + ": " + padded(name, 16) + " IN     ACME TRADING");
        std::vector<Row> in = {{"Initial Holdings"},
                               {"Repatriation or To Home Office from Areas"},
                               {"Interests on Government Securities"},
                               {"Bonds Issued"},
                               {"Bank Loans"},
                               {"Payments received from Inter-Company Loans"},
                               {"Payments IN from Hedging"},
                               {"Services Payments IN"},
                               {"Inter-Company Loans (Borrowing)"},
                               {"Last period Government Securities"},
                               {name + " purchase", c == 1 ? printed(19) : zero},
                               {"License Income"},
                               {"INITIAL HOLDINGS+RECEIPTS"}};
        // These seven lines are common to all currencies; what follows them depends on whether the
        // currency is 4, the home office's own.
        std::vector<Row> out = {{"From Home Office to Areas"},
                                {"Investment in Government Securities"},
                                {"Payments on Bonds"},
                                {"Payments on Loans"},
                                {"Inter-Company Loans (Lending)"},
                                {"Payments OUT from Hedging"},
                                {"Services Payments OUT"}};
        if (c != 4) {
            out.push_back({name + " sale", c == 1 ? printed(29) : zero});
            out.push_back({"License Expense", c == 1 ? printed(220) : zero});
            out.push_back({"TOTAL DISBURSEMENTS"});
            // Ten disbursements and 3 empty rows in front of the total match the 13 receipts.
            two_columns(p, in, with_empty(out, 9, 3));
            one_column(p, {{"Balance before interest"},
                           {"Interest on Balance"},
                           {"FINAL BALANCE FOR " + name, c == 1 ? printed(129) : zero}});
            continue;
        }
        // For currency 4 this replaces the purchase line, row 11. The eleven lines added below
        // bring the disbursements to 18, so here it is the receipts that need 5 empty rows.
        in[10] = {"From Currency sold in W3", printed(412)};
        const std::vector<Row> more = {{"Foreign Currency purchased"},
                                       {"License Expense"},
                                       {"Exchange Commission to be Paid"},
                                       {"Research and Developement for X and Y", printed(414)},
                                       {"Market Research expense plus Special Services", printed(415)},
                                       {"Obligatory Market Research (not included in H1)"},
                                       {"Dividends to be Paid"},
                                       {"Account Payable, to be paid this period"},
                                       {"Interest Paid on Negative foreign currency balance"},
                                       {"Supplier Credit from last period", printed(419)},
                                       {"TOTAL DISBURSEMENTS"}};
        out.insert(out.end(), more.begin(), more.end());
        two_columns(p, with_empty(in, 12, 5), out);
        // Currency 4 has five closing lines instead of three, because supplier credit is settled
        // in it.
        one_column(p, {{"Balance before interest"},
                       {"Interest on Balance"},
                       {"Balance before Supplier Credit"},
                       {"Supplier Credit, principal", printed(1500)},
                       {"FINAL BALANCE FOR HOME OFFICE CURRENCY", printed(430)}});
    }

    heading(p, 4);
    p.add("0FINAL RESULTS (IN " + padded("DOLLAR", 16) + ") FOR: " + padded("ACME TRADING", 16));
    p.empty();
    final_rows(p, {zero, zero, zero, zero, zero, zero, printed(1500), zero, zero, printed(2000)});

    EXPECT_EQ(report, p.bytes());
}

namespace {

std::vector<std::string> report_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    return lines;
}

int count_of(const std::string& bytes, const std::string& text) {
    int n = 0;
    for (std::size_t at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(PrintedReports, NoPeriodTextWhenTheFormsPeriodIsZero) {
    auto m = small_company();
    m->calc.forms_period = 0;
    const auto bytes = planner::area_report(*m, 2, fixed_setup());
    EXPECT_EQ(count_of(bytes, "PERIOD:"), 0);
    // The authors still stand in their place on the page's first line.
    const auto lines = report_lines(bytes);
    ASSERT_GT(lines.size(), 2u);
    // A "1" record sends CR LF before its form feed, so the line begins with the form feed and the
    // characters after it.
    EXPECT_EQ(lines[1], "\f\b \r" + placed(blank132, 56, "T. TESTER & A. AUTHOR"));
}

TEST(PrintedReports, CurrencyFivePagesOnlyWhenInUse) {
    struct Case {
        double extra_currency;
        int area_pages, home_pages;
    };
    // Area: estimates, foreign currencies, [currency 5,] local currency.
    // Home office: estimates, currencies 1-2, 3-4, [5,] final results.
    // Between 0 and 1 currency 5 is in use, so it gets its pages.
    for (const Case c : {Case{0, 3, 4}, Case{1, 4, 5}, Case{7, 4, 5}, Case{-1, 3, 4}, Case{0.5, 4, 5}}) {
        auto m = small_company();
        m->company.extra_currency_count = c.extra_currency;
        const auto area = planner::area_report(*m, 3, fixed_setup());
        const auto home = planner::home_office_report(*m, fixed_setup());
        // A page sends one form feed and the fixture's printer codes contain none, so counting
        // them counts the pages.
        EXPECT_EQ(count_of(area, "\f"), c.area_pages) << c.extra_currency;
        EXPECT_EQ(count_of(home, "\f"), c.home_pages) << c.extra_currency;
        // The area's page count also tells whether currency 5 is in use for the home office. The
        // two titles differ by the blank before the colon.
        const int blocks_of_five = c.area_pages == 4 ? 1 : 0;
        EXPECT_EQ(count_of(area, "CASH FOR CURRENCY 5 : (NOT USED)"), blocks_of_five) << c.extra_currency;
        EXPECT_EQ(count_of(home, "CASH FOR CURRENCY 5: (NOT USED)"), blocks_of_five) << c.extra_currency;
    }
}

TEST(PrintedReports, InstitutionLineIsCentredOnItsLength) {
    struct Case {
        std::string institution, subtitle;
        int start;  // B = integer part of (132 - L) / 2 - 15
    };
    // For L = 29, 51.5 - 15 = 36.5 is cut to 36. With both texts empty the start is 50 whether or
    // not the trailing blank is counted. The longest text starts at 46 / 2 - 15 = 8 and ends at
    // 93, still inside the field of 96.
    const Case cases[] = {
        {"TEST COLLEGE", "QUARTERLY PLAN", 37},                 // L = 28
        {"TEST COLLEGE", "QUARTERLY PLANS", 36},                // L = 29: 51.5 - 15
        {"", "", 50},                                           // L = 1 (": ")
        {std::string(40, 'I'), std::string(44, 'S'), 8},        // L = 86, the longest
    };
    for (const auto& c : cases) {
        auto m = small_company();
        m->company.report_subtitle.assign(c.subtitle);
        auto setup = fixed_setup();
        setup.headings.institution.assign(c.institution);
        const auto lines = report_lines(planner::home_office_report(*m, setup));
        const std::string text = c.institution + ": " + c.subtitle;
        const std::string field = placed(std::string(96, ' '), c.start, text);
        EXPECT_EQ(lines[3], "TRAVONA 2000 --" + field + "PAGE: 001") << c.institution << "|" << c.subtitle;
    }
}

// The reports leave the model's list changed: entries 1 to 50 come back with blank captions and
// value 0. The marks "KEPT" and -1 prove that the entries from 51 on are not touched by either
// report.
TEST(PrintedReports, OnlyTheFirstFiftyListEntriesAreBlanked) {
    auto m = small_company();
    for (int i = 1; i <= 70; ++i) m->list.caption(i).assign("KEPT"), m->list.value(i) = -1;
    planner::home_office_report(*m, fixed_setup());
    planner::area_report(*m, 1, fixed_setup());
    EXPECT_EQ(m->list.caption(50).str(), std::string(50, ' '));
    EXPECT_EQ(m->list.value(50), 0.0);
    for (int i = 51; i <= 70; ++i) {
        EXPECT_EQ(m->list.caption(i).str().substr(0, 4), "KEPT") << i;
        EXPECT_EQ(m->list.value(i), -1) << i;
    }
}
