// Loading and saving the company data file (COMPANY.DAT).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "planner/data/company_data.hpp"
#include "shared/names.hpp"

namespace planner {

// Reads records 1 to 589 into `company` (named items and raw records), then
// builds the exchange rates. Throws platform::FileError naming the file and
// what is wrong when it cannot be read or is too short; `company` is then
// left as it was.
void load_company_data(std::string_view file_name, CompanyData& company);

// Rewrites records 1 to 268 from `company`; every other byte of the file
// (the unused tail of a record, records 269 and later, anything after record
// 589) stays as it is. The file is replaced atomically: on failure the old
// file is unchanged and platform::FileError is thrown.
void save_company_data(std::string_view file_name, const CompanyData& company);
// The bytes that save writes: the file as loaded, records 1 to 268 from `company`.
std::string company_file_bytes(const CompanyData& company);
// Why the file is no longer the one `company` was loaded from (replaced,
// rewritten or deleted since), or nullopt while it still is.
std::optional<std::string> company_file_changed(std::string_view file_name, const CompanyData& company);

// The name texts of records 1-5, 9 and 10 as the model holds them.
shared::CompanyNameFields name_fields_of(const CompanyData& company);

}  // namespace planner
