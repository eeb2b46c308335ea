/*
 * Describes the editing of form H3 as data, a choice list and an ordered table of checks, and
 * hands it to run_form_editor.
 */
#include "planner/input/form_editor_loan_checks.hpp"
#include "planner/input/other_forms_editors.hpp"

namespace planner {

namespace {

constexpr ChoiceList lists[] = {ChoiceList::currencies};
constexpr auto repayment_steps = repayment_checks<h3::repayment, h3::principal, h3::qfp>();

// A condition that returns true is the error case: with own company 3, borrower 5 brings the
// message.
const FormStep steps[] = {
    check([](EditorContext& c) { return c.whole(h3::borrower) != c.own(); },
          "YOUR COMPANY IS NOT INVOLVED IN TRANSACTION.", "FIRST,BORROWER"),
    repayment_steps[0],
    repayment_steps[1],
};

}  // namespace

void edit_form_h3(PlannerModel& model, channel::Channel& ch, int& r) {
    static const FormEditorSpec recipe{form_catalogue()[0], lists, "", true, steps};
    run_form_editor(recipe, model, ch, r);
}

}  // namespace planner
