/*
 * Draws the summary of final cash and supplier credit and runs the top-line menu over it until the
 * participant quits. main_menu passes the same model and channel to the input, view or print menu
 * and draws the summary anew when that menu returns, so it reflects the model as the item left it.
 * The chosen item lives outside the loop, so the next turn starts from it.
 */
#include "planner/app/main_menu.hpp"

#include <array>
#include <string_view>

#include "planner/app/input_menu.hpp"
#include "planner/app/print_menu.hpp"
#include "planner/app/views.hpp"
#include "planner/screens/menu_loop.hpp"

namespace planner {

using channel::Key;

namespace {

constexpr std::array<std::string_view, 4> main_descriptions = {
    "Input of assumptions, estimates, exchange rates, other forms",
    "View area or Home Office",
    "Print area, Home Office or all",
    "QUIT, back to DOS",
};

double final_cash(const CalcState& calc, int a) { return a == 4 ? calc.home_final(10) : calc.area_final(a, 10); }
double supplier_credit(const CalcState& calc, int a) { return a == 4 ? calc.home_final(9) : calc.area_final(a, 9); }

}  // namespace

void draw_summary_screen(const PlannerModel& model, channel::Channel& ch) {
    using channel::int_field;
    using channel::real_field;
    ch.send("USE,CF1.AID");
    ch.send("MERGE,CFCHKLST.AID");
    ch.send("DISPLAY,CQ,=" + int_field(model.calc.forms_period));
    ch.send("DISPLAY,CIA,=" + int_field(model.calc.forms_company));
    ch.send("MESSAGE,TO CONTINUE MAKE A SELECTION IN TOP LINE MENU");
    ch.send("MERGE,CFSUMM.AID");
    for (int a = 1; a <= 4; ++a) ch.send("DISPLAY,AREA," + int_field(a) + ",=" + model.names.area(a));
    for (int a = 1; a <= 4; ++a)
        ch.send("DISPLAY,FINALCASH," + int_field(a) + ",=" + real_field(final_cash(model.calc, a)));
    for (int a = 1; a <= 4; ++a) {
        const double credit = supplier_credit(model.calc, a);
        // Credit of zero or less sends nothing, unlike final cash, which is sent for all four.
        if (credit > 0.0) ch.send("DISPLAY,SUPPCREDIT," + int_field(a) + ",=" + real_field(credit));
    }
    ch.send("COLOR,B=71");
    ch.send("IMENU");
}

void main_menu(PlannerModel& model, channel::Channel& ch) {
    int selection = 1;
    bool ran = false;
    ch.send("EXIT,ESC=A");
    // A highlight outside the items keeps the last description.
    MenuDescription description;
    const auto hint = [&](int item) {
        if (item >= 1 && item <= 4) description.assign(main_descriptions[item - 1]);
        return description_command(description);
    };
    bool redraw = true;
    for (;;) {
        // The first pass draws; later ones draw after an item has returned, or on another key once
        // an item has run.
        if (redraw) draw_summary_screen(model, ch);
        const std::string key = run_menu(ch, {.other_keys_end = true, .clear = {}}, selection, hint);
        if (key == Key::escape) return;
        if (key == Key::enter) {
            ran = true;
            switch (selection) {
            case 1: input_menu(model, ch); break;
            case 2: run_views_menu(model, ch); break;
            case 3: run_print_menu(model, ch); break;
            case 4: return;
            default: break;
            }
            redraw = true;
            continue;
        }
        // Another key: once an item has run, the summary is drawn again.
        redraw = ran;
    }
}

}  // namespace planner
