// What the benchmarks share: generated decision forms, the floor of
// reading a file, and timing two pieces of work in alternating pairs.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <numeric>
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

// Runs `a` and `b` in turns, `runs` times each per pair, one run of each in
// turn (which goes first swapping from run to run), so that on a shared
// machine both sides see about the same load even when it changes within a
// pair; one untimed run of each first brings the files and the code into
// the caches. `pair_ratio(times of a, times of b)` gives each pair's ratio.
inline std::vector<double> interleaved_ratios(int pairs, int runs, const auto& a, const auto& b,
                                              const auto& pair_ratio) {
    a();
    b();
    std::vector<double> ratios;
    std::vector<double> ta(static_cast<std::size_t>(runs)), tb(static_cast<std::size_t>(runs));
    for (int p = 0; p < pairs; ++p) {
        for (std::size_t i = 0; i < ta.size(); ++i) {
            if ((static_cast<std::size_t>(p) + i) % 2 == 0) {
                ta[i] = seconds_of(a);
                tb[i] = seconds_of(b);
            } else {
                tb[i] = seconds_of(b);
                ta[i] = seconds_of(a);
            }
        }
        ratios.push_back(pair_ratio(ta, tb));
    }
    return ratios;
}

// The ratios time(a) / time(b) of the `repeat` runs together, one per pair.
inline std::vector<double> paired_ratios(int pairs, int repeat, const auto& a, const auto& b) {
    auto total = [](const std::vector<double>& t) { return std::accumulate(t.begin(), t.end(), 0.0); };
    return interleaved_ratios(pairs, repeat, a, b,
                              [&](const auto& ta, const auto& tb) { return total(ta) / total(tb); });
}

// The ratios of the fastest of `runs` runs of each side, one per pair: a run
// slowed by another job on the machine is left out on either side alike.
inline std::vector<double> fastest_run_ratios(int pairs, int runs, const auto& a, const auto& b) {
    auto fastest = [](const std::vector<double>& t) { return *std::min_element(t.begin(), t.end()); };
    return interleaved_ratios(pairs, runs, a, b,
                              [&](const auto& ta, const auto& tb) { return fastest(ta) / fastest(tb); });
}

}  // namespace bench
