#include "planner/app/print_menu.hpp"

#include <string>
#include <string_view>

#include "planner/app/print_layout.hpp"
#include "planner/app/print_reports.hpp"
#include "planner/screens/menu_loop.hpp"
#include "platform/printer.hpp"

namespace planner {

using channel::Key;

namespace {

constexpr std::string_view select_hint = "MESSAGE,[\x11\xC4\xD9] To Select        [Esc] to Exit";
constexpr std::size_t message_width = 78;

constexpr int way_back = 6;

// What became of the last choice: a printer failure, or where the
// reports went; both stay on the message line until the next choice.
struct PrintOutcome {
    std::string failure;
    std::string done;
};

std::string where_reports_went(const platform::PrinterTarget& printer, int reports, int pages) {
    std::string text = reports == 1 ? "Report " : std::to_string(reports) + " reports ";
    if (printer.kind == platform::PrinterTarget::Kind::command)
        text += "sent to " + (printer.command.empty() ? std::string("the printer command") : printer.command.front());
    else
        text += "printed to " + printer.file;
    return text + ", " + std::to_string(pages) + (pages == 1 ? " page" : " pages");
}

// Prints the chosen reports, each as a job of its own, up to the first
// printer failure.
PrintOutcome print_selection(PlannerModel& model, int selection, const ReportSetup& setup) {
    try {
        const auto printer = platform::printer_target();
        int reports = 0, pages = 0;
        auto print = [&](const std::string& report) {
            platform::print_job(printer, report);
            ++reports;
            pages += printed_pages(report);
        };
        if (selection <= 3) {
            print(area_report(model, selection, setup));
        } else if (selection == 4) {
            print(home_office_report(model, setup));
        } else {
            for (int area = 1; area <= 3; ++area) print(area_report(model, area, setup));
            print(home_office_report(model, setup));
        }
        return {{}, where_reports_went(printer, reports, pages)};
    } catch (const platform::PrinterError& e) {
        return {e.what(), {}};
    }
}

void show_print_menu(const PlannerModel& model, channel::Channel& ch, const PrintOutcome& last) {
    ch.send("OPEN,CFPRINT.AID");
    for (int a = 1; a <= 4; ++a) ch.send("DISPLAY,AREA," + channel::int_field(a) + ",=" + model.names.area(a));
    // After a failed report the failure stays on the message line until the next choice.
    if (last.failure.empty())
        ch.send(select_hint);
    else
        ch.send("MESSAGE," + last.failure.substr(0, message_width));
    if (!last.done.empty()) ch.send("MESSAGE," + last.done.substr(0, message_width));
}

// Waits for Esc, or for Return on one of the six items; moving the
// highlight or another key only moves the highlight.
std::string read_print_choice(PlannerModel& model, channel::Channel& ch) {
    return run_menu(ch, {.command = "MENU", .count = way_back, .clear = {}}, model.print_selection, no_hint);
}

}  // namespace

void run_print_menu(PlannerModel& model, channel::Channel& ch, const ReportSetup& setup) {
    show_description(ch, MenuDescription{});
    ch.send("SAVE");
    PrintOutcome last;
    for (;;) {
        show_print_menu(model, ch, last);
        if (read_print_choice(model, ch) == Key::escape || model.print_selection == way_back) {
            ch.send("CLOSE");
            return;
        }
        ch.send("MESSAGE,PRINTING, PLEASE WAIT...");
        ch.flush();  // the notice must be on the screen while the printer works
        last = print_selection(model, model.print_selection, setup);
        ch.send("CLOSE");
        ch.send("MESSAGE, ");
        ch.send("RESTORE");
    }
}

void run_print_menu(PlannerModel& model, channel::Channel& ch) {
    run_print_menu(model, ch, installed_report_setup());
}

}  // namespace planner
