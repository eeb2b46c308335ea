// The least work the generated decision forms need, as a bound of what a
// calculation of them could cost: the floor's reading of the file (64 KiB
// `read` calls, `memchr` for the line ends) and, for every form, each field
// its booking reads from it converted to its exact double by the fastest
// exact reader the calculation has, and added into a table. Nothing else:
// no bookings, no checks of areas or currencies, no header, no other file.
#pragma once

#include <cstddef>

namespace bench {

struct LeastWork {
    static constexpr std::size_t kinds = 12;       // the form codes write_forms cycles through
    static constexpr std::size_t most_fields = 24;  // the most fields one of them reads
    double sums[kinds][most_fields] = {};
    std::size_t forms = 0;
    std::size_t fields = 0;
    std::size_t other_shapes = 0;  // fields the fast readers left to the general one
};

// The work above on the forms file at `path` (a file write_forms wrote),
// into `work` (cleared first). Kept by the caller, as the calculation's
// tables are in its model: where the sums lie must not change from run to run.
void least_work_of_forms(const char* path, LeastWork& work);

}  // namespace bench
