#include "planner/input/form_editor.hpp"
#include "planner/input/other_forms_editors.hpp"

namespace planner {

namespace {

constexpr ChoiceList lists[] = {ChoiceList::currencies};

const FormStep steps[] = {
    check([](EditorContext& c) { return c.whole(h3::borrower) != c.own(); },
          "YOUR COMPANY IS NOT INVOLVED IN TRANSACTION.", "FIRST,BORROWER"),
    check([](EditorContext& c) { return c.amount(h3::repayment) > c.amount(h3::principal); },
          "REPAYMENT AMOUNT CANNOT BE LARGER THAN PRINCIPAL", "FIRST,REPAYMENT"),
    check([](EditorContext& c) { return c.whole(h3::qfp) <= c.current_quarter(); },
          "REPAYMENT QUARTER MUST BE GREATER THEN CURRENT QUARTER", "FIRST,QFP"),
};

}  // namespace

void edit_form_h3(PlannerModel& model, channel::Channel& ch, int& r) {
    static const FormEditorSpec spec{form_catalogue()[0], lists, "", true, steps};
    run_form_editor(spec, model, ch, r);
}

}  // namespace planner
