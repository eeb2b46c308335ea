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

// Runs `a` and `b` in turns (the order swapping from pair to pair, `repeat`
// times each per turn, so that short runs are timed in bulk) and returns the
// ratios time(a) / time(b), one per pair: on a shared machine both sides of
// a pair see about the same load.
inline std::vector<double> paired_ratios(int pairs, int repeat, const auto& a, const auto& b) {
    std::vector<double> ratios;
    auto run = [repeat](const auto& work) {
        return seconds_of([&] {
            for (int i = 0; i < repeat; ++i) work();
        });
    };
    for (int p = 0; p < pairs; ++p) {
        double ta = 0, tb = 0;
        if (p % 2 == 0) {
            ta = run(a);
            tb = run(b);
        } else {
            tb = run(b);
            ta = run(a);
        }
        ratios.push_back(ta / tb);
    }
    return ratios;
}

}  // namespace bench
