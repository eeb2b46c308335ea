// Whole programs against their floors, each pair run in turns in one run:
//   - peak memory of cashplan on the sample company with 1 000 and 100 000
//     decision forms, against a program that only reads the same file;
//   - a `scrmgr --script` session of about 10 000 commands, against cashplan
//     alone answered from the same replies;
//   - a chart drawn by the graph program, against one gnuplot run drawing
//     the same chart into the same two images.
// The ratios printed are the median and the range over the pairs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "hsgrun/gnuplot_script.hpp"
#include "hsgrun/graph_file.hpp"
#include "test_support/company.hpp"
#include "test_support/temp_folder.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const fs::path bin_dir = SUITE_BIN_DIR;

struct Run {
    int status = -1;
    long peak_rss_kb = 0;
};

// Runs `argv` in `dir` with standard input from `input`, standard output
// and error to /dev/null, and waits for it; the peak memory is measured
// when `measure` (through peak_rss, see there).
Run run_program(std::vector<std::string> argv, const fs::path& dir, const fs::path& input = "/dev/null",
                bool measure = false) {
    const fs::path report = dir / ".peak_rss";
    if (measure) argv.insert(argv.begin(), {(bin_dir / "peak_rss").string(), report.string()});
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    Run run;
    const int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return run;
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid) run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (measure) run.peak_rss_kb = std::atol(test_support::TempFolder::read(report).c_str());
    return run;
}

// The sample company with `records` generated decision forms for its
// coming period, in a fresh folder.
void set_up_company(const fs::path& dir, int records) {
    test_support::copy_sample_company(dir);
    bench::write_forms(dir, records, 16, 3);
}

const char* const start_replies = "RET\nY\n";
const char* const quit_replies = "RET\n4\n";
// From the main menu into the first area's final results, a look at them,
// and back to the main menu: about 110 commands.
const char* const view_round = "RET\n2\nRET\n1\n5\n10\nRET\n1\nRET\n1\n0\nESC\nESC\n5\n10\nESC\nESC\n";

std::string session_replies(int rounds) {
    std::string r = std::string(start_replies) + "XXX\n2\n";
    for (int i = 0; i < rounds; ++i) r += view_round;
    return r + quit_replies;
}

bool skip_without_sample(benchmark::State& state) {
    if (fs::exists(test_support::sample_folder() / "COMPANY.DAT")) return false;
    state.SkipWithError("no sample company (build the sample_company target)");
    for (auto _ : state) {
    }
    return true;
}

// Peak resident memory of cashplan starting on the sample company, working
// out the plan and quitting, with 1 000 and with 100 000 decision forms;
// x_floor is the ratio to a program that only reads the 100 000 forms
// (linked the same way), grows the ratio of 100 000 to 1 000. Each figure is
// the largest of the runs: where the libraries land in memory changes from
// run to run, and with it how many of their pages one touch brings in.
void BM_PlannerPeakMemory(benchmark::State& state) {
    if (skip_without_sample(state)) return;
    const test_support::TempFolder small, large;
    set_up_company(small.path(), 1000);
    set_up_company(large.path(), 100000);
    const fs::path replies = large / "quit.replies";
    test_support::TempFolder::write(replies, std::string(start_replies) + quit_replies);
    const std::string planner = (bin_dir / "cashplan").string();
    long small_kb = 0, large_kb = 0, floor_kb = 0;
    for (auto _ : state) {
        const Run s = run_program({planner}, small.path(), replies, true);
        const Run l = run_program({planner}, large.path(), replies, true);
        const Run f = run_program({(bin_dir / "read_floor").string(), "DECFOR.TXT"}, large.path(), "/dev/null", true);
        if (s.status != 0 || l.status != 0 || f.status != 0) {
            state.SkipWithError("a program did not end normally");
            break;
        }
        small_kb = std::max(small_kb, s.peak_rss_kb);
        large_kb = std::max(large_kb, l.peak_rss_kb);
        floor_kb = std::max(floor_kb, f.peak_rss_kb);
    }
    state.counters["rss_1000_kb"] = static_cast<double>(small_kb);
    state.counters["rss_100000_kb"] = static_cast<double>(large_kb);
    state.counters["floor_kb"] = static_cast<double>(floor_kb);
    state.counters["x_floor"] = static_cast<double>(large_kb) / static_cast<double>(floor_kb);
    state.counters["grows"] = static_cast<double>(large_kb) / static_cast<double>(small_kb);
}

