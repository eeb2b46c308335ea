/*
 * Drives a form from its FormEditorSpec: run_form_editor opens the screen, fills the choice lists,
 * shows a stored record if one is asked for, then loops over reading the screen, running the steps
 * and storing. The stages share one EditorContext, whose values carry the form from the fields to
 * the formatted record. A failed check, a false from complete or a full file leads back to the
 * screen with the values kept.
 */
#include "planner/input/form_editor.hpp"

#include <string>

#include "planner/data/other_forms_file.hpp"
#include "shared/text.hpp"

namespace planner {

using channel::Key;

namespace {

void fill_choice_list(ChoiceList list, const shared::NameTable& names, channel::Channel& ch) {
    switch (list) {
    case ChoiceList::areas:
    case ChoiceList::areas_and_home_office: {
        // Both area lists go to LISAREA; the home office is simply its fourth entry.
        const int last = list == ChoiceList::areas ? 3 : 4;
        for (int a = 1; a <= last; ++a)
            ch.send("DISPLAY,LISAREA," + std::to_string(a) + ",=" + names.area(a));
        break;
    }
    case ChoiceList::currencies:
        for (int c = 1; c <= 5; ++c)
            ch.send("DISPLAY,LISCUR," + channel::int_field(c) + ",=" + names.currency(c));
        break;
    case ChoiceList::products:
        for (int p = 1; p <= 2; ++p)
            ch.send("DISPLAY,LISPROD," + std::to_string(p) + ",=" + names.product(p));
        break;
    }
}

std::string field_value_text(const FormField& field, const FieldValue& v) {
    switch (field.kind) {
    case FieldKind::integer: return channel::int_field(v.whole);
    case FieldKind::amount: return channel::real_field(v.amount);
    case FieldKind::character: return std::string(1, v.letter);
    }
    return {};
}

// Runs the steps; false after the first failed check (its message shown).
bool steps_pass(const FormEditorSpec& recipe, EditorContext& ctx) {
    // Reading everything first lets a check compare fields in whatever order; a form that sets
    // this to false must place a recover step before each check that needs the field.
    if (recipe.recover_all_first)
        for (std::size_t f = 0; f < recipe.layout.fields.size(); ++f)
            if (recipe.layout.fields[f].on_main_screen)
                recover_field(ctx, static_cast<int>(f), recipe.layout.fields[f].recover);
    for (const FormStep& step : recipe.steps) {
        switch (step.kind) {
        case FormStep::Kind::recover:
            recover_field(ctx, step.field, recipe.layout.fields[static_cast<std::size_t>(step.field)].recover);
            break;
        case FormStep::Kind::adjust: step.adjust(ctx); break;
        case FormStep::Kind::check:
            // Stopping here lets later steps rely on earlier ones, as the L2 checks do on the loan
            // found by its look-up.
            if (step.fails(ctx)) {
                show_form_error(ctx.ch, step.message);
                if (!step.first.empty()) ctx.ch.send(step.first);
                return false;
            }
            break;
        }
    }
    return true;
}

// Stores a form that passed its checks: appended when new, rewritten in
// place when edited; false (and the message shown) when the file has no room.
bool store_form(const FormEditorSpec& recipe, EditorContext& ctx) {
    const std::string name = forms_file_name(ctx.model.files);
    const std::string record = format_form_record(recipe.layout, ctx.values);
    // A rewrite adds no record, so it skips the room test and leaves record_count alone.
    if (ctx.record > 0) {
        rewrite_form_record(name, ctx.record, record);
        return true;
    }
    // Tested before the append, so a refused form leaves the file without a new record and the
    // user can still escape or try again.
    if (open_forms_file(name) - 1 >= max_stored_forms) {
        show_form_error(ctx.ch, "NO ROOM FOR MORE FORMS, DELETE ONE FIRST");
        return false;
    }
    ctx.model.other_forms.record_count = append_form_record(name, record);
    return true;
}

}  // namespace

void show_form_error(channel::Channel& ch, std::string_view text) {
    ch.send("ERROR,ERROR: " + shared::left_aligned(text, 70));
}

// The command goes out first and its reply is then read by the field's kind.
void recover_field(EditorContext& ctx, int f, std::string_view command) {
    const FormField& field = ctx.layout.fields[static_cast<std::size_t>(f)];
    ctx.ch.send(command);
    switch (field.kind) {
    case FieldKind::integer:
        if (auto v = ctx.ch.read_int()) ctx.values.whole(f) = *v;
        break;
    case FieldKind::amount:
        if (auto v = ctx.ch.read_real()) ctx.values.amount(f) = *v;
        break;
    case FieldKind::character: ctx.values.letter(f) = ctx.ch.read_text(1)[0]; break;
    }
}

void display_field(EditorContext& ctx, int f, std::string_view name) {
    const FormField& field = ctx.layout.fields[static_cast<std::size_t>(f)];
    std::string command = "DISPLAY,";
    command += name.empty() ? field.name : name;
    if (field.index > 0) command += "," + std::to_string(field.index);
    command += ",=" + field_value_text(field, ctx.values.field[static_cast<std::size_t>(f)]);
    ctx.ch.send(command);
}

void run_form_editor(const FormEditorSpec& recipe, PlannerModel& model, channel::Channel& ch, int& r) {
    FormValues values;
    EditorContext ctx{recipe.layout, model, ch, values, r, {}};
    ch.send("USE," + std::string(recipe.layout.screen));
    for (ChoiceList list : recipe.lists) fill_choice_list(list, model.names, ch);
    if (r != 0) {
        // Unreadable fields read as 0 and are shown so; the user may correct them.
        parse_form_record(recipe.layout, read_form_record(forms_file_name(model.files), r < 0 ? -r : r), values);
        for (std::size_t f = 0; f < recipe.layout.fields.size(); ++f)
            if (recipe.layout.fields[f].on_main_screen) display_field(ctx, static_cast<int>(f));
        // A record that is only shown ends here, before the exit keys are set and the input loop
        // starts.
        if (r < 0) return;
    }
    ch.send("SELECT,+,*");
    ch.send("VERTICAL,NO");
    ch.send("EXIT,ESC=A,UPA=U,DNA=D,LEA=P,FK0=V,RIA=N,RET=N,TAB=N,BAT=P");
    if (!recipe.opening.empty()) ch.send(recipe.opening);
    // The values live outside the loop, so after a failed pass a number that cannot be read keeps
    // what the previous pass gave it.
    for (;;) {
        ch.send("SCREEN,RC");
        // Escape is tested before the fields are read, so it leaves without checking or storing.
        if (ch.read_key() == Key::escape) break;
        if (!steps_pass(recipe, ctx)) continue;
        if (recipe.complete && !recipe.complete(ctx)) continue;
        if (store_form(recipe, ctx)) break;
    }
    ch.send("EXIT,ESC=A");
}

}  // namespace planner
