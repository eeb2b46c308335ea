// The planner harnesses share one loaded sample company: each input starts
// from a copy of it, so a harness varies only its own file.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "channel/channel.hpp"
#include "fuzz_support.hpp"
#include "planner/app/startup.hpp"
#include "planner/calc/cash_flow.hpp"
#include "planner/data/company_file.hpp"
#include "planner/data/estimates_file.hpp"
#include "planner/data/market_research.hpp"
#include "planner/screens/planner_model.hpp"
#include "platform/files.hpp"

namespace fuzz_support {

// The sample company loaded once, as start-up leaves it.
inline const planner::PlannerModel& sample_planner() {
    static const planner::PlannerModel* model = [] {
        enter_scratch_folder();
        put_file("COMPANY.DAT", sample_file("COMPANY.DAT"));
        put_file("COMPANY.EST", sample_file("COMPANY.EST"));
        auto* m = new planner::PlannerModel;
        planner::load_estimates(m->files.estimates.view(), m->estimates);
        planner::load_company_data(m->files.company_data.view(), m->company);
        planner::build_name_table(m->company, m->names);
        planner::fill_market_research_estimate(m->company, m->estimates);
        return m;
    }();
    return *model;
}

// Finite forms of a finite company must give finite results: a NaN or an
// infinity would reach the views, the reports and the main menu.
inline void require_finite_results(const planner::CalcState& calc) {
    auto finite = [](const auto& table) {
        for (double v : table)
            if (!std::isfinite(v)) return false;
        return true;
    };
    if (!(finite(calc.area_fx_flow) && finite(calc.area_local_flow) && finite(calc.area_final) &&
          finite(calc.home_flow) && finite(calc.home_final))) {
        std::fprintf(stderr, "fuzz: the calculation gave a result that is not a number\n");
        std::abort();
    }
}

// Replies for the screens the forms list shows: Esc, again and again.
inline std::vector<std::string> escape_replies(int count = 64) { return std::vector<std::string>(count, "ESC"); }

// One calculation; a forms file the loaders refuse outright is a clear
// refusal, anything else must stay finite.
inline void calculate_and_check(planner::PlannerData& model) {
    try {
        (void)planner::calculate_cash_flow(model);
    } catch (const platform::FileError&) {
        return;
    }
    require_finite_results(model.calc);
}

}  // namespace fuzz_support
