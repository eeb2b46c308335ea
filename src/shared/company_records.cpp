#include "shared/company_records.hpp"

#include <algorithm>
#include <string>

#include "platform/files.hpp"

namespace shared {

void read_company_records(std::string_view file_name, std::span<CompanyRecord> records) {
    const platform::BinaryRecordFile file(file_name);
    if (file.record_count() < records.size())
        throw platform::FileError(file.display_name() + ": the company data file is too short: " +
                                  std::to_string(file.bytes().size()) + " bytes, at least " +
                                  std::to_string(records.size()) + " records of 48 bytes (" +
                                  std::to_string(records.size() * company_record_bytes) + " bytes) are needed");
    for (std::size_t n = 1; n <= records.size(); ++n) {
        const std::string_view bytes = file.record(n);
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(records[n - 1].data()));
    }
}

double record_value(const CompanyRecord& record, std::size_t index0) {
    return platform::get_double(std::string_view(reinterpret_cast<const char*>(record.data()), record.size()), index0);
}

void set_record_value(CompanyRecord& record, std::size_t index0, double value) {
    std::string bytes(reinterpret_cast<const char*>(record.data()), record.size());
    platform::put_double(bytes, index0, value);
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(record.data()));
}

}  // namespace shared
