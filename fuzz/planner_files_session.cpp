// COMPANY.EST and COMPANY.DAT from outside (the input: the estimates, the
// file separator, the company data) through a whole cashplan run: the
// calculation, the views and the reports. A company file that loads must
// give finite figures everywhere; one that cannot is refused at load.
#include "planner_walk.hpp"

namespace {
// Only one of the joined files changes at a time, keeping its layout.
[[maybe_unused]] std::size_t mutate_one_file(std::uint8_t* data, std::size_t size, std::size_t max_size, unsigned seed) {
    return fuzz_support::mutate_one_part(data, size, max_size, seed, fuzz_support::mutate_binary_records);
}
}  // namespace

SUITE_LAYOUT_MUTATOR(mutate_one_file)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fuzz_support;
    const std::vector<std::string> parts = input_parts(as_text(data, size), 2);
    fresh_sample_company({"DECFOR.TXT", "DECFOR.FUT"});
    put_file("COMPANY.EST", parts[0]);
    put_file("COMPANY.DAT", parts[1]);
    walk_planner_and_check(size);
    return 0;
}
