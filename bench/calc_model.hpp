// The company the calculation benchmarks share: forms files on `drive`,
// period 6, one extra currency, and exchange rates in every cell.
#pragma once

#include <string>

#include "planner/data/planner_data.hpp"

namespace bench {

inline void set_up_calc_model(planner::PlannerData& m, char drive) {
    const std::string d(1, drive);
    m.files.decision_forms.assign(d + ":DECFOR.TXT");
    m.files.future_transactions.assign(d + ":DECFOR.FUT");
    m.files.other_forms.assign(d + ":DECFOR.OTH");
    m.company.current_period = 6;
    m.company.extra_currency_count = 1;
    m.company.bond_term_periods = 8;
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 5; ++j) m.company.exchange_rate(i, j) = static_cast<double>(i) / j;
}

}  // namespace bench
