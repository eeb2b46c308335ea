// One calculation on generated decision forms, run RUNS times, for a
// profiler or a counter to look at: `calc_profile RECORDS [RUNS]` prints the
// fastest run, its time per form, the fastest run of the floor (reading
// the same file in 64 KiB `read` calls, `memchr` for the line ends) and
// that of the least work the forms need (the floor's reading, and every
// field the bookings read converted and added into a table). Under `valgrind --tool=callgrind` a
// run of 0 forms and one of RECORDS tell the fixed and the per-form cost.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "bench_support.hpp"
#include "calc_model.hpp"
#include "least_work.hpp"
#include "planner/calc/cash_flow.hpp"
#include "test_support/temp_folder.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: calc_profile RECORDS [RUNS]\n");
        return 2;
    }
    const int records = std::atoi(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    const test_support::TempFolder folder('B');
    bench::write_forms(folder.path(), records);
    static planner::PlannerData m;  // large: kept out of the stack
    bench::set_up_calc_model(m, 'B');
    double fastest = std::numeric_limits<double>::infinity();
    std::size_t notices = 0;
    for (int i = 0; i < runs; ++i)
        fastest = std::min(fastest, bench::seconds_of([&] { notices = planner::calculate_cash_flow(m).size(); }));
    const std::string file = (folder.path() / "DECFOR.TXT").string();
    double floor = std::numeric_limits<double>::infinity();
    for (int i = 0; i < runs; ++i)
        floor = std::min(floor, bench::seconds_of([&] { benchmark::DoNotOptimize(bench::read_lines_floor(file.c_str())); }));
    double least = std::numeric_limits<double>::infinity();
    static bench::LeastWork work;
    for (int i = 0; i < runs; ++i)
        least = std::min(least, bench::seconds_of([&] { bench::least_work_of_forms(file.c_str(), work); }));
    std::printf("%d forms, fastest of %d runs: calculation %.1f us (%.1f ns a form), floor %.1f us, %zu notices\n",
                records, runs, fastest * 1e6, records > 0 ? fastest * 1e9 / records : 0.0, floor * 1e6, notices);
    std::printf("least work: %.1f us (%zu forms, %zu fields, %zu of them left to the general reader)\n", least * 1e6,
                work.forms, work.fields, work.other_shapes);
    return notices == 0 ? 0 : 1;
}
