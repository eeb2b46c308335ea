// The shared reader of the company data file (COMPANY.DAT): the first N
// records of 48 bytes, as both programs need them.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "shared/table.hpp"

namespace shared {

inline constexpr std::size_t company_record_bytes = 48;
using CompanyRecord = std::array<unsigned char, company_record_bytes>;

// Fills records 1..records.size() of the file into `records` (record 1 at
// index 0). Throws platform::FileError naming the file when it cannot be
// read or holds fewer records; `records` is then left untouched.
void read_company_records(std::string_view file_name, std::span<CompanyRecord> records);
// The same from the file's bytes already read (`shown_name` for messages).
void company_records_from_bytes(std::string_view shown_name, std::string_view bytes,
                                std::span<CompanyRecord> records);

// A double or a blank-padded text inside a record.
double record_value(const CompanyRecord& record, std::size_t index0);
void set_record_value(CompanyRecord& record, std::size_t index0, double value);

template <std::size_t N>
shared::FixedText<N> record_text(const CompanyRecord& record, std::size_t offset) {
    static_assert(N <= company_record_bytes);
    shared::FixedText<N> text;
    for (std::size_t i = 0; i < N && offset + i < company_record_bytes; ++i)
        text[i] = static_cast<char>(record[offset + i]);
    return text;
}

template <std::size_t N>
void set_record_text(CompanyRecord& record, std::size_t offset, const shared::FixedText<N>& text) {
    for (std::size_t i = 0; i < N && offset + i < company_record_bytes; ++i)
        record[offset + i] = static_cast<unsigned char>(text[i]);
}

}  // namespace shared
