// The cash-flow calculation on the sample company and on generated decision
// forms files of 1 000 and 100 000 records, side by side with the baseline
// of reading the same file's bytes and splitting them into records.
// Peak resident memory is reported with each run (it must not grow with
// the number of records).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

class ForFolder {
public:
    explicit ForFolder(const char* letter_env) {
        char pattern[] = "/tmp/calc_bench_XXXXXX";
        dir_ = ::mkdtemp(pattern);
        ::setenv(letter_env, dir_.c_str(), 1);
    }
    ~ForFolder() { fs::remove_all(dir_); }
    const fs::path& dir() const { return dir_; }

private:
    fs::path dir_;
};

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

std::size_t read_and_split_raw(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(fs::file_size(path), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::string_view rest = bytes;
    std::size_t records = 0;
    while (!rest.empty()) {
        const std::size_t end = rest.find("\r\n");
        std::string_view record = rest.substr(0, end);
        benchmark::DoNotOptimize(record.data());
        ++records;
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
    }
    return records;
}

// Seconds per run of `work`, the median of `runs` runs.
template <typename Work>
double median_seconds(int runs, Work work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void BM_CalculateGeneratedForms(benchmark::State& state) {
    const ForFolder folder("SUITE_DRIVE_B");
    write_forms(folder.dir(), static_cast<int>(state.range(0)));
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

// The calculation and reading the same file's bytes in one piece and
// splitting them into records, alternating in one run; x_raw_split is the
// ratio of their median times.
void BM_CalculationAgainstRawSplit(benchmark::State& state) {
    const ForFolder folder("SUITE_DRIVE_B");
    write_forms(folder.dir(), static_cast<int>(state.range(0)));
    const fs::path path = folder.dir() / "DECFOR.TXT";
    static planner::PlannerData m;
    set_up_model(m);
    double calc = 0, split = 0;
    for (auto _ : state) {
        calc += median_seconds(3, [&] { planner::calculate_cash_flow(m); });
        split += median_seconds(3, [&] { benchmark::DoNotOptimize(read_and_split_raw(path)); });
    }
    state.counters["x_raw_split"] = calc / split;
}

void BM_ReadAndSplitBaseline(benchmark::State& state) {
    const ForFolder folder("SUITE_DRIVE_B");
    write_forms(folder.dir(), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const std::string bytes = platform::read_whole_file("B:DECFOR.TXT");
        std::string_view rest = bytes;
        std::size_t records = 0;
        while (!rest.empty()) {
            const std::size_t end = rest.find("\r\n");
            std::string_view record = rest.substr(0, end);
            benchmark::DoNotOptimize(record.data());
            ++records;
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
        }
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same with the bytes read in one piece (no name mapping, no per-byte copy).
void BM_ReadAndSplitRaw(benchmark::State& state) {
    const ForFolder folder("SUITE_DRIVE_B");
    write_forms(folder.dir(), static_cast<int>(state.range(0)));
    const fs::path path = folder.dir() / "DECFOR.TXT";
    for (auto _ : state) benchmark::DoNotOptimize(read_and_split_raw(path));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CalculateSampleCompany(benchmark::State& state) {
    if (!fs::exists(fs::path(SAMPLE_DIR) / "COMPANY.DAT")) {
        state.SkipWithError("no sample company (build the sample_company target)");
        for (auto _ : state) {}
        return;
    }
    const ForFolder folder("SUITE_DRIVE_S");
    for (const auto& f : fs::directory_iterator(SAMPLE_DIR)) fs::copy(f.path(), folder.dir() / f.path().filename());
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

// The calculations run first, so that their peak memory is not the baseline's
// whole-file buffer: the figure for 100 000 records equals the one for 1 000.
BENCHMARK(BM_CalculateSampleCompany)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalculateGeneratedForms)->Arg(0)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAndSplitBaseline)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAndSplitRaw)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalculationAgainstRawSplit)->Arg(1000)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
