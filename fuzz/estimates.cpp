// COMPANY.EST through the loader and the save; what loads saves, and a
// second load and save gives the same bytes.
#include <cstdlib>

#include "fuzz_support.hpp"
#include "layout_mutator.hpp"
#include "planner/data/estimates_file.hpp"
#include "platform/files.hpp"

SUITE_LAYOUT_MUTATOR(fuzz_support::mutate_binary_records)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fuzz_support;
    enter_scratch_folder();
    put_file("COMPANY.EST", as_text(data, size));
    planner::Estimates estimates;
    try {
        planner::load_estimates("COMPANY.EST", estimates);
    } catch (const platform::FileError&) {
        return 0;
    }
    planner::save_estimates("COMPANY.EST", estimates);
    const std::string saved = file_bytes("COMPANY.EST");
    planner::Estimates again;
    planner::load_estimates("COMPANY.EST", again);
    planner::save_estimates("COMPANY.EST", again);
    if (file_bytes("COMPANY.EST") != saved) std::abort();  // the save is not stable
    return 0;
}
