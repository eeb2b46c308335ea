/*
 * Describes the editing of form H4 as data for run_form_editor: two checks on the companies
 * involved, then the two repayment checks it sets up for its own fields.
 */
#include "planner/input/form_editor_loan_checks.hpp"
#include "planner/input/other_forms_editors.hpp"

namespace planner {

namespace {

constexpr ChoiceList lists[] = {ChoiceList::currencies};
constexpr auto repayment_steps = repayment_checks<h4::repayment, h4::principal, h4::qfp>();

// With own company 3, lender 3 passes only with borrower 99; lender 5 passes only with borrower 3.
const FormStep steps[] = {
    check([](EditorContext& c) { return c.whole(h4::lender) != c.own() && c.whole(h4::borrower) != c.own(); },
          "YOUR COMPANY IS NOT INVOLVED IN TRANSACTION.", "FIRST,LENDER"),
    check([](EditorContext& c) { return c.whole(h4::lender) == c.own() && c.whole(h4::borrower) != 99; },
          "THIS FORM SHOULD BE ENTERED IN DECPAD.", "FIRST,LENDER"),
    repayment_steps[0],
    repayment_steps[1],
};

}  // namespace

void edit_form_h4(PlannerModel& model, channel::Channel& ch, int& r) {
    static const FormEditorSpec recipe{form_catalogue()[1], lists, "", true, steps};
    run_form_editor(recipe, model, ch, r);
}

}  // namespace planner
