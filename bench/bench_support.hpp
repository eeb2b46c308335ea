// What the benchmarks share: generated decision forms, the floor of
// reading a file, and timing two pieces of work in alternating pairs.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "floor_read.hpp"

namespace bench {

// DECFOR.TXT in `dir` with `records` forms after the header (a mix of area,
// company, home-office and loan forms of company 3, all bookable), and an
// empty DECFOR.FUT.
void write_forms(const std::filesystem::path& dir, int records, int period = 7, int company = 3);

inline double seconds_of(const auto& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Median, smallest and largest of the ratios, as counters `name`,
// `name`_min and `name`_max.
inline void report_ratios(benchmark::State& state, const std::string& name, std::vector<double> ratios) {
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    state.counters[name] = ratios[ratios.size() / 2];
    state.counters[name + "_min"] = ratios.front();
    state.counters[name + "_max"] = ratios.back();
}

// Runs `a` and `b` in turns and returns the ratios time(a) / time(b), one
// per pair. Within a pair each runs `repeat` times, one run of each in turn
// (which goes first swapping from run to run), so that on a shared machine
// both sides see about the same load even when it changes within the pair;
// one untimed run of each first brings the files and the code into the caches.
inline std::vector<double> paired_ratios(int pairs, int repeat, const auto& a, const auto& b) {
    a();
    b();
    std::vector<double> ratios;
    for (int p = 0; p < pairs; ++p) {
        double ta = 0, tb = 0;
        for (int i = 0; i < repeat; ++i) {
            if ((p + i) % 2 == 0) {
                ta += seconds_of(a);
                tb += seconds_of(b);
            } else {
                tb += seconds_of(b);
                ta += seconds_of(a);
            }
        }
        ratios.push_back(ta / tb);
    }
    return ratios;
}

}  // namespace bench
