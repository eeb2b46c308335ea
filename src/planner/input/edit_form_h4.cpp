#include "planner/input/form_editor.hpp"
#include "planner/input/other_forms_editors.hpp"

namespace planner {

namespace {

constexpr ChoiceList lists[] = {ChoiceList::currencies};

const FormStep steps[] = {
    check([](EditorContext& c) { return c.whole(h4::lender) != c.own() && c.whole(h4::borrower) != c.own(); },
          "YOUR COMPANY IS NOT INVOLVED IN TRANSACTION.", "FIRST,LENDER"),
    check([](EditorContext& c) { return c.whole(h4::lender) == c.own() && c.whole(h4::borrower) != 99; },
          "THIS FORM SHOULD BE ENTERED IN DECPAD.", "FIRST,LENDER"),
    check([](EditorContext& c) { return c.amount(h4::repayment) > c.amount(h4::principal); },
          "REPAYMENT AMOUNT CANNOT BE LARGER THAN PRINCIPAL", "FIRST,REPAYMENT"),
    check([](EditorContext& c) { return c.whole(h4::qfp) <= c.current_quarter(); },
          "REPAYMENT QUARTER MUST BE GREATER THEN CURRENT QUARTER", "FIRST,QFP"),
};

}  // namespace

void edit_form_h4(PlannerModel& model, channel::Channel& ch, int& r) {
    static const FormEditorSpec spec{form_catalogue()[1], lists, "", true, steps};
    run_form_editor(spec, model, ch, r);
}

}  // namespace planner
