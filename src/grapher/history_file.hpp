// The history file COMPANY.DBK: a header record with the number of periods,
// then 39 records of six doubles per period.
#pragma once

#include <string_view>

#include "platform/files.hpp"

namespace grapher {

inline constexpr int history_block_records = 39;

// The last (at most) twelve periods: window index t = p - first + 1.
struct ChartWindow {
    int first = 1;
    int last = 0;
    int n = 0;
};

ChartWindow chart_window(int period_count);

// The history file read whole; every record read is checked, so a short or
// damaged file ends in a platform::FileError naming the file and record.
class HistoryFile {
public:
    explicit HistoryFile(std::string_view file_name);
    const ChartWindow& window() const { return window_; }
    // Place 1..6 of record k (1..39) of period p's block.
    double value(int period, int k, int place) const;
    // The value of product p (1, 2) and area a (1..3) in record k.
    double value(int period, int k, int product, int area) const {
        return value(period, k, 3 * (product - 1) + area);
    }

private:
    platform::BinaryRecordFile file_;
    ChartWindow window_;
};

// Opens the history file under `file_name` (existing file only) and finds
// the chart window; throws platform::FileError with a message for the user.
HistoryFile open_history_file(std::string_view file_name);

}  // namespace grapher
