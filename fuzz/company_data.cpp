// COMPANY.DAT as TRAVONAL reads it (its first records and the name table),
// then through the planner's loader, the name table and the save:
// a file that loads must save, and after that every load and save must
// give the same bytes again.
#include <cstdlib>

#include "fuzz_support.hpp"
#include "layout_mutator.hpp"
#include "grapher/company_names.hpp"
#include "planner/app/startup.hpp"
#include "planner/data/company_file.hpp"
#include "platform/files.hpp"

SUITE_LAYOUT_MUTATOR(fuzz_support::mutate_binary_records)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fuzz_support;
    enter_scratch_folder();
    put_file("COMPANY.DAT", as_text(data, size));
    static grapher::GraphModel graph;
    try {
        grapher::load_company_records(graph, 0);
        grapher::build_name_table(graph);
    } catch (const platform::FileError&) {
    }
    static planner::CompanyData company;
    static shared::NameTable names;
    try {
        planner::load_company_data("COMPANY.DAT", company);
    } catch (const platform::FileError&) {
        return 0;
    }
    planner::build_name_table(company, names);
    planner::save_company_data("COMPANY.DAT", company);
    // The first load may normalise (currency values relative to currency 1,
    // a -0 becoming 0); from then on a load and a save must change nothing.
    planner::load_company_data("COMPANY.DAT", company);
    planner::save_company_data("COMPANY.DAT", company);
    const std::string saved = file_bytes("COMPANY.DAT");
    planner::load_company_data("COMPANY.DAT", company);
    planner::save_company_data("COMPANY.DAT", company);
    if (file_bytes("COMPANY.DAT") != saved) std::abort();  // the save drifts
    return 0;
}
