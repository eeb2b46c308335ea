/*
 * Reads values out of a file of fixed records whose first record holds the period count. Opening
 * checks that the file exists, then the constructor turns the count into a window and compares the
 * file's length with what that window needs. After that, value() only has to turn a period and a
 * record within its block into a record number.
 */
#include "grapher/history_file.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "shared/text.hpp"

namespace grapher {

namespace {

// Takes the first four bytes as little-endian whatever the host's byte order: 05 00 00 00 gives 5.
// The memcpy keeps the bit pattern, so FF FF FF FF gives -1.
int read_int32(std::string_view record) {
    std::uint32_t bits = 0;
    for (int b = 3; b >= 0; --b) bits = (bits << 8) | static_cast<unsigned char>(record[static_cast<std::size_t>(b)]);
    std::int32_t value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

// 30 periods give first 19, last 30 and n 12; 5 give 1, 5 and 5. With 0 the window is 1 to 0, so a
// loop over it does nothing.
ChartWindow chart_window(int period_count) {
    ChartWindow w;
    w.last = std::max(0, period_count);
    w.first = std::max(1, w.last - 11);
    w.n = w.last - w.first + 1;
    if (w.n < 0) w.n = 0;
    return w;
}

HistoryFile::HistoryFile(std::string_view file_name) : file_(file_name) {
    const int periods = read_int32(file_.record(1));
    if (periods < 0)
        throw platform::FileError(file_.display_name() + ": record 1 holds a negative number of periods (" +
                                  std::to_string(periods) + ")");
    window_ = chart_window(periods);
    // Every period of the window must be there in full, so that a short file
    // is refused before anything is drawn from it.
    const long long needed = 1LL + static_cast<long long>(history_block_records) * window_.last;
    if (window_.n > 0 && static_cast<long long>(file_.record_count()) < needed)
        throw platform::FileError(file_.display_name() + ": too short for " + std::to_string(periods) +
                                  " periods (record " + std::to_string(needed) + " missing)");
}

double HistoryFile::value(int period, int k, int place) const {
    // Period, k and place count from 1. The header is record 1, so k = 1 of period 1 is record 2,
    // and of period 2 record 39 + 1 + 1 = 41.
    const std::size_t record = static_cast<std::size_t>(history_block_records) * static_cast<std::size_t>(period - 1) + 1 +
                               static_cast<std::size_t>(k);
    return platform::get_double(file_.record(record), static_cast<std::size_t>(place - 1));
}

HistoryFile open_history_file(std::string_view file_name) {
    if (!platform::file_exists(file_name))
        throw platform::FileError(std::string(shared::without_trailing_blanks(file_name)) + ": history file not found");
    return HistoryFile(file_name);
}

}  // namespace grapher
