// The engine against the plain reference on generated companies and forms:
// every cell of the five result tables, the production plan, the conversion
// switches, the header values and the count of unbookable records must agree
// exactly. A difference is reported with its seed and cell and shrunk to the
// fewest form records that still show it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "planner/data/planner_data.hpp"
#include "planner/calc/cash_flow.hpp"
#include "planner/data/company_file.hpp"
#include "planner/data/estimates_file.hpp"
#include "reference_calc.hpp"
#include "scenario_generator.hpp"
#include "test_support/company.hpp"
#include "test_support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;

// The forms files of a scenario on drive T:.
class Drive {
public:
    const fs::path& dir() const { return folder_.path(); }

private:
    test_support::TempFolder folder_{'T'};
};

// Bit for bit, except that 0 and -0 count as the same amount: the text's
// "-tiered_interest(...)" of a zero interest is -0, which no sum or view
// can tell from 0.
bool same(double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); }

struct Difference {
    std::string cell;
    double engine = 0, reference = 0;
};

// Every cell where the two results differ, in table order.
std::vector<Difference> compare(const planner::PlannerData& m, const refcalc::Result& r) {
    std::vector<Difference> out;
    auto check = [&](std::string cell, double e, double ref) {
        if (!same(e, ref)) out.push_back({std::move(cell), e, ref});
    };
    auto name = [](const char* table, std::initializer_list<int> idx) {
        std::ostringstream s;
        s << table << '(';
        const char* sep = "";
        for (int i : idx) s << sep << i, sep = ",";
        s << ')';
        return s.str();
    };
    const auto &e = m.calc, &f = r.calc;
    for (int a = 1; a <= 3; ++a)
        for (int k = 1; k <= 4; ++k)
            for (int s = 1; s <= 2; ++s)
                for (int l = 1; l <= 14; ++l)
                    check(name("area_fx_flow", {a, k, s, l}), e.area_fx_flow(a, k, s, l), f.area_fx_flow(a, k, s, l));
    for (int a = 1; a <= 3; ++a)
        for (int s = 1; s <= 2; ++s)
            for (int l = 1; l <= 32; ++l)
                check(name("area_local_flow", {a, s, l}), e.area_local_flow(a, s, l), f.area_local_flow(a, s, l));
    for (int a = 1; a <= 3; ++a)
        for (int i = 1; i <= 10; ++i) check(name("area_final", {a, i}), e.area_final(a, i), f.area_final(a, i));
    for (int c = 1; c <= 5; ++c)
        for (int s = 1; s <= 2; ++s)
            for (int l = 1; l <= 30; ++l)
                check(name("home_flow", {c, s, l}), e.home_flow(c, s, l), f.home_flow(c, s, l));
    for (int i = 1; i <= 10; ++i) check(name("home_final", {i}), e.home_final(i), f.home_final(i));
    for (int g = 1; g <= 2; ++g)
        for (int k = 1; k <= 3; ++k)
            for (int p = 1; p <= 2; ++p)
                for (int a = 1; a <= 3; ++a)
                    check(name("production_units", {g, k, p, a}), m.company.production_units(g, k, p, a),
                          r.production_units(g, k, p, a));
    for (int g = 1; g <= 2; ++g)
        for (int p = 1; p <= 2; ++p)
            for (int a = 1; a <= 3; ++a)
                check(name("production_digit", {g, p, a}), m.company.production_digit(g, p, a),
                      r.production_digit(g, p, a));
    for (int a = 1; a <= 3; ++a)
        check(name("auto_conversion", {a}), m.company.auto_conversion(a), r.auto_conversion(a));
    check("forms_period", e.forms_period, f.forms_period);
    check("forms_company", e.forms_company, f.forms_company);
    for (int i = 1; i <= 16; ++i) check(name("printer_codes", {i}), e.printer_codes(i), f.printer_codes(i));
    check("skipped records", e.skipped.count, f.skipped.count);
    return out;
}

struct Outcome {
    std::vector<Difference> differences;
    std::string engine_error;  // what the engine threw, if it did
};

Outcome run_both(const refcalc::Scenario& s, const Drive& drive) {
    refcalc::write_forms_files(s, drive.dir());
    auto model = std::make_unique<planner::PlannerData>();
    model->company = s.company;
    model->estimates = s.estimates;
    model->files.decision_forms.assign("T:DECFOR.TXT");
    model->files.future_transactions.assign("T:DECFOR.FUT");
    model->files.other_forms.assign("T:DECFOR.OTH");
    Outcome run;
    refcalc::Result ref = refcalc::calculate(s.company, s.estimates,
                                             {drive.dir() / "DECFOR.TXT", drive.dir() / "DECFOR.FUT",
                                              drive.dir() / "DECFOR.OTH"});
    try {
        (void)planner::calculate_cash_flow(*model);
    } catch (const std::exception& ex) {
        run.engine_error = ex.what();
        return run;
    }
    run.differences = compare(*model, ref);
    if (!run.differences.empty()) return run;
    // A second run on the same model (conversion switches and header values
    // as the first left them) must give the same results.
    try {
        (void)planner::calculate_cash_flow(*model);
    } catch (const std::exception& ex) {
        run.engine_error = std::string("second run: ") + ex.what();
        return run;
    }
    for (auto& d : compare(*model, ref)) {
        d.cell = "second run " + d.cell;
        run.differences.push_back(std::move(d));
    }
    return run;
}

