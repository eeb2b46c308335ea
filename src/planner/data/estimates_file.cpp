/*
 * Moves the estimates between memory and their fixed-length records. One mapping, map_estimates,
 * gives each value its record and position, and both directions run through it with a different
 * callback, so a change of layout there reaches loading and saving together. Loading fills a
 * scratch copy that replaces the caller's estimates only after the last value is accepted; saving
 * builds the full byte image first and then swaps the file.
 */
#include "planner/data/estimates_file.hpp"

#include <cmath>
#include <string>

#include "planner/data/usable_value.hpp"
#include "platform/files.hpp"

namespace planner {

namespace {

constexpr std::size_t record_size = platform::BinaryRecordFile::record_size;

// Moves estimate values between the model and the 15 records of the file.
// `io(record, index0, item)` reads or writes one double.
template <class Model, class Io>
void map_estimates(Model& e, Io&& io) {
    // Grade picks the record and area runs fastest: grade 2, product 2, area 1 is record 2, index
    // 3.
    for (int g = 1; g <= 2; ++g)
        for (int p = 1; p <= 2; ++p)
            for (int a = 1; a <= 3; ++a) io(g, 3 * (p - 1) + (a - 1), e.sales_units_estimate(g, p, a));
    // Records 3, 11, 12, 13: area slowest, product fastest.
    auto by_area = [&](int record, auto& table) {
        // Product 1 of area 2 lands at index 2, where the tables ordered by product hold area 3 of
        // product 1.
        for (int a = 1; a <= 3; ++a)
            for (int p = 1; p <= 2; ++p) io(record, 2 * (a - 1) + (p - 1), table(p, a));
    };
    by_area(3, e.ca_cost_estimate);
    // Records 4 to 9, one for each grade and plant: grade 2, plant 3 gives 4 + 3 + 2 = 9.
    for (int g = 1; g <= 2; ++g)
        for (int k = 1; k <= 3; ++k)
            for (int p = 1; p <= 2; ++p)
                for (int a = 1; a <= 3; ++a)
                    io(4 + 3 * (g - 1) + (k - 1), 3 * (p - 1) + (a - 1), e.unit_production_cost(g, k, p, a));
    for (int a = 1; a <= 3; ++a) io(10, a - 1, e.components_expediting_cost(a));
    by_area(11, e.inventory_carrying_cost);
    by_area(12, e.sales_expediting_cost);
    by_area(13, e.fixed_factory_cost);
    for (int a = 1; a <= 3; ++a) io(14, a - 1, e.other_expenses(a));
    for (int c = 1; c <= 5; ++c) io(15, c - 1, e.licence_income_estimate(c));
    // Shares record 15 with the five currencies, taking the sixth place.
    io(15, 5, e.market_research_estimate);
}

}  // namespace

void load_estimates(std::string_view file_name, Estimates& estimates) {
    if (!platform::file_exists(file_name)) {
        // Resetting the whole object keeps values of an earlier load from surviving.
        estimates = Estimates{};
        return;
    }
    // The planner's own file, so the way out is known: without it the
    // planner starts with empty estimates.
    try {
        const platform::BinaryRecordFile file(file_name);
        (void)file.record(estimates_record_count);  // a short file is refused before anything changes
        Estimates loaded;
        map_estimates(loaded, [&](int record, std::size_t index0, double& item) {
            item = platform::get_double(file.record(static_cast<std::size_t>(record)), index0);
            if (const std::string why = unusable_value_reason(item); !why.empty())
                throw platform::FileError(file.display_name() + " record " + std::to_string(record) + ": value " +
                                          std::to_string(index0 + 1) + " " + why);
        });
        estimates = loaded;
    } catch (const platform::FileError& e) {
        const std::string name = platform::shown_name(file_name);
        throw platform::FileError(std::string(e.what()) + "; nothing was written: rename or delete " + name +
                                  " to start with empty estimates");
    }
}

void save_estimates(std::string_view file_name, const Estimates& estimates) {
    platform::replace_file_atomically(file_name, estimates_bytes(estimates));
}

std::string estimates_bytes(const Estimates& estimates) {
    // Positions no estimate uses, such as the last three of record 10, stay zero bytes.
    std::string bytes(estimates_record_count * record_size, '\0');
    map_estimates(estimates, [&](int record, std::size_t index0, const double& item) {
        std::string rec = bytes.substr((static_cast<std::size_t>(record) - 1) * record_size, record_size);
        platform::put_double(rec, index0, item);
        bytes.replace((static_cast<std::size_t>(record) - 1) * record_size, record_size, rec);
    });
    return bytes;
}

}  // namespace planner
