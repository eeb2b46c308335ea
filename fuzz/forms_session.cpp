// Hostile forms files (the input: DECFOR.TXT, DECFOR.OTH and DECFOR.FUT
// joined by the file separator) through a whole cashplan run on the sample
// company: the calculation, the views, the reports and the forms list.
#include "planner_walk.hpp"

namespace {
// Only one of the joined files changes at a time, keeping its layout.
[[maybe_unused]] std::size_t mutate_one_file(std::uint8_t* data, std::size_t size, std::size_t max_size, unsigned seed) {
    return fuzz_support::mutate_one_part(data, size, max_size, seed, fuzz_support::mutate_fixed_width_text);
}
}  // namespace

SUITE_LAYOUT_MUTATOR(mutate_one_file)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fuzz_support;
    const std::vector<std::string> parts = input_parts(as_text(data, size), 3);
    fresh_sample_company({"COMPANY.DAT", "COMPANY.EST"});
    put_file("DECFOR.TXT", parts[0]);
    put_file("DECFOR.OTH", parts[1]);
    put_file("DECFOR.FUT", parts[2]);
    walk_planner_and_check(size);
    return 0;
}
