// The save at the end of a session: COMPANY.EST and COMPANY.DAT together.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "planner/data/company_data.hpp"

namespace planner {

// Writes both files' temporaries before renaming either, so that a failure
// (a full disk, a file-size limit) leaves both old files as they were and
// throws platform::FileError. A file that may not be replaced (read-only,
// a link of someone else) and a company data file that is no longer the one
// loaded are left alone: this session's version goes beside them as
// NAME.mine instead. Returns what the participant must be told, one
// message line each (empty when both were saved as usual).
std::vector<std::string> save_session_files(std::string_view estimates_file, const Estimates& estimates,
                                            std::string_view company_file, const CompanyData& company);

}  // namespace planner
