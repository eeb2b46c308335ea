/*
 * Supplies the H7 checks and the currency list to the shared form editor, which reads the
 * main-screen fields first and then runs the steps until one fails.
 */
#include "planner/input/form_editor.hpp"
#include "planner/input/other_forms_editors.hpp"

namespace planner {

namespace {

constexpr ChoiceList lists[] = {ChoiceList::currencies};

// Equal companies are refused first, so a pair of own numbers gets that message and not the one
// about a regular form.
const FormStep steps[] = {
    check([](EditorContext& c) { return c.whole(h7::acomp) == c.whole(h7::bcomp); },
          "THIS IS NOT AN INTRA-COMPANY TRANSACTION.", "FIRST,ACOMP"),
    check([](EditorContext& c) { return c.whole(h7::acomp) == c.own() && c.whole(h7::bcomp) != 99; },
          "FORM SHOULD BE SUBMITTED AS A REGULAR FORM IN DECPAD", "FIRST,ACOMP"),
    check([](EditorContext& c) { return c.whole(h7::acomp) != c.own() && c.whole(h7::bcomp) != c.own(); },
          "YOUR COMPANY IS NOT INVOLVED IN TRANSACTION.", "FIRST,ACOMP"),
    check([](EditorContext& c) {
              return c.whole(h7::aqex) < c.current_quarter() || c.whole(h7::bqex) < c.current_quarter();
          },
          "QUARTERS OF EXECUTION MUST BE GREATER THAN CURRENT ONE", "FIRST,AQEX"),
};

}  // namespace

void edit_form_h7(PlannerModel& model, channel::Channel& ch, int& r) {
    // Built on the first call and then reused; the layout is picked by its position in the
    // catalogue and held by reference.
    static const FormEditorSpec recipe{form_catalogue()[4], lists, "", true, steps};
    run_form_editor(recipe, model, ch, r);
}

}  // namespace planner
