#include "platform/static_pow.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

// The FMA build of pow in the C library's static math library: the one its
// shared pow runs on a processor with FMA and AVX2.
extern "C" double __ieee754_pow_fma(double, double);

namespace platform {

PowFunction shared_library_pow() {
    static const PowFunction loaded = [] {
        void* library = ::dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
        void* symbol = library ? ::dlsym(library, "pow") : nullptr;
        if (symbol == nullptr) {
            // No figure can be worked out without it; an approximation
            // would give different figures without a word.
            std::fprintf(stderr, "the math library libm.so.6 cannot be loaded: %s\n", ::dlerror());
            std::abort();
        }
        return reinterpret_cast<PowFunction>(symbol);
    }();
    return loaded;
}

PowFunction chosen_pow() {
    __builtin_cpu_init();
    // The same test as the shared library's own choice (both check that
    // the system keeps the AVX registers, not only that the processor has them).
    if (__builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2")) return __ieee754_pow_fma;
    return shared_library_pow();
}

}  // namespace platform

// Every call of pow in a program linked with this file, std::pow included.
extern "C" double pow(double x, double y) noexcept {
    static const platform::PowFunction chosen = platform::chosen_pow();
    return chosen(x, y);
}
