// Where each named item of the company data lives in COMPANY.DAT. One
// description serves both the load and the save, so the two cannot drift
// apart. A table is stored value after value (last index fastest), six
// values to a record, continuing in the next record.
#pragma once

#include <cstddef>

#include "planner/data/company_data.hpp"

namespace planner::layout {

inline constexpr std::size_t values_per_record = 6;

// `Io` moves values between the model and the records:
//   io.value(record, index0, item)  for one double at a position.
template <class Io, class Item>
void spread(Io& io, int first_record, Item& table) {
    std::size_t k = 0;
    for (auto& v : table) {
        io.value(first_record + static_cast<int>(k / values_per_record), k % values_per_record, v);
        ++k;
    }
}

// A table stored one value per record (V(1) each).
template <class Io, class Item>
void one_per_record(Io& io, int first_record, Item& table) {
    int record = first_record;
    for (auto& v : table) io.value(record++, 0, v);
}

// Records 1 to 268 except the names (records 1-5, 9, 10), which the shared
// name fields handle, and the texts of record 6.
template <class Io, class Model>
void map_saved_values(Io& io, Model& c) {
    spread(io, 68, c.surface_freight_cost);
    spread(io, 86, c.surface_freight_break);
    spread(io, 89, c.air_freight_cost);
    spread(io, 92, c.air_freight_break);
    spread(io, 140, c.plant_acquisition_cost);
    one_per_record(io, 164, c.research_price_class);
    io.value(174, 0, c.research_code_limit);

    spread(io, 206, c.ap_ar_two_periods_pct);
    spread(io, 207, c.ap_ar_one_period_pct);
    spread(io, 210, c.local_govsec_rate);
    spread(io, 211, c.local_borrowing_rate);
    spread(io, 212, c.supplier_credit_low_rate);
    spread(io, 213, c.supplier_credit_break);
    spread(io, 214, c.supplier_credit_high_rate);

    spread(io, 219, c.exchange_commission_rate);
    spread(io, 222, c.positive_balance_rate);
    spread(io, 225, c.negative_balance_break);
    spread(io, 228, c.negative_balance_low_rate);
    spread(io, 232, c.negative_balance_high_rate);

    for (int i = 1; i <= 3; ++i) io.value(239, static_cast<std::size_t>(i - 1), c.currency_value(i));
    io.value(256, 0, c.currency_value(4));
    io.value(262, 0, c.currency_value(5));

    spread(io, 244, c.ho_govsec_rate);
    io.value(245, 0, c.ho_supplier_credit_low_rate);
    io.value(246, 0, c.ho_supplier_credit_break);
    io.value(247, 0, c.ho_supplier_credit_high_rate);
    io.value(248, 0, c.ho_minimum_cash);
    spread(io, 255, c.ho_positive_balance_rate);
    spread(io, 257, c.ho_exchange_commission_rate);
    // low rate, break, high rate: not the order of the area tables
    spread(io, 258, c.ho_negative_balance_low_rate);
    spread(io, 259, c.ho_negative_balance_break);
    spread(io, 260, c.ho_negative_balance_high_rate);
    io.value(263, 0, c.bond_term_periods);
    io.value(264, 0, c.current_period);
}

// Named items of records 269 to 589 (read, never written), except the text
// of record 271.
template <class Io, class Model>
void map_read_only_values(Io& io, Model& c) {
    spread(io, 321, c.obligatory_research_codes);
    spread(io, 340, c.production_digit);
    spread(io, 342, c.production_units);
    spread(io, 402, c.supplier_credit_due);
    spread(io, 405, c.govsec_maturing);
    spread(io, 406, c.bank_loan_due);
    spread(io, 434, c.holdings);
    spread(io, 443, c.receivables_due);
    spread(io, 449, c.payables_due);
    spread(io, 455, c.auto_conversion);
    io.value(465, 0, c.ho_supplier_credit_due);
    spread(io, 486, c.ho_holdings);
    spread(io, 492, c.ho_govsec_maturing);
    io.value(499, 0, c.ho_payables_due);
}

// Records neither program reads or writes; they may hold anything.
inline constexpr int unread_records[] = {324, 326, 328, 332, 333, 414, 415, 417, 418};

}  // namespace planner::layout
