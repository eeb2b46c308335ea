/*
 * Writes and reads fixed-width form records by walking a layout's field table, so both directions
 * share the same order and widths. Writing appends each field after the code and pads the record;
 * reading cuts each field out at its computed offset and converts it by kind. A value sits at the
 * same index as its field.
 */
#include "planner/data/other_forms_catalogue.hpp"

#include "planner/data/form_fields.hpp"
#include "shared/fixed_width.hpp"

namespace planner {

namespace {

// Layout positions count from 1 and string offsets from 0: the first field, at position 3, has
// offset 2.
std::size_t field_offset(const FormLayout& layout, int f) {
    return static_cast<std::size_t>(form_field_first(layout, f) - 1);
}

}  // namespace

std::string format_form_record(const FormLayout& layout, const FormValues& values) {
    std::string record(layout.code);
    for (std::size_t f = 0; f < layout.fields.size(); ++f) {
        const FormField& field = layout.fields[f];
        const FieldValue& v = values.field[f];
        switch (field.kind) {
        case FieldKind::integer: record += shared::fixed_int(v.whole, field.width); break;
        case FieldKind::amount: record += shared::fixed_real(v.amount, field.width, field.decimals); break;
        case FieldKind::character: record += v.letter; break;
        }
    }
    record.resize(form_record_length, ' ');
    return record;
}

std::string_view form_field_text(const FormLayout& layout, std::string_view record, int f) {
    static constexpr std::string_view blanks = "                                                  ";
    const std::size_t offset = field_offset(layout, f);
    const std::size_t width = static_cast<std::size_t>(layout.fields[static_cast<std::size_t>(f)].width);
    // A field the record holds only in part reads as all blanks, not as its remaining characters.
    if (offset + width > record.size()) return blanks.substr(0, width);
    return record.substr(offset, width);
}

bool parse_form_record(const FormLayout& layout, std::string_view record, FormValues& values) {
    // A bad field only clears this flag, so the fields after it are still read.
    bool readable = true;
    for (std::size_t f = 0; f < layout.fields.size(); ++f) {
        const FormField& field = layout.fields[f];
        std::string_view text = form_field_text(layout, record, static_cast<int>(f));
        FieldValue& v = values.field[f];
        switch (field.kind) {
        case FieldKind::integer:
            if (auto n = parse_iw(text)) v.whole = *n;
            else { v.whole = 0; readable = false; }
            break;
        case FieldKind::amount:
            if (auto x = parse_fixed_number(text, field.decimals)) v.amount = *x;
            else { v.amount = 0; readable = false; }
            break;
        case FieldKind::character: v.letter = text[0]; break;
        }
    }
    return readable;
}

}  // namespace planner
