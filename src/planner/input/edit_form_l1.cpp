/*
 * Runs the L1 form through the shared editor with the three checks of loan_checks, bound at
 * compile time to its lender and borrower fields.
 */
#include "planner/input/form_editor_loan_checks.hpp"
#include "planner/input/other_forms_editors.hpp"

namespace planner {

namespace {

constexpr ChoiceList lists[] = {ChoiceList::currencies};
constexpr auto steps = loan_checks<l1::lender, l1::borrower>();

}  // namespace

void edit_form_l1(PlannerModel& model, channel::Channel& ch, int& r) {
    static const FormEditorSpec recipe{form_catalogue()[7], lists, "", true, steps};
    run_form_editor(recipe, model, ch, r);
}

}  // namespace planner