// `scrmgr --script` driving cashplan through `rounds` views against cashplan
// alone reading the same replies; x_alone per pair.
void BM_ScriptSessionAgainstPlannerAlone(benchmark::State& state) {
    if (skip_without_sample(state)) return;
    const test_support::TempFolder company;
    test_support::copy_sample_company(company.path());
    const fs::path replies = company / "session.replies";
    test_support::TempFolder::write(replies, session_replies(static_cast<int>(state.range(0))));
    const std::string planner = (bin_dir / "cashplan").string();
    const std::string manager = (bin_dir / "scrmgr").string();
    std::vector<double> ratios;
    bool failed = false;
    for (auto _ : state) {
        const auto pairs = bench::paired_ratios(
            6, 1,
            [&] { failed |= run_program({manager, "--script", replies.string(), planner}, company.path()).status != 0; },
            [&] { failed |= run_program({planner}, company.path(), replies).status != 0; });
        ratios.insert(ratios.end(), pairs.begin(), pairs.end());
    }
    if (failed) state.SkipWithError("a session did not end normally");
    bench::report_ratios(state, "x_alone", ratios);
}

// The graph program on a bar chart against one gnuplot run of the script
// that draws the same chart into an SVG and a PNG; x_gnuplot per pair.
void BM_ChartAgainstOneGnuplotRun(benchmark::State& state) {
    const test_support::TempFolder folder;
    const std::string chart = test_support::TempFolder::read(fs::path(SUITE_CHART_FIXTURE));
    test_support::TempFolder::write(folder / "G1.HSD", chart);
    hsgrun::GraphFile graph;
    if (hsgrun::parse_graph_file(chart, graph)) {
        state.SkipWithError("the chart fixture does not read");
        return;
    }
    const std::string script =
        hsgrun::gnuplot_script(graph, "set terminal svg size 960,600 dynamic font 'Sans,12'", "floor.svg") +
        "reset\n" + hsgrun::gnuplot_script(graph, "set terminal pngcairo size 960,600 font 'Sans,11'", "floor.png");
    test_support::TempFolder::write(folder / "floor.gp", script);
    const std::optional<std::string> gnuplot = [] () -> std::optional<std::string> {
        for (const char* dir : {"/usr/bin", "/usr/local/bin"})
            if (::access((std::string(dir) + "/gnuplot").c_str(), X_OK) == 0) return std::string(dir) + "/gnuplot";
        return std::nullopt;
    }();
    if (!gnuplot) {
        state.SkipWithError("gnuplot is not installed");
        return;
    }
    const std::string graph_program = (bin_dir / "HSGRUN.EXE").string();
    std::vector<double> ratios;
    bool failed = false;
    for (auto _ : state) {
        const auto pairs = bench::paired_ratios(
            6, 1,
            [&] { failed |= run_program({graph_program, "G1.HSG", ",L=TRAVONAL.LBR"}, folder.path()).status != 0; },
            [&] { failed |= run_program({*gnuplot, "floor.gp"}, folder.path()).status != 0; });
        ratios.insert(ratios.end(), pairs.begin(), pairs.end());
    }
    if (failed) state.SkipWithError("a chart was not drawn");
    bench::report_ratios(state, "x_gnuplot", ratios);
}

}  // namespace

BENCHMARK(BM_PlannerPeakMemory)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptSessionAgainstPlannerAlone)->Arg(103)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartAgainstOneGnuplotRun)->Iterations(2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