bool still_differs(const Outcome& run, const Outcome& first) {
    if (!first.engine_error.empty()) return !run.engine_error.empty();
    for (const auto& d : run.differences)
        if (d.cell == first.differences.front().cell) return true;
    return false;
}

// Drops form records one at a time while the first difference remains.
refcalc::Scenario shrink(refcalc::Scenario s, const Outcome& first, const Drive& drive) {
    for (auto* file : {&s.decision_forms, &s.future_transactions, &s.other_forms}) {
        for (std::size_t i = file->records.size(); i-- > 0;) {
            auto trial = s;
            auto* tf = file == &s.decision_forms        ? &trial.decision_forms
                       : file == &s.future_transactions ? &trial.future_transactions
                                                        : &trial.other_forms;
            tf->records.erase(tf->records.begin() + static_cast<std::ptrdiff_t>(i));
            if (still_differs(run_both(trial, drive), first)) s = trial;
        }
    }
    return s;
}

std::string describe(std::uint64_t seed, const Outcome& run, const refcalc::Scenario& small) {
    std::ostringstream out;
    out << "seed " << seed << ":\n";
    if (!run.engine_error.empty()) out << "  the engine threw: " << run.engine_error << "\n";
    out.precision(17);
    std::size_t shown = 0;
    for (const auto& d : run.differences) {
        if (++shown > 3) {
            out << "  ... " << run.differences.size() - 3 << " more\n";
            break;
        }
        out << "  " << d.cell << ": engine " << d.engine << ", reference " << d.reference << "\n";
    }
    auto file = [&](const char* name, const refcalc::FormsFile& f) {
        if (!f.present) {
            out << "  " << name << ": absent\n";
            return;
        }
        out << "  " << name << " (" << f.records.size() << " records, N " << f.records.size() + 1 + f.missing_records
            << "):\n";
        for (const auto& r : f.records) out << "    |" << r.substr(0, r.find_last_not_of(' ') + 1) << "|\n";
    };
    out << "  smallest forms files that still show the first difference:\n";
    file("DECFOR.TXT", small.decision_forms);
    file("DECFOR.FUT", small.future_transactions);
    file("DECFOR.OTH", small.other_forms);
    return out.str();
}

// 300 seeds by default; REFCALC_SEEDS=<n> runs a longer search by hand.
std::uint64_t seed_count() {
    const char* n = std::getenv("REFCALC_SEEDS");
    return n ? std::strtoull(n, nullptr, 10) : 300;
}

TEST(DifferentialCalculation, EngineMatchesReferenceOnGeneratedCompanies) {
    Drive drive;
    int failures = 0;
    for (std::uint64_t seed = 1; seed <= seed_count(); ++seed) {
        auto scenario = refcalc::generate_scenario(seed);
        Outcome run = run_both(scenario, drive);
        if (run.differences.empty() && run.engine_error.empty()) continue;
        if (++failures > 40) continue;  // report the first ones in full
        ADD_FAILURE() << describe(seed, run, shrink(scenario, run, drive));
    }
    EXPECT_EQ(failures, 0) << "seeds with a difference";
}

// Record counts far past the end of the three files: the missing records add
// up past the range of a 32-bit count, which once wrapped round.
TEST(DifferentialCalculation, CountsFarPastTheEndOfThreeFilesStopAtTheLargestCount) {
    Drive drive;
    auto s = refcalc::generate_scenario(1);
    s.decision_forms.present = s.future_transactions.present = s.other_forms.present = true;
    for (auto* f : {&s.decision_forms, &s.future_transactions, &s.other_forms}) {
        f->records.clear();
        f->lf_only = f->empty = false;
        f->count_override = "2147483647";
    }
    refcalc::write_forms_files(s, drive.dir());
    auto model = std::make_unique<planner::PlannerData>();
    model->company = s.company;
    model->files.decision_forms.assign("T:DECFOR.TXT");
    model->files.future_transactions.assign("T:DECFOR.FUT");
    model->files.other_forms.assign("T:DECFOR.OTH");
    (void)planner::calculate_cash_flow(*model);
    EXPECT_EQ(model->calc.skipped.count, std::numeric_limits<int>::max());
    EXPECT_EQ(model->calc.skipped.first.str().substr(0, 22), "T:DECFOR.TXT record 2:");
}

// The repository's sample company, loaded through the planner's own readers:
// realistic rates and forms of every code, read exactly as the program does.
TEST(DifferentialCalculation, EngineMatchesReferenceOnTheSampleCompany) {
    const fs::path& dir = test_support::sample_folder();
    std::optional<test_support::ScopedEnv> drive_t(std::in_place, "SUITE_DRIVE_T", dir.string());
    auto model = std::make_unique<planner::PlannerData>();
    planner::load_estimates("T:COMPANY.EST", model->estimates);
    planner::load_company_data("T:COMPANY.DAT", model->company);
    model->files.decision_forms.assign("T:DECFOR.TXT");
    model->files.future_transactions.assign("T:DECFOR.FUT");
    model->files.other_forms.assign("T:DECFOR.OTH");
    const planner::CompanyData loaded = model->company;
    (void)planner::calculate_cash_flow(*model);
    drive_t.reset();
    auto ref = refcalc::calculate(loaded, model->estimates,
                                  {dir / "DECFOR.TXT", dir / "DECFOR.FUT", dir / "DECFOR.OTH"});
    ASSERT_GT(ref.calc.forms_period, 0) << "the sample's forms were not read";
    for (const auto& d : compare(*model, ref))
        ADD_FAILURE() << d.cell << ": engine " << d.engine << ", reference " << d.reference;
}

}  // namespace
