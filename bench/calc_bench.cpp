// The cash-flow calculation on the sample company and on generated decision
// forms files, each measured against its floor in the same run: reading the
// same file in 64 KiB `read` calls and finding its line ends with `memchr`,
// nothing else. The two alternate run by run in pairs, each pair's ratio
// that of the fastest run of either side; the ratios printed are the median
// and the range over the pairs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.hpp"
#include "calc_model.hpp"
#include "least_work.hpp"
#include "planner/calc/cash_flow.hpp"
#include "planner/data/company_file.hpp"
#include "planner/data/estimates_file.hpp"
#include "platform/files.hpp"
#include "test_support/company.hpp"
#include "test_support/temp_folder.hpp"

namespace fs = std::filesystem;

namespace {

long peak_rss_kb() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_CalculateGeneratedForms(benchmark::State& state) {
    const test_support::TempFolder folder('B');
    bench::write_forms(folder.path(), static_cast<int>(state.range(0)));
    static planner::PlannerData m;  // large: kept out of the stack
    bench::set_up_calc_model(m, 'B');
    const planner::Notices notices = planner::calculate_cash_flow(m);  // generated forms give no notice
    if (!notices.empty()) {
        const std::string why = "a notice was found: " + notices.front().line1;
        state.SkipWithError(why.c_str());
        for (auto _ : state) {}
        return;
    }
    for (auto _ : state) {
        planner::calculate_cash_flow(m);
        benchmark::DoNotOptimize(m.calc.home_final(10));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["peak_rss_kb"] = static_cast<double>(peak_rss_kb());
}

// The calculation against its floor on the same file: x_floor is time(calculation)
// / time(floor), per pair.
void BM_CalculationAgainstFloor(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const test_support::TempFolder folder('B');
    bench::write_forms(folder.path(), records);
    const std::string path = (folder.path() / "DECFOR.TXT").string();
    static planner::PlannerData m;
    bench::set_up_calc_model(m, 'B');
    const int runs = std::max(3, 20000 / std::max(records, 1));
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto pairs = bench::fastest_run_ratios(
            20, runs, [&] { benchmark::DoNotOptimize(planner::calculate_cash_flow(m)); },
            [&] { benchmark::DoNotOptimize(bench::read_lines_floor(path.c_str())); });
        ratios.insert(ratios.end(), pairs.begin(), pairs.end());
    }
    bench::report_ratios(state, "x_floor", ratios);
}

// The least work the same forms need (see least_work.hpp) against the same
// floor, taken the same way: how much of the calculation's ratio no way of
// booking the forms can take away. x_fixed is the same for a calculation
// whose forms file holds no form (its look-ups and opening of the three
// files, its fixed work), against the floor of the file with the forms.
void BM_LeastWorkAgainstFloor(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const test_support::TempFolder folder('B');
    bench::write_forms(folder.path(), records);
    const std::string path = (folder.path() / "DECFOR.TXT").string();
    const test_support::TempFolder no_forms('C');
    bench::write_forms(no_forms.path(), 0);
    static planner::PlannerData m;
    bench::set_up_calc_model(m, 'C');
    static bench::LeastWork work;
    bench::least_work_of_forms(path.c_str(), work);
    const bench::LeastWork first = work;
    if (first.forms != static_cast<std::size_t>(records) || first.other_shapes != 0) {
        state.SkipWithError("the least work did not read every form by its fast readers");
        for (auto _ : state) {}
        return;
    }
    const int runs = std::max(3, 20000 / std::max(records, 1));
    std::vector<double> ratios, fixed_ratios;
    for (auto _ : state) {
        const auto floor = [&] { benchmark::DoNotOptimize(bench::read_lines_floor(path.c_str())); };
        const auto pairs = bench::fastest_run_ratios(
            20, runs, [&] {
                bench::least_work_of_forms(path.c_str(), work);
                benchmark::DoNotOptimize(work.sums[0][0]);
            }, floor);
        ratios.insert(ratios.end(), pairs.begin(), pairs.end());
        const auto fixed_pairs = bench::fastest_run_ratios(
            20, runs, [&] { benchmark::DoNotOptimize(planner::calculate_cash_flow(m)); }, floor);
        fixed_ratios.insert(fixed_ratios.end(), fixed_pairs.begin(), fixed_pairs.end());
    }
    bench::report_ratios(state, "x_floor", ratios);
    bench::report_ratios(state, "x_fixed", fixed_ratios);
    state.counters["fields"] = static_cast<double>(first.fields);
}

// Linear growth: time(calculation of 10 n records) / time(calculation of n
// records), per pair; at most 11 is linear enough.
void BM_GrowthTenTimesTheRecords(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const test_support::TempFolder small('B');
    bench::write_forms(small.path(), records);
    const test_support::TempFolder large('C');
    bench::write_forms(large.path(), records * 10);
    static planner::PlannerData m_small, m_large;
    bench::set_up_calc_model(m_small, 'B');
    bench::set_up_calc_model(m_large, 'C');
    std::vector<double> ratios, floor_ratios;
    for (auto _ : state) {
        const auto pairs = bench::fastest_run_ratios(
            10, 3, [&] { benchmark::DoNotOptimize(planner::calculate_cash_flow(m_large)); },
            [&] {
                for (int i = 0; i < 10; ++i) benchmark::DoNotOptimize(planner::calculate_cash_flow(m_small));
            });
        for (double r : pairs) ratios.push_back(10 * r);
        // The floor's own growth on the same files, for comparison: the
        // larger file no longer fits the caches.
        const std::string small_file = (small.path() / "DECFOR.TXT").string();
        const std::string large_file = (large.path() / "DECFOR.TXT").string();
        const auto floor_pairs = bench::fastest_run_ratios(
            10, 3, [&] { benchmark::DoNotOptimize(bench::read_lines_floor(large_file.c_str())); },
            [&] {
                for (int i = 0; i < 10; ++i) benchmark::DoNotOptimize(bench::read_lines_floor(small_file.c_str()));
            });
        for (double r : floor_pairs) floor_ratios.push_back(10 * r);
    }
    bench::report_ratios(state, "x_time", ratios);
    bench::report_ratios(state, "x_floor_time", floor_ratios);
}

void BM_CalculateSampleCompany(benchmark::State& state) {
    if (!fs::exists(test_support::sample_folder() / "COMPANY.DAT")) {
        state.SkipWithError("no sample company (build the sample_company target)");
        for (auto _ : state) {}
        return;
    }
    const test_support::TempFolder folder('S');
    test_support::copy_sample_company(folder.path());
    static planner::PlannerData m;
    planner::load_estimates("S:COMPANY.EST", m.estimates);
    planner::load_company_data("S:COMPANY.DAT", m.company);
    m.files.decision_forms.assign("S:DECFOR.TXT");
    m.files.future_transactions.assign("S:DECFOR.FUT");
    m.files.other_forms.assign("S:DECFOR.OTH");
    for (auto _ : state) {
        planner::calculate_cash_flow(m);
        benchmark::DoNotOptimize(m.calc.home_final(10));
    }
    state.counters["peak_rss_kb"] = static_cast<double>(peak_rss_kb());
}

}  // namespace

BENCHMARK(BM_CalculateSampleCompany)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalculateGeneratedForms)->Arg(0)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalculationAgainstFloor)->Arg(1000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeastWorkAgainstFloor)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowthTenTimesTheRecords)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
