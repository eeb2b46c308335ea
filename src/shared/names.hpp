// The name table shared by both programs, and its two text helpers.
#pragma once

#include <string>
#include <string_view>

#include "shared/table.hpp"

namespace shared {

using Name16 = suite::FixedText<16>;

// Leading blanks removed, blanks appended; an all-blank text is unchanged.
Name16 left_trim16(const Name16& text);
// Position of the last non-blank character; 16 when all blank.
int trimmed_length16(const Name16& text);

struct NameTable {
    suite::Table<Name16, 2> product_name;
    suite::Table<int, 2> product_name_length;
    suite::Table<Name16, 4> area_name;  // 4 is the home office (the company name)
    suite::Table<int, 4> area_name_length;
    suite::Table<Name16, 5> currency_name;
    suite::Table<int, 5> currency_name_length;

    // The first `length` characters, as names are sent to the screen manager.
    std::string product(int p) const { return std::string(product_name(p).view().substr(0, product_name_length(p))); }
    std::string area(int a) const { return std::string(area_name(a).view().substr(0, area_name_length(a))); }
    std::string currency(int c) const { return std::string(currency_name(c).view().substr(0, currency_name_length(c))); }
};

}  // namespace shared
