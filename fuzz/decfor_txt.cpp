// DECFOR.TXT, the own decision forms, through the whole calculation of the
// sample company (the other files as the sample has them).
#include "layout_mutator.hpp"
#include "planner_fixture.hpp"

SUITE_LAYOUT_MUTATOR(fuzz_support::mutate_fixed_width_text)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fuzz_support;
    static planner::PlannerModel model;
    model = sample_planner();
    put_file("DECFOR.TXT", as_text(data, size));
    put_file("DECFOR.FUT", sample_file("DECFOR.FUT"));
    remove_file("DECFOR.OTH");
    calculate_and_check(model);
    return 0;
}
