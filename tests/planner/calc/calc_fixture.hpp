// Helpers for the calculation tests: form records built field by field, a
// drive folder holding the forms files, and a model with a few rates set.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "planner/data/planner_data.hpp"
#include "test_support/temp_folder.hpp"

namespace calc_test {

// A fixed-length record, blank-padded, with fields placed by 1-based position.
struct Record {
    std::string text;
    explicit Record(std::string_view start, std::size_t length = 140) : text(length, ' ') { at(1, start); }
    // Text starting at `pos`.
    Record& at(int pos, std::string_view s) {
        text.replace(static_cast<std::size_t>(pos - 1), s.size(), s);
        return *this;
    }
    // Text right-aligned in positions first..last.
    Record& right(int first, int last, std::string_view s) {
        const auto width = static_cast<std::size_t>(last - first + 1);
        return at(first, std::string(width - std::min(width, s.size()), ' ') + std::string(s));
    }
    operator std::string_view() const { return text; }
};

// A decision form: position 1 blank, the code in 2-3.
inline Record form(std::string_view code) { return Record(" " + std::string(code)); }

inline std::string header(int last, int period, int company, std::size_t length = 140) {
    Record r("", length);
    r.right(1, 10, std::to_string(last)).right(11, 20, std::to_string(period)).right(21, 30, std::to_string(company));
    return r.text;
}

// A folder mapped to drive T:, removed at the end of the test.
class TempDrive {
public:
    // The records, each ended by CR LF, as the file `name` on the drive.
    void write(const std::string& name, const std::vector<std::string>& records) const {
        std::string bytes;
        for (const auto& r : records) bytes += r + "\r\n";
        test_support::TempFolder::write(folder_ / name, bytes);
    }
    const std::filesystem::path& dir() const { return folder_.path(); }

private:
    test_support::TempFolder folder_{'T'};
};

// Points the model's forms files at drive T:.
inline void use_drive_t(planner::PlannerData& m) {
    m.files.decision_forms.assign("T:DECFOR.TXT");
    m.files.future_transactions.assign("T:DECFOR.FUT");
    m.files.other_forms.assign("T:DECFOR.OTH");
}

// Forms for company 3, period 7 (data of period 6), exchange rates of a
// two-to-one world: currency c is worth c units of currency 1.
inline void set_up_company(planner::PlannerData& m) {
    m.calc.forms_company = 3;
    m.calc.forms_period = 7;
    m.company.current_period = 6;
    m.company.extra_currency_count = 1;
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 5; ++j) m.company.exchange_rate(i, j) = static_cast<double>(i) / j;
}

// The first unbookable record's description, without the padding.
inline std::string first_skipped(const planner::PlannerData& m) {
    std::string s = m.calc.skipped.first.str();
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

}  // namespace calc_test
