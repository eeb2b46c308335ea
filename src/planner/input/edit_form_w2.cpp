/*
 * Describes the W2 form to the shared editor, which reads the main-screen fields before the three
 * company checks run.
 */
#include "planner/input/form_editor.hpp"
#include "planner/input/other_forms_editors.hpp"

namespace planner {

namespace {

constexpr ChoiceList lists[] = {ChoiceList::areas, ChoiceList::products, ChoiceList::currencies};

// The test for equal companies stands before the last one so that it gives its own message. With
// own company 3, seller 3 with buyer 99 passes, and so does seller 1 with buyer 3.
const FormStep steps[] = {
    check([](EditorContext& c) { return c.whole(w2::seller) != c.own() && c.whole(w2::buyer) != c.own(); },
          "YOUR COMPANY IS NOT INVOLVED IN TRANSACTION.", "FIRST,SELLER"),
    check([](EditorContext& c) { return c.whole(w2::seller) == c.own() && c.whole(w2::buyer) == c.own(); },
          "SAME COMPANY NUMBERS MAKE NO SENSE", "FIRST,SELLER"),
    check([](EditorContext& c) { return c.whole(w2::seller) == c.own() && c.whole(w2::buyer) != 99; },
          "FORM SHOULD BE SUBMITTED AS A REGULAR FORM IN DECPAD", "FIRST,SELLER"),
};

}  // namespace

void edit_form_w2(PlannerModel& model, channel::Channel& ch, int& r) {
    static const FormEditorSpec recipe{form_catalogue()[6], lists, "", true, steps};
    run_form_editor(recipe, model, ch, r);
}

}  // namespace planner
