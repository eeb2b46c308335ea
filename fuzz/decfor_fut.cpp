// DECFOR.FUT, the future transactions, through the whole calculation of the
// sample company (its own decision forms give the period and company).
#include "layout_mutator.hpp"
#include "planner_fixture.hpp"

SUITE_LAYOUT_MUTATOR(fuzz_support::mutate_fixed_width_text)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fuzz_support;
    static planner::PlannerModel model;
    model = sample_planner();
    put_file("DECFOR.TXT", sample_file("DECFOR.TXT"));
    put_file("DECFOR.FUT", as_text(data, size));
    remove_file("DECFOR.OTH");
    calculate_and_check(model);
    return 0;
}
