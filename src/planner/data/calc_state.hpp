// State of the cash-flow calculation: the five result tables, the header
// of the decision forms file, and the records the loaders could not book.
#pragma once

#include <cstddef>
#include <limits>
#include <string_view>

#include "shared/table.hpp"

namespace planner {

// Records that could not be booked in one calculation: how many, and a
// description of the first ("DECFOR.TXT record 7: currency 6 is not in use").
struct SkippedRecords {
    static constexpr std::size_t text_width = 78;
    int count = 0;
    shared::FixedText<text_width> first;

    void clear() {
        count = 0;
        first.assign("");
    }
    // Counts `records` more unbookable records; the first description sticks.
    // Record counts far past the end of several files stop at the largest
    // count instead of wrapping round to a negative or zero one.
    void note(std::string_view description, int records = 1) {
        if (count == 0) first.assign(description);
        constexpr int most = std::numeric_limits<int>::max();
        count = records > most - count ? most : count + records;
    }
};

struct CalcState {
    // A foreign currency held in an area: (area 1..3, slot 1..4, side 1..2, line 1..14).
    shared::Table<double, 3, 4, 2, 14> area_fx_flow;
    // The local currency of an area: (area 1..3, side 1..2, line 1..32).
    shared::Table<double, 3, 2, 32> area_local_flow;
    // Values of holdings, supplier credit and final cash: (area 1..3, item 1..10).
    shared::Table<double, 3, 10> area_final;
    // The home office, one column per currency: (currency 1..5, side 1..2, line 1..30).
    shared::Table<double, 5, 2, 30> home_flow;
    // Home-office values of holdings, supplier credit and final cash: (item 1..10).
    shared::Table<double, 10> home_final;

    // Header of the decision forms file; 0 until the first successful load.
    int forms_period = 0;
    int forms_company = 0;
    shared::Table<int, 16> printer_codes;

    // Cleared at the start of every calculation, shown once after the loaders.
    SkippedRecords skipped;
};

}  // namespace planner
