/*
 * Describes the W1 form to the shared editor, which reads the main-screen fields before the two
 * company checks run.
 */
#include "planner/input/form_editor.hpp"
#include "planner/input/other_forms_editors.hpp"

namespace planner {

namespace {

constexpr ChoiceList lists[] = {ChoiceList::areas_and_home_office, ChoiceList::currencies};

// With own company 3, CRC 3 with CPC 99 passes both checks, and so does CRC 1 with CPC 3.
const FormStep steps[] = {
    check([](EditorContext& c) {
              return c.whole(w1::crc) == c.own() && (c.whole(w1::cpc) != 99 || c.whole(w1::cpc) == c.whole(w1::crc));
          },
          "FORM SHOULD BE SUBMITTED AS A REGULAR FORM IN DECPAD", "FIRST,CRC"),
    check([](EditorContext& c) { return c.whole(w1::crc) != c.own() && c.whole(w1::cpc) != c.own(); },
          "YOUR COMPANY IS NOT INVOLVED IN TRANSACTION.", "FIRST,CRC"),
};

}  // namespace

void edit_form_w1(PlannerModel& model, channel::Channel& ch, int& r) {
    static const FormEditorSpec recipe{form_catalogue()[5], lists, "", true, steps};
    run_form_editor(recipe, model, ch, r);
}

}  // namespace planner
