/*
 * Copies fixed-size records from a company data file into the caller's array, and reads or writes
 * single doubles inside a record by their index from 0.
 */
#include "shared/company_records.hpp"

#include <algorithm>
#include <string>

#include "platform/files.hpp"

namespace shared {

void read_company_records(std::string_view file_name, std::span<CompanyRecord> records) {
    const platform::BinaryRecordFile file(file_name);
    company_records_from_bytes(file.display_name(), file.bytes(), records);
}

void company_records_from_bytes(std::string_view shown_name, std::string_view bytes,
                                std::span<CompanyRecord> records) {
    // Dividing counts whole records and cannot overflow: at 48 bytes each, 100 bytes hold 2, so
    // asking for 3 throws. Nothing has been copied by then, and bytes beyond the requested records
    // are ignored.
    if (bytes.size() / company_record_bytes < records.size())
        throw platform::FileError(std::string(shown_name) + ": the company data file is too short: " +
                                  std::to_string(bytes.size()) + " bytes, at least " +
                                  std::to_string(records.size()) + " records of 48 bytes (" +
                                  std::to_string(records.size() * company_record_bytes) + " bytes) are needed");
    for (std::size_t n = 0; n < records.size(); ++n) {
        const std::string_view record = bytes.substr(n * company_record_bytes, company_record_bytes);
        std::copy(record.begin(), record.end(), reinterpret_cast<char*>(records[n].data()));
    }
}

double record_value(const CompanyRecord& record, std::size_t index0) {
    return platform::get_double(std::string_view(reinterpret_cast<const char*>(record.data()), record.size()), index0);
}

void set_record_value(CompanyRecord& record, std::size_t index0, double value) {
    // The value is put into a copy, which is written back afterwards, so an exception from
    // put_double leaves the record unchanged.
    std::string bytes(reinterpret_cast<const char*>(record.data()), record.size());
    platform::put_double(bytes, index0, value);
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(record.data()));
}

}  // namespace shared
