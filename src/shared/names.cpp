/*
 * Moves the company's names between raw 48-byte records and fixed-width fields, and turns those
 * fields into the trimmed table used for display. company_name_fields and set_company_name_fields
 * mirror each other offset by offset, so a change of layout must be made in both. build_name_table
 * then brings the texts to 16 characters, left-trims them and measures them, in that order because
 * a length counts from the first character.
 */
#include "shared/names.hpp"

#include <algorithm>
#include <stdexcept>

namespace shared {

Name16 left_trim16(const Name16& text) {
    std::size_t first = 0;
    while (first < Name16::size() && text[first] == ' ') ++first;
    if (first == Name16::size()) return text;
    // The constructor pads the shorter view back to 16: two blanks, NORTH and nine blanks become
    // NORTH and eleven blanks.
    return Name16(text.view().substr(first));
}

int trimmed_length16(const Name16& text) {
    for (int pos = static_cast<int>(Name16::size()); pos >= 1; --pos)
        if (text[static_cast<std::size_t>(pos - 1)] != ' ') return pos;
    // With the full width as its length, an all-blank name is sent as 16 blanks and not as an
    // empty text.
    return static_cast<int>(Name16::size());
}

namespace {

// The highest record used below is index 9, so ten must be there before the first is touched.
constexpr std::size_t name_records = 10;

void require_name_records(std::size_t count) {
    if (count < name_records) throw std::invalid_argument("the name table needs records 1 to 10");
}

template <std::size_t N>
Name16 as_name16(const shared::FixedText<N>& text) {
    // A 24-character text loses its last 8 characters; a 12-character one gains 4 blanks.
    return Name16(text.view().substr(0, std::min<std::size_t>(N, 16)));
}

}  // namespace

CompanyNameFields company_name_fields(std::span<const CompanyRecord> records) {
    require_name_records(records.size());
    CompanyNameFields f;
    f.home_office_name = record_text<24>(records[0], 0);
    for (int a = 1; a <= 3; ++a) f.area_name(a) = record_text<16>(records[1], 16 * static_cast<std::size_t>(a - 1));
    f.currency_name(4) = record_text<12>(records[2], 0);
    for (int c = 1; c <= 3; ++c) f.currency_name(c) = record_text<12>(records[3], 12 * static_cast<std::size_t>(c - 1));
    for (int p = 1; p <= 2; ++p) f.product_name(p) = record_text<16>(records[4], 16 * static_cast<std::size_t>(p - 1));
    f.extra_currency_count = record_value(records[8], 0);
    f.currency_name(5) = record_text<12>(records[9], 0);
    return f;
}

// The texts overwrite only their own bytes: bytes 24 to 47 of record 1, for example, stay as the
// caller passed them.
void set_company_name_fields(std::span<CompanyRecord> records, const CompanyNameFields& f) {
    require_name_records(records.size());
    set_record_text(records[0], 0, f.home_office_name);
    for (int a = 1; a <= 3; ++a) set_record_text(records[1], 16 * static_cast<std::size_t>(a - 1), f.area_name(a));
    set_record_text(records[2], 0, f.currency_name(4));
    for (int c = 1; c <= 3; ++c) set_record_text(records[3], 12 * static_cast<std::size_t>(c - 1), f.currency_name(c));
    for (int p = 1; p <= 2; ++p) set_record_text(records[4], 16 * static_cast<std::size_t>(p - 1), f.product_name(p));
    set_record_value(records[8], 0, f.extra_currency_count);
    set_record_text(records[9], 0, f.currency_name(5));
}

NameTable build_name_table(const CompanyNameFields& f) {
    NameTable t;
    // The cut to 16 comes before the trim, so leading blanks use up room: 4 blanks and 20 letters
    // leave 12 letters.
    t.area_name(4) = as_name16(f.home_office_name);
    for (int a = 1; a <= 3; ++a) t.area_name(a) = f.area_name(a);
    for (int c = 1; c <= 4; ++c) t.currency_name(c) = as_name16(f.currency_name(c));
    t.currency_name(5) = as_name16(currency5_in_use(f.extra_currency_count) ? f.currency_name(5) : not_used_currency_name);
    for (int p = 1; p <= 2; ++p) t.product_name(p) = f.product_name(p);

    for (int a = 1; a <= 4; ++a) {
        t.area_name(a) = left_trim16(t.area_name(a));
        t.area_name_length(a) = trimmed_length16(t.area_name(a));
    }
    for (int c = 1; c <= 5; ++c) {
        t.currency_name(c) = left_trim16(t.currency_name(c));
        t.currency_name_length(c) = trimmed_length16(t.currency_name(c));
    }
    for (int p = 1; p <= 2; ++p) {
        t.product_name(p) = left_trim16(t.product_name(p));
        t.product_name_length(p) = trimmed_length16(t.product_name(p));
    }
    return t;
}

}  // namespace shared
