/*
 * Runs the input menu as a loop: draw it, wait for a key, open the chosen screen, draw it again.
 * Items 1 and 2 pass through a second loop, the area chooser, which returns here on Esc or its own
 * last item. The screens work on the one PlannerModel passed down, and both ways out of the menu
 * recalculate from it.
 */
#include "planner/app/input_menu.hpp"

#include <array>
#include <string_view>

#include "planner/input/input_screens.hpp"
#include "planner/input/other_forms_menus.hpp"
#include "planner/screens/menu_loop.hpp"
#include "planner/screens/notices.hpp"

namespace planner {

using channel::Key;

namespace {

constexpr std::array<std::string_view, 5> input_descriptions = {
    "Update ASSUMPTIONS",
    "Change ESTIMATES for this period",
    "Enter exchange rates for this period",
    "Enter FORMS input by other parties",
    "EXIT, back to MAIN MENU",
};

// One past the four places, which are areas 1 to 3 and the home office as 4.
constexpr int chooser_back = 5;

void open_area_chooser(const PlannerModel& model, channel::Channel& ch) {
    ch.send("OPEN,CFAREA.AID");
    for (int a = 1; a <= 3; ++a)
        ch.send("DISPLAY,AREA," + channel::int_field(a) + ",=" + model.names.area(a));
    ch.send("DISPLAY,H,=H -");
    ch.send("DISPLAY,AREA,4,=" + model.names.area(4));
}

// Areas 1..3 and the home office (4) for the assumptions (input item 1) or
// the estimates (input item 2), until Esc or the chooser's way back.
void choose_area(PlannerModel& model, channel::Channel& ch, int input_item, int& chosen) {
    for (;;) {
        open_area_chooser(model, ch);
        // The cursor moving or another key chooses nothing: wait again.
        const std::string key = run_menu(ch, {.command = "MENU", .clear = {}}, chosen, no_hint);
        // Closed before the key is looked at, so the chooser is gone both on return and before an
        // edit screen opens; the next turn opens it afresh.
        ch.send("CLOSE");
        if (key == Key::escape || chosen == chooser_back) return;
        if (chosen >= 1 && chosen <= 4) {
            if (input_item == 1)
                edit_assumptions(model, ch, chosen);
            else
                edit_estimates(model, ch, chosen);
        }
    }
}

}  // namespace

void input_menu(PlannerModel& model, channel::Channel& ch) {
    // Both positions are kept outside the loop, so each menu comes back on the item last used.
    // Assumptions and estimates share the chosen area.
    int selection = 1;
    int chosen = 1;
    // A highlight outside the items keeps the last description.
    MenuDescription description;
    const auto hint = [&](int item) {
        if (item >= 1 && item <= 5) description.assign(input_descriptions[item - 1]);
        return description_command(description);
    };
    for (;;) {
        ch.send("USE,CF2.AID");
        ch.send("MERGE,CFH.AID");
        ch.send("EXIT,ESC=A");
        ch.send("IMENU");
        const std::string key = run_menu(ch, {.other_keys_end = true, .clear = {}}, selection, hint);
        if (key == Key::escape) {
            calculate_and_show_notices(model, ch);
            return;
        }
        // Another key draws the menu again.
        if (key != Key::enter) continue;

        // Blanks the description line before the item's screen opens; the hint fills it again once
        // the menu is back.
        description.assign("");
        show_description(ch, description);
        switch (selection) {
        case 1:
        case 2: choose_area(model, ch, selection, chosen); break;
        case 3: edit_exchange_rates(model, ch); break;
        case 4: other_party_forms_menu(model, ch); break;
        case 5: calculate_and_show_notices(model, ch); return;
        default: break;
        }
    }
}

}  // namespace planner
