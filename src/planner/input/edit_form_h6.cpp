/*
 * Describes the editing of form H6 as data for run_form_editor: choice lists and four checks,
 * covering the companies, the payment split, the currency conversion and the quarter. A check's
 * condition returns true when the entry is wrong.
 */
#include "planner/input/form_editor.hpp"
#include "planner/input/other_forms_editors.hpp"

namespace planner {

namespace {

constexpr ChoiceList lists[] = {ChoiceList::areas, ChoiceList::currencies, ChoiceList::products};

// Two pairings are accepted. With own company 3, sc 3 needs bc 99, and another sc needs bc 3; sc 3
// with bc 5 is wrong.
bool company_numbers_wrong(EditorContext& c) {
    const bool own_sells_to_99 = c.whole(h6::sc) == c.own() && c.whole(h6::bc) == 99;
    const bool other_sells_to_own = c.whole(h6::sc) != c.own() && c.whole(h6::bc) == c.own();
    return !own_sells_to_99 && !other_sells_to_own;
}

bool payment_method_wrong(EditorContext& c) {
    // The 32-bit sum, as the form's own program adds it.
    const long long sum = static_cast<long long>(c.whole(h6::cash1)) + c.whole(h6::cash2) + c.whole(h6::cash3);
    // Adding in 64 bits avoids signed overflow, and the casts then keep the low 32 bits; 50, 30
    // and 20 give 100 and pass.
    return static_cast<int>(static_cast<unsigned>(sum)) != 100;
}

const FormStep steps[] = {
    check(company_numbers_wrong, "IN COMPANY NUMBERS", "FIRST,SC,"),
    check(payment_method_wrong, "IN PAYMENT METHOD, IT MUST ADD UP TO 100", "FIRST,CASH,1"),
    check([](EditorContext& c) { return c.letter(h6::ac) == 'Y' && c.whole(h6::curr) == c.whole(h6::sa); },
          "AUTOMATIC CONVERSION IS NOT NEEDED", "FIRST,AC,"),
    check([](EditorContext& c) { return c.whole(h6::qex) != c.current_quarter(); },
          "THIS FORM IS NOT RELEVANT FOR THIS PERIOD, DELETE IT", "FIRST,QEX,"),
};

}  // namespace

void edit_form_h6(PlannerModel& model, channel::Channel& ch, int& r) {
    static const FormEditorSpec recipe{form_catalogue()[3], lists, "FIRST,SC,", true, steps};
    run_form_editor(recipe, model, ch, r);
}

}  // namespace planner
