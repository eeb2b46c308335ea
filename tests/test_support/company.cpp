/*
 * Builds company files from text descriptions and hands out the ready-made sample company.
 * write_company walks a table that ties each description to its label, DOS file name and builder,
 * so a further kind of file needs a member and a table row.
 */
#include "test_support/company.hpp"

#include "company_source.hpp"
#include "forms_source.hpp"
#include "history_source.hpp"
#include "test_support/temp_folder.hpp"

namespace test_support {

namespace fs = std::filesystem;

namespace {

struct DescribedFile {
    std::string CompanyDescription::*description;
    // Passed to the builder as the description's name, for its error messages.
    const char* label;
    const char* file;
    std::string (*build)(std::string_view, std::string_view);
};

constexpr DescribedFile described_files[] = {
    {&CompanyDescription::company, "company.desc", "COMPANY.DAT", sample::build_company_file},
    {&CompanyDescription::estimates, "estimates.desc", "COMPANY.EST", sample::build_estimates_file},
    {&CompanyDescription::forms, "forms.desc", "DECFOR.TXT", sample::build_forms_file},
    {&CompanyDescription::future, "future.desc", "DECFOR.FUT", sample::build_future_file},
    {&CompanyDescription::history, "history.desc", "COMPANY.DBK", sample::build_history_file},
};

}  // namespace

void write_company(const fs::path& folder, const CompanyDescription& description) {
    for (const DescribedFile& f : described_files) {
        const std::string& text = description.*f.description;
        // The builder runs before the file is opened, so a faulty description leaves no file of
        // its own, though those of earlier rows are already written.
        if (!text.empty()) TempFolder::write(folder / f.file, f.build(f.label, text));
    }
}

std::string company_file(std::string_view description) {
    return sample::build_company_file("company.desc", description);
}

const fs::path& sample_folder() {
    static const fs::path folder = SUITE_SAMPLE_DIR;
    return folder;
}

void copy_sample_company(const fs::path& folder) {
    // copy_file throws if the target exists, so the folder must not hold these files yet.
    for (const auto& entry : fs::directory_iterator(sample_folder()))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), folder / entry.path().filename());
}

std::string sample_file(std::string_view name) { return TempFolder::read(sample_folder() / name); }

}  // namespace test_support
