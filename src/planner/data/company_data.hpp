// The company data model: COMPANY.DAT held in memory for the whole run.
// Named items carry the names the rules use; every record, named or carried,
// is also kept as read so that the save can write the carried ones back.
#pragma once

#include <array>
#include <cstdint>

#include <optional>
#include <string>

#include "platform/safe_files.hpp"
#include "shared/table.hpp"

namespace planner {

using shared::FixedText;
using shared::Table;

inline constexpr int company_record_count = 589;
inline constexpr int company_saved_records = 268;
inline constexpr int record_bytes = 48;

// The three areas are 1..3; where an area and the home office are numbered
// together (names, menus, statements), the home office is 4.
inline constexpr int home_office = 4;

using RawRecord = std::array<unsigned char, record_bytes>;

struct CompanyData {
    // Every record 1..589 exactly as read (the unread ones as zeros).
    Table<RawRecord, company_record_count> raw;
    // The file as loaded, every byte, and its identity then: the save
    // splices onto these bytes only while the file is still the same.
    std::string loaded_bytes;
    std::optional<platform::FileIdentity> loaded_identity;

    // Records 1..5, 6, 10: names and titles.
    FixedText<24> home_office_name;               // record 1
    Table<FixedText<16>, 3> stored_area_name;      // record 2
    Table<FixedText<12>, 5> stored_currency_name;  // 1..3 record 4, 4 record 3, 5 record 10
    Table<FixedText<16>, 2> stored_product_name;   // record 5
    FixedText<44> report_subtitle;                 // record 6

    double extra_currency_count = 0;  // record 9

    // Freight, indexed (shipping area, product, destination area).
    Table<double, 3, 2, 3> surface_freight_cost;   // 68-70
    Table<double, 3, 2, 3> surface_freight_break;  // 86-88
    Table<double, 3, 2, 3> air_freight_cost;       // 89-91
    Table<double, 3, 2, 3> air_freight_break;      // 92-94

    Table<double, 2, 3> plant_acquisition_cost;  // 140 (product, area)
    Table<double, 7> research_price_class;       // 164-170
    double research_code_limit = 0;              // 174

    Table<double, 3> ap_ar_two_periods_pct;      // 206
    Table<double, 3> ap_ar_one_period_pct;       // 207
    Table<double, 3> local_govsec_rate;          // 210
    Table<double, 3> local_borrowing_rate;       // 211
    Table<double, 3> supplier_credit_low_rate;   // 212
    Table<double, 3> supplier_credit_break;      // 213
    Table<double, 3> supplier_credit_high_rate;  // 214

    Table<double, 3, 5> exchange_commission_rate;    // 219-221
    Table<double, 3, 5> positive_balance_rate;       // 222-224
    Table<double, 3, 5> negative_balance_break;      // 225-227
    Table<double, 3, 5> negative_balance_low_rate;   // 228-230
    Table<double, 3, 5> negative_balance_high_rate;  // 232-234

    Table<double, 5> currency_value;  // 1..3 record 239, 4 record 256, 5 record 262

    Table<double, 5> ho_govsec_rate;              // 244
    double ho_supplier_credit_low_rate = 0;       // 245
    double ho_supplier_credit_break = 0;          // 246
    double ho_supplier_credit_high_rate = 0;      // 247
    double ho_minimum_cash = 0;                   // 248
    Table<double, 5> ho_positive_balance_rate;    // 255
    Table<double, 5> ho_exchange_commission_rate; // 257
    Table<double, 5> ho_negative_balance_low_rate;   // 258
    Table<double, 5> ho_negative_balance_break;      // 259
    Table<double, 5> ho_negative_balance_high_rate;  // 260
    double bond_term_periods = 0;                 // 263
    double current_period = 0;                    // 264

    FixedText<44> company_title;                  // 271 (name in the first 32)
    Table<double, 10> obligatory_research_codes;  // 321, 322
    Table<double, 2, 2, 3> production_digit;      // 340-341 (grade, product, area)
    Table<double, 2, 3, 2, 3> production_units;   // 342-347 (grade, plant, product, area)

    Table<double, 3> supplier_credit_due;  // 402
    Table<double, 3> govsec_maturing;      // 405
    Table<double, 3> bank_loan_due;        // 406
    Table<double, 3, 5> holdings;          // 434-436
    Table<double, 3, 5> receivables_due;   // 443-445
    Table<double, 3, 5> payables_due;      // 449-451
    Table<double, 3> auto_conversion;      // 455
    double ho_supplier_credit_due = 0;     // 465
    Table<double, 5> ho_holdings;          // 486
    Table<double, 5> ho_govsec_maturing;   // 492
    double ho_payables_due = 0;            // 499

    // Derived: amount in `from` times exchange_rate(from, to) is the amount in `to`.
    Table<double, 5, 5> exchange_rate;
};

// The participant's estimates (COMPANY.EST), part of the same model.
struct Estimates {
    Table<double, 2, 2, 3> sales_units_estimate;        // (grade, product, area)
    Table<double, 2, 3> ca_cost_estimate;               // (product, area)
    Table<double, 2, 3, 2, 3> unit_production_cost;     // (grade, plant, product, area)
    Table<double, 3> components_expediting_cost;        // (area)
    Table<double, 2, 3> inventory_carrying_cost;        // (product, area)
    Table<double, 2, 3> sales_expediting_cost;          // (product, area)
    Table<double, 2, 3> fixed_factory_cost;             // (product, area)
    Table<double, 3> other_expenses;                    // (area)
    Table<double, 5> licence_income_estimate;           // (currency)
    double market_research_estimate = 0;
};

}  // namespace planner
