// Fixture companies, built the way the sample company is: from descriptions
// in the format of tools/sample/*.desc, by the same builders as mksample.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

// The description of each file of a company (company.desc, estimates.desc,
// forms.desc, future.desc, history.desc); a file left empty is not written.
struct CompanyDescription {
    std::string company{};    // COMPANY.DAT
    std::string estimates{};  // COMPANY.EST
    std::string forms{};      // DECFOR.TXT
    std::string future{};     // DECFOR.FUT
    std::string history{};    // COMPANY.DBK
};

// Writes the described files into `folder` under their DOS names. A mistake
// in a description throws, naming the file and line.
void write_company(const std::filesystem::path& folder, const CompanyDescription& description);

// COMPANY.DAT as built from `description` (at least the 589 records of a
// company file; every byte not described is 0).
std::string company_file(std::string_view description);

// The sample company built by mksample (build/sample), and a copy of all of
// its files into `folder`.
const std::filesystem::path& sample_folder();
void copy_sample_company(const std::filesystem::path& folder);
// One file of the sample company as bytes.
std::string sample_file(std::string_view name);

}  // namespace test_support
