// The name table shared by both programs, and its two text helpers.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shared/company_records.hpp"
#include "shared/table.hpp"

namespace shared {

using Name16 = shared::FixedText<16>;

// Leading blanks removed, blanks appended; an all-blank text is unchanged.
Name16 left_trim16(const Name16& text);
// Position of the last non-blank character; 16 when all blank.
int trimmed_length16(const Name16& text);

struct NameTable {
    shared::Table<Name16, 2> product_name;
    shared::Table<int, 2> product_name_length;
    shared::Table<Name16, 4> area_name;  // 4 is the home office (the company name)
    shared::Table<int, 4> area_name_length;
    shared::Table<Name16, 5> currency_name;
    shared::Table<int, 5> currency_name_length;

    // The first `length` characters, as names are sent to the screen manager.
    std::string product(int p) const { return std::string(product_name(p).view().substr(0, product_name_length(p))); }
    std::string area(int a) const { return std::string(area_name(a).view().substr(0, area_name_length(a))); }
    std::string currency(int c) const { return std::string(currency_name(c).view().substr(0, currency_name_length(c))); }
};

// The name texts of the company data file (records 1-5, 9 and 10).
struct CompanyNameFields {
    shared::FixedText<24> home_office_name;             // record 1
    shared::Table<shared::FixedText<16>, 3> area_name;    // record 2
    shared::Table<shared::FixedText<12>, 5> currency_name;  // 1..3 record 4, 4 record 3, 5 record 10
    shared::Table<shared::FixedText<16>, 2> product_name;  // record 5
    double extra_currency_count = 0;                   // record 9
};

// Currency 5 exists exactly when record 9 is greater than 0.
inline bool currency5_in_use(double extra_currency_count) { return extra_currency_count > 0.0; }
// What the company data carries as currency 5's name when it is not in use.
inline const shared::FixedText<12> not_used_currency_name{"(NOT USED)"};

// Records 1..10 at least (record 1 at index 0); fewer is a programming error.
CompanyNameFields company_name_fields(std::span<const CompanyRecord> records);
void set_company_name_fields(std::span<CompanyRecord> records, const CompanyNameFields& fields);

// Trimmed names and their lengths; currency 5 is "(NOT USED)" unless in use.
NameTable build_name_table(const CompanyNameFields& fields);

}  // namespace shared
