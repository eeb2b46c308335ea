/*
 * Builds the list of stored other-party forms and runs it for editing or deleting. Each pass of
 * the list loop reads the forms file afresh, turns its records into captions in model.list, draws
 * a page and lets the list viewer pick a line; the record behind that line goes to its editor and,
 * in delete mode, on to a confirmation. Record 1 holds the count, so line i of the list stands for
 * record i + 1. The top and cursor lines live in model.other_forms, which is how the list keeps
 * its place between passes.
 */
#include <algorithm>
#include <string>

#include "planner/data/form_fields.hpp"
#include "planner/data/other_forms_catalogue.hpp"
#include "planner/data/other_forms_file.hpp"
#include "planner/input/other_forms_editors.hpp"
#include "planner/input/other_forms_menus.hpp"
#include "planner/screens/list_viewer.hpp"
#include "planner/screens/menu_loop.hpp"
#include "shared/fixed_width.hpp"
#include "shared/key_wait.hpp"

namespace planner {

using channel::Key;

namespace {

// A caption is literal texts and fields, each field in a given width.
struct CaptionPart {
    std::string_view text;
    int field = -1;  // -1: text only
    // Not used for character fields, which are copied whole.
    int width = 0;
};

// Has to equal the default of CaptionPart::field, which the text-only parts leave unset.
constexpr int none = -1;

constexpr CaptionPart h3_caption[] = {{" Bank Loan - Home Office"}};
constexpr CaptionPart h4_caption[] = {{" Lender: ", h4::lender, 2}, {", Borrower: ", h4::borrower, 2}};
constexpr CaptionPart h5_caption[] = {{" Licensor: ", h5::licensor, 2}, {", Licensee: ", h5::licensee, 2},
                                      {",prod:", h5::product, 1}, {", grade:", h5::grade, 1}};
constexpr CaptionPart h6_caption[] = {{" From ", h6::sc, 2}, {" area ", h6::sa, 1}, {", to ", h6::bc, 2},
                                      {" area ", h6::ba, 2}, {" prod:", h6::prod, 1}, {" grade:", h6::grade, 1}};
constexpr CaptionPart h7_caption[] = {{" Party A: ", h7::acomp, 2}, {", Party B: ", h7::bcomp, 2}};
constexpr CaptionPart w1_caption[] = {{" To company ", w1::crc, 2}, {" area ", w1::arc, 1},
                                      {" from company", w1::cpc, 2}, {" area ", w1::apc, 1}};
constexpr CaptionPart w2_caption[] = {{" From company ", w2::seller, 2}, {" area ", w2::area, 1},
                                      {" to company ", w2::buyer, 2}};
constexpr CaptionPart l1_caption[] = {{" Lender: ", l1::lender, 2}, {", Borrower: ", l1::borrower, 2}};
constexpr CaptionPart l2_caption[] = {{" #", l2::refer, 4}, {", Lender: ", l2::lender, 2},
                                      {", Borrower: ", l2::borrower, 2}};

struct CaptionOfCode {
    std::string_view code;
    std::span<const CaptionPart> parts;
};

constexpr CaptionOfCode captions[] = {
    {"H3", h3_caption}, {"H4", h4_caption}, {"H5", h5_caption}, {"H6", h6_caption}, {"H7", h7_caption},
    {"W1", w1_caption}, {"W2", w2_caption}, {"L1", l1_caption}, {"L2", l2_caption},
};

// An integer field in the caption's width; asterisks when it cannot be read.
std::string caption_field(const FormLayout& layout, std::string_view record, int f, int width) {
    std::string_view text = form_field_text(layout, record, f);
    if (layout.fields[static_cast<std::size_t>(f)].kind == FieldKind::character) return std::string(text);
    // parse_iw takes a blank field as 0, so a blank does not count as unreadable and shows as a
    // number.
    std::optional<int> value = parse_iw(text);
    return value ? shared::fixed_int(*value, width) : std::string(static_cast<std::size_t>(width), '*');
}

}  // namespace

std::optional<std::string> form_list_caption(std::string_view record) {
    const FormLayout* layout = find_form_layout(record);
    if (!layout) return std::nullopt;
    // The leading dash makes the viewer treat the line as a heading, so it prints no value beside
    // it. An H4 record with lender 11 and borrower 12 gives "-H4", the bar, then " Lender: 11,
    // Borrower: 12".
    std::string caption = "-" + std::string(layout->code) + "\xB3";
    for (const CaptionOfCode& c : captions) {
        if (c.code != layout->code) continue;
        for (const CaptionPart& part : c.parts) {
            caption += part.text;
            if (part.field != none) caption += caption_field(*layout, record, part.field, part.width);
        }
    }
    return caption;
}

namespace {

constexpr int list_rows = 15;

// Nothing to list: the notice instead of a viewer with no line.
void show_no_forms_notice(channel::Channel& ch) {
    ch.send("OPEN,CFSNFA.AID");
    ch.send("EXIT,ESC=A");
    shared::wait_for_key(ch);
    ch.send("CLOSE");
}

std::string delete_hint(int item) {
    return item == 2 ? "MESSAGE,YES, delete the form." : "MESSAGE,NO, keep the form.";
}

// The confirmation after a form has been shown; true when it was deleted.
bool confirm_and_delete(PlannerModel& model, channel::Channel& ch, int r) {
    ch.send("COLOR,B=112");
    ch.send("OPEN,CFDELCHK.AID");
    ch.send("EXIT,ESC=A");
    ch.send("IMENU");
    // NO is highlighted first, so Return alone keeps the form.
    int item = 1;
    if (run_menu(ch, {.clear = "MESSAGE, "}, item, delete_hint) == Key::escape) return false;
    bool deleted = false;
    if (item == 2) {
        model.other_forms.record_count = delete_form_record(forms_file_name(model.files), r);
        deleted = true;
    }
    ch.send("CLOSE");
    return deleted;
}

void fill_form_captions(PlannerModel& model, const FormsFile& file, int items) {
    for (int i = 1; i <= items; ++i) {
        const std::string record = file.record(i + 1);
        std::optional<std::string> caption = form_list_caption(record);
        // A record of no known code still gets a line, so it can be deleted.
        model.list.caption(i).assign(caption ? *caption : "-" + record.substr(0, 2) + "\xB3");
        model.list.value(i) = 0;
    }
}

}  // namespace

void list_other_party_forms(PlannerModel& model, channel::Channel& ch, int mode) {
    const std::string name = forms_file_name(model.files);
    OtherFormsState& state = model.other_forms;
    state.list_first_line = 1;
    state.list_cursor_line = 1;
    for (;;) {
        // Opened again on each pass because the editor or a deletion may have changed the file
        // since the last one.
        const FormsFile file(name);
        state.record_count = file.count();
        // The count is the number of the last record in use: a count of 4 means three forms, in
        // records 2 to 4.
        const int items = std::min(state.record_count - 1, max_stored_forms);
        // Also reached when the last remaining form has just been deleted.
        if (items < 1) {
            show_no_forms_notice(ch);
            break;
        }
        ch.send("USE,CFEDOF.AID");
        ch.send("MESSAGE,Press [\x11\xC4\xD9] to select or [Esc] to save and exit");
        ch.send(mode == 1 ? "DISPLAY,TITULO,=EDIT FORMS" : "DISPLAY,TITULO,=DELETE FORMS");
        fill_form_captions(model, file, items);

        // After a deletion the list may be shorter than where it stood.
        int& first = state.list_first_line;
        // With 20 forms the top line can be 6 at most, which fills the 15 rows; with 15 or fewer
        // it is 1.
        first = std::clamp(first, 1, std::max(1, items - list_rows + 1));
        const int cursor_row = std::clamp(state.list_cursor_line - first + 1, 1, std::min(list_rows, items - first + 1));
        // The viewer does not draw the first page itself, so the page and the cursor must be set
        // before it runs.
        show_list_page(model.list, ch, first, list_rows, items, 0);
        ch.send("FIRST,LISTA," + channel::int_field(cursor_row));
        // A fresh copy for each pass, since the viewer overwrites it with the screen row of the
        // picked line.
        int page_rows = list_rows;
        int picked = 0;
        run_list_viewer(model.list, ch, first, page_rows, items, picked, list_pick_line, 0);
        ch.send("MESSAGE, ");
        if (picked == 0) break;

        int r = picked + 1;
        const std::string record = file.record(r);
        const std::string code = record.substr(0, 2);
        if (mode == 1) {
            edit_form_of_code(code, model, ch, r);
        } else {
            // A negative number makes the editor show the form and return. It goes in a variable
            // of its own because the editor takes it by reference and r is still needed for the
            // deletion.
            int shown = -r;
            edit_form_of_code(code, model, ch, shown);
            confirm_and_delete(model, ch, r);
        }
        state.list_cursor_line = r;
    }
    ch.send("COLOR,B=71");
}

}  // namespace planner
