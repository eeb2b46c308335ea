/*
 * Runs the menu of other-party forms and its add and erase-all screens; editing and deleting go to
 * the list. The forms file is created if need be and opened before the first menu, and
 * model.other_forms.record_count follows it from then on. A FileError from a menu choice is caught
 * inside the menu loop, so a failed save brings the user back to the menu.
 */
#include <string>

#include "planner/data/other_forms_catalogue.hpp"
#include "planner/data/other_forms_file.hpp"
#include "planner/input/input_screens.hpp"
#include "planner/input/other_forms_editors.hpp"
#include "planner/input/other_forms_menus.hpp"
#include "planner/screens/menu_loop.hpp"
#include "planner/screens/notices.hpp"
#include "platform/files.hpp"

namespace planner {

using channel::Key;

namespace {

std::string hint_on_mes(std::string_view hint) {
    std::string text(hint);
    // Padded to 70 so that a short hint wipes out a longer one shown before it; longer text would
    // be cut.
    text.resize(70, ' ');
    return "DISPLAY,MES,=" + text;
}

std::string blank_hint() { return hint_on_mes(""); }

std::string forms_menu_hint(int item) {
    switch (item) {
    case 1: return hint_on_mes("To ADD other forms");
    case 2: return hint_on_mes("To EDIT other existing forms");
    case 3: return hint_on_mes("To DELETE other existing forms");
    case 4: return hint_on_mes("To erase ALL existing forms");
    default: return hint_on_mes("Exit, back to previous menu");
    }
}

std::string add_menu_hint(int item) {
    const auto catalogue = form_catalogue();
    // Menu items count from 1 and the catalogue from 0; an item past the last form is the exit.
    if (item < 1 || item > static_cast<int>(catalogue.size()))
        return hint_on_mes("Save data and back to previous menu");
    const FormLayout& form = catalogue[static_cast<std::size_t>(item - 1)];
    return hint_on_mes("To enter " + std::string(form.code) + " form submitted by " + std::string(form.submitter));
}

std::string erase_all_hint(int item) {
    return item == 2 ? "MESSAGE,YES, delete the forms." : "MESSAGE,NO, keep the forms.";
}

}  // namespace

void other_party_forms_menu(PlannerModel& model, channel::Channel& ch) {
    const std::string name = forms_file_name(model.files);
    try {
        create_forms_file_if_missing(name);
        model.other_forms.record_count = open_forms_file(name);
    } catch (const platform::FileError& e) {
        // The participant can still plan and save; only the forms are out of reach.
        show_notice(ch, e.what(), "Correct or delete the file, then enter the forms again.");
        return;
    }
    const std::string blank = blank_hint();
    // Declared outside the loop so the highlight comes back to the last choice.
    int item = 1;
    for (;;) {
        ch.send("USE,CFOF00.AID");
        ch.send("IMENU");
        if (run_menu(ch, {.clear = blank}, item, forms_menu_hint) == Key::escape) break;
        if (item < 1 || item > 4) break;
        try {
            if (item == 1) add_other_party_form(model, ch);
            else if (item == 2) list_other_party_forms(model, ch, 1);
            else if (item == 3) list_other_party_forms(model, ch, 2);
            else erase_all_other_party_forms(model, ch);
        } catch (const platform::FileError& e) {
            // A change that cannot be saved (a full disk, say) leaves the file
            // as it was; the participant keeps the session and its unsaved
            // estimates, and can try again.
            show_notice(ch, e.what(), "The forms file is unchanged. Free some space and try again.");
            try {
                // The count in memory may not match the file after a failed change, so it is read
                // again; if that fails too, the menu ends.
                model.other_forms.record_count = open_forms_file(name);
            } catch (const platform::FileError&) {
                break;
            }
        }
    }
}

void add_other_party_form(PlannerModel& model, channel::Channel& ch) {
    const auto catalogue = form_catalogue();
    const std::string blank = blank_hint();
    int item = 1;
    for (;;) {
        ch.send("USE,CFOF01.AID");
        ch.send("IMENU");
        if (run_menu(ch, {.clear = blank}, item, add_menu_hint) == Key::escape) return;
        if (item < 1 || item > static_cast<int>(catalogue.size())) return;
        // 0 asks the editor for a new form. It is set again on each pass because the editor may
        // change it through the reference.
        int r = 0;
        edit_form_of_code(catalogue[static_cast<std::size_t>(item - 1)].code, model, ch, r);
    }
}

void erase_all_other_party_forms(PlannerModel& model, channel::Channel& ch) {
    ch.send("OPEN,CFEROF.AID");
    ch.send("EXIT,ESC=A");
    ch.send("IMENU");
    int item = 1;
    // Erases only on Return with YES highlighted; NO is the starting item.
    if (run_menu(ch, {}, item, erase_all_hint) == Key::enter && item == 2) {
        erase_all_form_records(forms_file_name(model.files));
        // Record 1, which holds the count, is all that remains.
        model.other_forms.record_count = 1;
    }
    ch.send("CLOSE");
}

}  // namespace planner
