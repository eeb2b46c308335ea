#pragma once
// The C library's pow, linked into the programs instead of loaded with the
// shared math library: that library alone was about half a megabyte of
// every program's memory and a share of its start-up, for one function.
// Linking static_pow.cpp replaces `pow` for the whole program; the result
// is the very same double the shared library gives on this processor.

namespace platform {

using PowFunction = double (*)(double, double);

// The variant the shared math library would choose here: its FMA build on a
// processor with FMA and AVX2 (linked in), otherwise the shared library's
// own pow, loaded on first use.
PowFunction chosen_pow();

// pow as the shared math library exports it (loaded on first call).
PowFunction shared_library_pow();

}  // namespace platform
