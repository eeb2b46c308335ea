// The form editor pattern shared by the nine other-party form editors: a
// form is data (its screen, choice lists, opening command, and the steps
// that read its fields and check them in order); one routine runs it.
#pragma once

#include <span>
#include <string_view>

#include "channel/channel.hpp"
#include "planner/data/other_forms_catalogue.hpp"
#include "planner/screens/planner_model.hpp"

namespace planner {

// The L1 loan of DECFOR.FUT that an L2 form refers to.
struct MatchedLoan {
    bool found = false;
    double lender = 0;    // V1
    double borrower = 0;  // V2
    double currency = 0;  // V3
    double balance = 0;   // V5, in currency units
};

struct EditorContext {
    const FormLayout& layout;
    PlannerModel& model;
    channel::Channel& ch;
    FormValues& values;
    int record;  // the editor's r: 0 new, > 0 edit record r
    MatchedLoan loan;

    int own() const { return model.calc.forms_company; }
    int current_quarter() const { return model.calc.forms_period; }
    int whole(int f) const { return values.whole(f); }
    double amount(int f) const { return values.amount(f); }
    char letter(int f) const { return values.letter(f); }
};

struct FormStep {
    enum class Kind { recover, check, adjust };
    Kind kind;
    int field = 0;                              // recover: the field read
    bool (*fails)(EditorContext&) = nullptr;    // check
    std::string_view message;                   // check: shown after "ERROR: "
    std::string_view first;                     // check: cursor command, "" for none
    void (*adjust)(EditorContext&) = nullptr;   // adjust: fix a value and show it
};

constexpr FormStep recover(int field) { return {FormStep::Kind::recover, field, nullptr, {}, {}, nullptr}; }
constexpr FormStep check(bool (*fails)(EditorContext&), std::string_view message, std::string_view first) {
    return {FormStep::Kind::check, 0, fails, message, first, nullptr};
}
constexpr FormStep adjust(void (*fn)(EditorContext&)) {
    return {FormStep::Kind::adjust, 0, nullptr, {}, {}, fn};
}

enum class ChoiceList { areas, areas_and_home_office, currencies, products };

struct FormEditorSpec {
    const FormLayout& layout;
    std::span<const ChoiceList> lists;  // in the order they are filled
    std::string_view opening;           // "" when the form has no opening command
    // Every main-screen field is read, in screen order, before the steps.
    bool recover_all_first;
    std::span<const FormStep> steps;
    // After the steps pass: more input (the H5 payment sub-screens); false
    // returns to the main screen without storing.
    bool (*complete)(EditorContext&) = nullptr;
};

// r = 0: new form, appended; r > 0: record r shown, changed and rewritten;
// r < 0: record -r shown only.
void run_form_editor(const FormEditorSpec& recipe, PlannerModel& model, channel::Channel& ch, int& r);

// "ERROR,ERROR: " and the text blank-padded to 70 characters.
void show_form_error(channel::Channel& ch, std::string_view text);

// Reads one field back from the screen with `command` (its RECOVER); a
// number that cannot be read keeps the field's value.
void recover_field(EditorContext& ctx, int field, std::string_view command);
// "DISPLAY,<name>,[<index>,]=<value>" for one field; `name` replaces the
// field's own screen name when given.
void display_field(EditorContext& ctx, int field, std::string_view name = {});

}  // namespace planner
