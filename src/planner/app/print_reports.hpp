// The printed reports: for an area or for the home office, a page of the
// estimates used, then the cash-flow statements of every currency and the
// final results as two-column pages of 132 print positions.
#pragma once

#include <functional>
#include <string>

#include "channel/channel.hpp"
#include "planner/screens/planner_model.hpp"
#include "platform/clock.hpp"
#include "shared/table.hpp"

namespace planner {

// The three heading texts of every page, installation settings.
struct ReportHeadings {
    shared::FixedText<21> authors;
    shared::FixedText<40> title;
    shared::FixedText<40> institution;
};

// SUITE_HEADING_AUTHORS, SUITE_HEADING_TITLE and SUITE_HEADING_INSTITUTION,
// cut to their widths; defaults for those not set.
ReportHeadings report_headings();

// Asked for the date and time by every page heading.
using ReportClock = std::function<platform::LocalTime()>;

struct ReportSetup {
    ReportHeadings headings;
    ReportClock clock;
};

// The headings from the settings and the system clock.
ReportSetup installed_report_setup();

// The value of company data record 9 decides whether currency 5 is in use;
// the reports then cover currencies 1..5, otherwise 1..4.
int printed_currency_count(const CompanyData& company);

// The bytes one report sends to the printer, from opening it to closing it.
// Both fill the list buffer of the model on the way, as the views do.
std::string area_report(PlannerModel& model, int area, const ReportSetup& setup);
std::string home_office_report(PlannerModel& model, const ReportSetup& setup);

// The print menu with the headings and the clock given (run_print_menu
// without them uses installed_report_setup()).
void run_print_menu(PlannerModel& model, channel::Channel& ch, const ReportSetup& setup);

}  // namespace planner
