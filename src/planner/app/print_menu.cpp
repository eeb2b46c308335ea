#include "planner/app/print_menu.hpp"

#include <string>
#include <string_view>

#include "planner/app/print_reports.hpp"
#include "planner/screens/menu_loop.hpp"
#include "platform/printer.hpp"

namespace planner {

using channel::Key;

namespace {

constexpr std::string_view select_hint = "MESSAGE,[\x11\xC4\xD9] To Select        [Esc] to Exit";
constexpr std::size_t message_width = 78;

constexpr int way_back = 6;

// Prints the chosen reports, each as a job of its own; the text of the
// first printer failure, or empty when all went to the printer.
std::string print_selection(PlannerModel& model, int selection, const ReportSetup& setup) {
    try {
        const auto printer = platform::printer_target();
        if (selection <= 3) {
            platform::print_job(printer, area_report(model, selection, setup));
        } else if (selection == 4) {
            platform::print_job(printer, home_office_report(model, setup));
        } else {
            for (int area = 1; area <= 3; ++area) platform::print_job(printer, area_report(model, area, setup));
            platform::print_job(printer, home_office_report(model, setup));
        }
    } catch (const platform::PrinterError& e) {
        return e.what();
    }
    return {};
}

void show_print_menu(const PlannerModel& model, channel::Channel& ch, const std::string& printer_failure) {
    ch.send("OPEN,CFPRINT.AID");
    for (int a = 1; a <= 4; ++a) ch.send("DISPLAY,AREA," + channel::int_field(a) + ",=" + model.names.area(a));
    // After a failed report the failure stays on the message line until the next choice.
    if (printer_failure.empty())
        ch.send(select_hint);
    else
        ch.send("MESSAGE," + printer_failure.substr(0, message_width));
}

// Waits for Esc, or for Return on one of the six items; moving the
// highlight or another key only moves the highlight.
std::string read_print_choice(PlannerModel& model, channel::Channel& ch) {
    return run_menu(ch, {.command = "MENU", .count = way_back}, model.print_selection, no_hint);
}

}  // namespace

void run_print_menu(PlannerModel& model, channel::Channel& ch, const ReportSetup& setup) {
    show_description(ch, MenuDescription{});
    ch.send("SAVE");
    std::string printer_failure;
    for (;;) {
        show_print_menu(model, ch, printer_failure);
        if (read_print_choice(model, ch) == Key::escape || model.print_selection == way_back) {
            ch.send("CLOSE");
            return;
        }
        ch.send("MESSAGE,PRINTING, PLEASE WAIT...");
        ch.flush();  // the notice must be on the screen while the printer works
        printer_failure = print_selection(model, model.print_selection, setup);
        ch.send("CLOSE");
        ch.send("MESSAGE, ");
        ch.send("RESTORE");
    }
}

void run_print_menu(PlannerModel& model, channel::Channel& ch) {
    run_print_menu(model, ch, installed_report_setup());
}

}  // namespace planner
