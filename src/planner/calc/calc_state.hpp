// State of the cash-flow calculation: the five result tables, the header
// of the decision forms file, and what the loaders report.
#pragma once

namespace planner {

struct CalcState {
    // Filled in by the calculation: result tables, forms_period,
    // forms_company, printer_codes, skipped-record notice.
};

}  // namespace planner
