// Mutations that keep a file's record layout. Byte flips of a 48-byte
// binary record or of a fixed-width text field mostly break the number
// syntax, so the readers refuse the input before any booking rule runs;
// these mutators change whole values instead (a double for a double, a
// number for a number of the same width), so the inputs reach the rules.
//
// A harness opts in with SUITE_LAYOUT_MUTATOR(mutate_binary_records) or
// SUITE_LAYOUT_MUTATOR(mutate_fixed_width_text); a quarter of the time the
// fuzzer's own byte-level mutation runs instead, so nothing is out of reach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz_support {

// Files of 48-byte records of little-endian doubles and blank-padded text
// (COMPANY.DAT, COMPANY.EST, COMPANY.DBK).
std::size_t mutate_binary_records(std::uint8_t* data, std::size_t size, std::size_t max_size, unsigned seed);

// Text files of CR LF records with fixed-width fields (DECFOR.TXT, .FUT, .OTH).
std::size_t mutate_fixed_width_text(std::uint8_t* data, std::size_t size, std::size_t max_size, unsigned seed);

// Inputs made of several files joined by `file_separator`: one part is
// mutated by `part_mutator`, the others stay as they are.
inline constexpr std::string_view file_separator = "\n--8<--\n";
using PartMutator = std::size_t (*)(std::uint8_t*, std::size_t, std::size_t, unsigned);
std::size_t mutate_one_part(std::uint8_t* data, std::size_t size, std::size_t max_size, unsigned seed,
                            PartMutator part_mutator);

}  // namespace fuzz_support

#ifdef SUITE_LIBFUZZER
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);
#define SUITE_LAYOUT_MUTATOR(mutator)                                                                   \
    extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,               \
                                                   std::size_t max_size, unsigned seed) {              \
        if (seed % 4 == 0) return LLVMFuzzerMutate(data, size, max_size);                               \
        return mutator(data, size, max_size, seed / 4);                                                 \
    }
#else
// The replay program uses no mutator.
#define SUITE_LAYOUT_MUTATOR(mutator)
#endif
