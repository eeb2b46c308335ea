/*
 * Generates a binary file of yearless, numbered periods from a short description. The first pass
 * reads every line into a table of series indexed by record number and checks it; the second
 * computes the periods in order and writes each value at its place in a zero-filled buffer. Within
 * a period the records are computed in rising number, which running totals depend on, and their
 * sums are carried from one period to the next.
 */
#include "history_source.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "desc_text.hpp"

namespace sample {
namespace {

// Six values of eight bytes each fill a record exactly.
constexpr int record_bytes = 48;
constexpr int max_periods = 99;

// Holds either a growth series or, when cumulative_of is non-empty, a running total, which leaves
// growth, wiggle and first unused.
struct Series {
    bool described = false;
    double growth = 0;
    double wiggle = 0;
    std::array<double, 6> first{};
    bool whole = true;
    std::vector<int> cumulative_of;  // non-empty for a running total
};

std::optional<int> parse_block_record(std::string_view token) {
    const auto number = parse_number(token);
    // The range is checked before the cast, since converting a double that int cannot hold is
    // undefined.
    if (!number || *number != std::trunc(*number) || *number < 1 || *number > history_block_records)
        return std::nullopt;
    return static_cast<int>(*number);
}

// Writes the lowest byte first whatever the machine's own byte order: 15 in four bytes becomes 0F
// 00 00 00.
void put_le(std::string& bytes, std::size_t offset, std::uint64_t bits, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>(bits & 0xFF);
        bits >>= 8;
    }
}

// The growth factor is 1 in period 1, but the wiggle applies there too. With first value 100,
// growth 10 and wiggle 0, period 3 gives 100 × 1.1² = 121.
double grown(const Series& s, int k, int period, int place) {
    const double v = s.first[static_cast<std::size_t>(place)] * std::pow(1 + s.growth / 100, period - 1) *
                     (1 + s.wiggle / 100 * std::sin(0.9 * period + k));
    return s.whole ? std::round(v) : std::round(v * 100) / 100;
}

}  // namespace

std::string build_history_file(std::string_view file_label, std::string_view description) {
    // -1 means no periods line yet; 0 is a valid count and gives a file of the first record alone.
    int periods = -1;
    // One element more than there are records, so record K is at index K and index 0 stays unused.
    std::array<Series, history_block_records + 1> series{};
    for (const auto& line : read_description(file_label, description)) {
        const std::string at = where(file_label, line.number);
        const auto& t = line.tokens;
        if (t.front() == "periods") {
            const auto n = t.size() == 2 ? parse_number(t[1]) : std::nullopt;
            if (periods >= 0) throw DescriptionError(at + ": periods given twice");
            if (!n || *n != std::trunc(*n) || *n < 0 || *n > max_periods)
                throw DescriptionError(at + ": periods takes a whole number 0.." + std::to_string(max_periods));
            periods = static_cast<int>(*n);
            continue;
        }
        const auto k = parse_block_record(t.front());
        if (!k)
            throw DescriptionError(at + ": \"" + t.front() + "\" is not a record of the period block (1.." +
                                   std::to_string(history_block_records) + ")");
        Series& s = series[static_cast<std::size_t>(*k)];
        if (s.described) throw DescriptionError(at + ": record " + std::to_string(*k) + " is described twice");
        s.described = true;
        if (t.size() >= 2 && t[1] == "cumulative") {
            for (std::size_t i = 2; i < t.size(); ++i) {
                const auto of = parse_block_record(t[i]);
                // Only lower record numbers are allowed, because their values are computed first
                // in each period. The order of the description lines does not matter.
                if (!of || *of >= *k)
                    throw DescriptionError(at + ": a running total adds records described before it, not \"" +
                                           t[i] + "\"");
                s.cumulative_of.push_back(*of);
            }
            if (s.cumulative_of.empty()) throw DescriptionError(at + ": cumulative of which records?");
            continue;
        }
        if (t.size() != 9)
            throw DescriptionError(at + ": expected the growth %, the wiggle % and six values");
        std::array<double, 8> numbers{};
        for (std::size_t i = 1; i < t.size(); ++i) {
            const auto v = parse_number(t[i]);
            if (!v) throw DescriptionError(at + ": \"" + t[i] + "\" is not a number");
            numbers[i - 1] = *v;
        }
        s.growth = numbers[0];
        s.wiggle = numbers[1];
        for (std::size_t i = 0; i < 6; ++i) {
            s.first[i] = numbers[i + 2];
            // One fractional value switches all six places of the record to rounding by cents.
            if (s.first[i] != std::trunc(s.first[i])) s.whole = false;
        }
    }
    if (periods < 0) throw DescriptionError(std::string(file_label) + ": no \"periods\" line");

    // 15 periods give 1 + 15 × 39 = 586 records, or 28128 bytes.
    const std::size_t total_records = 1 + static_cast<std::size_t>(periods) * history_block_records;
    std::string bytes(total_records * record_bytes, '\0');
    put_le(bytes, 0, static_cast<std::uint32_t>(periods), 4);

    // values(k)[place] of the period being written; running totals carried across periods
    std::array<std::array<double, 6>, history_block_records + 1> running{};
    for (int p = 1; p <= periods; ++p) {
        std::array<std::array<double, 6>, history_block_records + 1> values{};
        for (int k = 1; k <= history_block_records; ++k) {
            const Series& s = series[static_cast<std::size_t>(k)];
            for (int place = 0; place < 6; ++place) {
                double v = 0;
                if (!s.cumulative_of.empty()) {
                    for (int of : s.cumulative_of) v += values[static_cast<std::size_t>(of)][static_cast<std::size_t>(place)];
                    // Adds this period's sum to the earlier ones: sources of 10 and 5, then 11 and
                    // 6, give 15 and then 32. The total is not rounded again.
                    running[static_cast<std::size_t>(k)][static_cast<std::size_t>(place)] += v;
                    v = running[static_cast<std::size_t>(k)][static_cast<std::size_t>(place)];
                } else if (s.described) {
                    v = grown(s, k, p, place);
                }
                // Stored even for totals, so a later record can add up a running total as well.
                values[static_cast<std::size_t>(k)][static_cast<std::size_t>(place)] = v;
                // Counts records from 1: period 2, K = 1 is record 41 and starts at byte 40 × 48 =
                // 1920.
                const std::size_t record = static_cast<std::size_t>(history_block_records * (p - 1) + 1 + k);
                put_le(bytes, (record - 1) * record_bytes + static_cast<std::size_t>(place) * 8,
                       std::bit_cast<std::uint64_t>(v), 8);
            }
        }
    }
    return bytes;
}

}  // namespace sample
