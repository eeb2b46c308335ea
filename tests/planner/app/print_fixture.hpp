// A small company for the report tests, and the paper a report should
// produce, written record by record from the report layout itself.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "planner/screens/planner_model.hpp"
#include "planner/app/print_reports.hpp"

namespace print_test {

inline void set_name(shared::Name16& name, int& length, std::string_view text) {
    name.assign(text);
    length = static_cast<int>(text.size());
}

// Names, headings and the decision-forms header; every amount 0.
inline std::unique_ptr<planner::PlannerModel> small_company() {
    auto m = std::make_unique<planner::PlannerModel>();
    auto& n = m->names;
    const char* areas[] = {"NORTHLAND", "SOUTH COAST", "EASTERN PROVINCE", "ACME TRADING"};
    for (int a = 1; a <= 4; ++a) set_name(n.area_name(a), n.area_name_length(a), areas[a - 1]);
    const char* currencies[] = {"CROWN", "PESO", "MARK", "DOLLAR", "(NOT USED)"};
    for (int c = 1; c <= 5; ++c) set_name(n.currency_name(c), n.currency_name_length(c), currencies[c - 1]);
    set_name(n.product_name(1), n.product_name_length(1), "ALPHA");
    set_name(n.product_name(2), n.product_name_length(2), "BETA");
    m->company.company_title.assign("ACME TRADING COMPANY OF THE NORTH AND SOUTH");
    m->company.report_subtitle.assign("QUARTERLY PLAN");
    m->company.extra_currency_count = 0;
    m->calc.forms_period = 7;
    m->calc.forms_company = 3;
    const int codes[] = {27, 40, 115, 49, 55, 72, 256 + 27, 38, 108, 49, 79, 0, 0, 0, 0, 13};
    for (int i = 1; i <= 16; ++i) m->calc.printer_codes(i) = codes[i - 1];
    return m;
}

inline planner::ReportSetup fixed_setup() {
    planner::ReportSetup setup;
    setup.headings.authors.assign("T. TESTER & A. AUTHOR");
    setup.headings.title.assign("PLANNING GAME");
    setup.headings.institution.assign("TEST COLLEGE");
    setup.clock = [] { return platform::LocalTime{2026, 3, 4, 9, 5}; };
    return setup;
}

// The 16 low-order bytes of the fixture's printer codes.
inline std::string fixture_codes() { return std::string("\x1b(s17H\x1b&l1O\0\0\0\0\r", 16); }

// Text placed at a 1-based position of a blank line.
inline std::string placed(std::string line, int position, std::string_view text) {
    line.replace(static_cast<std::size_t>(position - 1), text.size(), text);
    return line;
}

inline std::string padded(std::string_view text, std::size_t width) {
    std::string s(text.substr(0, width));
    s.resize(width, ' ');
    return s;
}

// A whole amount as printed: right-aligned in 10 with the decimal point.
inline std::string printed(long long whole) {
    std::string s = std::to_string(whole) + ".";
    return std::string(10 - s.size(), ' ') + s;
}

// Records in the order printed, and the bytes the printer gets for them.
struct Paper {
    std::vector<std::string> records;

    void add(std::string record) { records.push_back(std::move(record)); }
    void empty() { add(" "); }

    std::string bytes() const {
        std::string out;
        bool first = true;
        for (const auto& r : records) {
            if (r[0] == '1') out += "\r\n\f\b \r";
            else if (r[0] == '0') out += first ? "\r\n" : "\r\n\r\n";
            else if (!first) out += "\r\n";
            out += r.substr(1);
            first = false;
        }
        return out + "\r\n";
    }
};

}  // namespace print_test
