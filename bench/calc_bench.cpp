// The cash-flow calculation on the sample company and on generated decision
// forms files, each measured against its floor in the same run: reading the
// same file in 64 KiB `read` calls and finding its line ends with `memchr`,
// nothing else. The runs alternate in pairs; the ratios printed are the
// median and the range over the pairs.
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

#include "planner/calc/cash_flow.hpp"
#include "planner/data/company_file.hpp"
#include "planner/data/estimates_file.hpp"
#include "platform/files.hpp"
#include "test_support/company.hpp"
#include "test_support/temp_folder.hpp"

namespace fs = std::filesystem;

namespace {

// A representative mix of forms for company 3, period 7, cycling through
// area, company, home-office and loan forms (all bookable): each form is its
// code and (first position, text) pieces.
struct Piece {
    int at;
    const char* text;
};
struct FormText {
    const char* code;
    std::initializer_list<Piece> pieces;
};
const FormText form_mix[] = {
    {"A1", {{8, "1"}, {11, "   10.00   20.00   30.00   40.00  120.00   80.00"}}},
    {"A2", {{8, "2"}, {9, "10"}, {11, "   50.00   20.00"}, {27, "12 40 25 30 18  0  0"}, {47, "23 12  8  8  5  0  0"}}},
    {"A3", {{8, "1"}, {9, "T1  300.00YF4  150.00NR2  120.00Y"}, {64, "I  200.00Y"}}},
    {"W1", {{6, "03H052   45.502"}}},
    {"W3", {{8, "2"}, {9, "B1  100.00S3   50.00"}}},
    {"H1", {{8, "   10.00   20.00    5.00 5 1 0 0 0 0  100.00"}}},
    {"H2", {{8, "2  100.00"}, {53, "1  500.00    5.00"}}},
    {"H3", {{8, "4 1000.00  200.0011    2.50"}}},
    {"H6", {{6, "031052 40 30 30YX1    2.001    3.00S 7"}}},
    {"H7", {{6, "031   10.00 7052   20.00 8"}}},
    {"L1", {{6, "03052   10.00"}}},
    {"L2", {{6, "0001  032   5.00    0.25"}}},
};

std::string form_record(const FormText& f) {
    std::string r(140, ' ');
    r.replace(1, 2, f.code);
    for (const Piece& p : f.pieces) {
        const std::string_view t = p.text;
        r.replace(static_cast<std::size_t>(p.at - 1), t.size(), t);
    }
    return r;
}

long peak_rss_kb() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

std::string padded(std::string_view s, std::size_t n) {
    std::string r(s);
    r.resize(n, ' ');
    return r;
}

// DECFOR.TXT with `records` forms after the header, an empty DECFOR.FUT.
void write_forms(const fs::path& dir, int records) {
    std::ofstream out(dir / "DECFOR.TXT", std::ios::binary);
    char head[64];
    std::snprintf(head, sizeof head, "%10d%10d%10d", records + 1, 7, 3);
    out << padded(head, 140) << "\r\n";
    for (int r = 0; r < records; ++r) out << form_record(form_mix[r % std::size(form_mix)]) << "\r\n";
    std::ofstream fut(dir / "DECFOR.FUT", std::ios::binary);
    fut << padded("         1", 190) << "\r\n";
}

void set_up_model(planner::PlannerData& m) {
    m.files.decision_forms.assign("B:DECFOR.TXT");
    m.files.future_transactions.assign("B:DECFOR.FUT");
    m.files.other_forms.assign("B:DECFOR.OTH");
    m.company.current_period = 6;
    m.company.extra_currency_count = 1;
    m.company.bond_term_periods = 8;
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 5; ++j) m.company.exchange_rate(i, j) = static_cast<double>(i) / j;
}

// The floor: the file's bytes in 64 KiB reads, its line ends found with
// memchr; the number of lines.
std::size_t read_lines_floor(const char* path) {
    static char buffer[1 << 16];
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    std::size_t lines = 0;
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        const char* at = buffer;
        const char* const end = buffer + n;
        while (const void* nl = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
            ++lines;
            at = static_cast<const char*>(nl) + 1;
        }
    }
    ::close(fd);
    return lines;
}

double seconds_of(const auto& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Median, smallest and largest of the ratios, as counters named `name`.
void report_ratios(benchmark::State& state, const std::string& name, std::vector<double> ratios) {
    std::sort(ratios.begin(), ratios.end());
    state.counters[name] = ratios[ratios.size() / 2];
    state.counters[name + "_min"] = ratios.front();
    state.counters[name + "_max"] = ratios.back();
}

// Runs `a` and `b` in turns (the order swapping from pair to pair, `repeat`
// times each per turn, so that short runs are timed in bulk) and returns the
// ratios time(a) / time(b), one per pair.
std::vector<double> paired_ratios(int pairs, int repeat, const auto& a, const auto& b) {
    std::vector<double> ratios;
    for (int p = 0; p < pairs; ++p) {
        auto run = [&](const auto& work) {
            return seconds_of([&] {
                for (int i = 0; i < repeat; ++i) work();
            });
        };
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

void BM_CalculateGeneratedForms(benchmark::State& state) {
    const test_support::TempFolder folder('B');
    write_forms(folder.path(), static_cast<int>(state.range(0)));
    static planner::PlannerData m;  // large: kept out of the stack
    set_up_model(m);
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
    write_forms(folder.path(), records);
    const std::string path = (folder.path() / "DECFOR.TXT").string();
    static planner::PlannerData m;
    set_up_model(m);
    const int repeat = std::max(1, 20000 / std::max(records, 1));
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto pairs = paired_ratios(
            10, repeat, [&] { benchmark::DoNotOptimize(planner::calculate_cash_flow(m)); },
            [&] { benchmark::DoNotOptimize(read_lines_floor(path.c_str())); });
        ratios.insert(ratios.end(), pairs.begin(), pairs.end());
    }
    report_ratios(state, "x_floor", ratios);
}

// Linear growth: time(calculation of 10 n records) / time(calculation of n
// records), per pair; at most 11 is linear enough.
void BM_GrowthTenTimesTheRecords(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const test_support::TempFolder small('B');
    write_forms(small.path(), records);
    const test_support::TempFolder large('C');
    write_forms(large.path(), records * 10);
    static planner::PlannerData m_small, m_large;
    set_up_model(m_small);
    set_up_model(m_large);
    m_large.files.decision_forms.assign("C:DECFOR.TXT");
    m_large.files.future_transactions.assign("C:DECFOR.FUT");
    m_large.files.other_forms.assign("C:DECFOR.OTH");
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto pairs = paired_ratios(
            10, 1, [&] { benchmark::DoNotOptimize(planner::calculate_cash_flow(m_large)); },
            [&] {
                for (int i = 0; i < 10; ++i) benchmark::DoNotOptimize(planner::calculate_cash_flow(m_small));
            });
        for (double r : pairs) ratios.push_back(10 * r);
    }
    report_ratios(state, "x_time", ratios);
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
BENCHMARK(BM_GrowthTenTimesTheRecords)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
