// mksample OUTDIR [SOURCEDIR]: builds the sample company's files from their
// text descriptions (company.desc, forms.desc, future.desc, history.desc,
// estimates.desc in SOURCEDIR, by default the repository's tools/sample) and
// writes COMPANY.DAT, DECFOR.TXT, DECFOR.FUT, COMPANY.DBK and COMPANY.EST into
// OUTDIR. Nothing is written unless every description is sound.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "company_source.hpp"
#include "desc_text.hpp"
#include "forms_source.hpp"
#include "history_source.hpp"
#include "platform/command_line.hpp"
#include "platform/files.hpp"

#ifndef SAMPLE_SOURCE_DIR
#define SAMPLE_SOURCE_DIR "tools/sample"
#endif

namespace {

struct Output {
    const char* description;
    const char* file;
    std::string (*build)(std::string_view, std::string_view);
};

constexpr Output outputs[] = {
    {"company.desc", "COMPANY.DAT", sample::build_company_file},
    {"forms.desc", "DECFOR.TXT", sample::build_forms_file},
    {"future.desc", "DECFOR.FUT", sample::build_future_file},
    {"history.desc", "COMPANY.DBK", sample::build_history_file},
    {"estimates.desc", "COMPANY.EST", sample::build_estimates_file},
};

}  // namespace

const platform::ProgramUsage usage{
    "mksample",
    "OUTDIR [SOURCEDIR]",
    "Builds the sample company's COMPANY.DAT, DECFOR.TXT, DECFOR.FUT, COMPANY.DBK\n"
    "and COMPANY.EST in OUTDIR from the descriptions in SOURCEDIR (by default the\n"
    "repository's tools/sample); nothing is written unless every description is sound.",
    {},
    "",
};

int main(int argc, char** argv) {
    const platform::CommandLineResult command_line =
        platform::read_command_line(argc, argv, usage, std::cout, std::cerr);
    if (!command_line.line) return command_line.exit_status;
    const std::vector<std::string>& operands = command_line.line->operands;
    if (operands.empty() || operands.size() > 2) {
        std::cerr << "mksample: " << (operands.empty() ? "no output folder given" : "too many arguments") << "\n"
                  << platform::usage_text(usage);
        return 2;
    }
    const std::filesystem::path out_dir = operands[0];
    const std::filesystem::path source_dir = operands.size() == 2 ? operands[1] : SAMPLE_SOURCE_DIR;
    try {
        std::string built[std::size(outputs)];
        for (std::size_t i = 0; i < std::size(outputs); ++i) {
            const auto path = source_dir / outputs[i].description;
            built[i] = outputs[i].build(path.string(), sample::read_file(path.string()));
        }
        // Files are written under their DOS names, in the output folder.
        std::filesystem::create_directories(out_dir);
        std::filesystem::current_path(out_dir);
        for (std::size_t i = 0; i < std::size(outputs); ++i)
            platform::replace_file_atomically(outputs[i].file, built[i]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mksample: %s\n", e.what());
        return 1;
    }
    return 0;
}
