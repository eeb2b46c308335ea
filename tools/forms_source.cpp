/*
 * Turns text descriptions into fixed-column records and joins them into one string per file. Each
 * description line becomes one blank record, into which fill_fields writes the pairs by looking up
 * each name in the record's layout; a raw line supplies the whole record instead. Both builders
 * keep the records in a vector whose first element is the header, and join_records can fill in the
 * count only after the last line is read. Bad input ends the build with a DescriptionError that
 * names the place.
 */
#include "forms_source.hpp"

#include <vector>

#include "desc_text.hpp"
#include "forms_layouts.hpp"

namespace sample {
namespace {

struct Assignment {
    std::string key;
    std::string value;
};

// Splits at the first '=', so a value may contain more of them: a=b=c gives the key a and the
// value b=c. A missing '=' or an empty key is an error.
Assignment split_assignment(const std::string& at, const std::string& token) {
    const auto eq = token.find('=');
    if (eq == std::string::npos || eq == 0)
        throw DescriptionError(at + ": \"" + token + "\" is not a field=value pair");
    return {token.substr(0, eq), unquote(token.substr(eq + 1))};
}

// Text that is too long and numbers that do not fit are errors, never cut, because a shortened
// value would still look valid in the file.
void put_field(std::string& record, const FieldLayout& field, const std::string& value,
               const std::string& at) {
    std::optional<std::string> text;
    if (field.kind == FieldKind::text) {
        text = format_text(value, static_cast<std::size_t>(field.width));
        if (!text)
            throw DescriptionError(at + ": " + std::string(field.name) + " \"" + value +
                                   "\" is longer than " + std::to_string(field.width));
    } else {
        const auto number = parse_number(value);
        if (!number)
            throw DescriptionError(at + ": " + std::string(field.name) + " \"" + value +
                                   "\" is not a number");
        text = format_number(*number, field.width, field.decimals);
        if (!text)
            throw DescriptionError(at + ": " + std::string(field.name) + " " + value +
                                   " does not fit into " + std::to_string(field.width) +
                                   " positions with " + std::to_string(field.decimals) + " decimals");
    }
    // Positions count from 1 and string offsets from 0. Replacing as many characters as are
    // inserted keeps the record length and the columns behind the field.
    record.replace(static_cast<std::size_t>(field.start - 1), text->size(), *text);
}

// first_token skips the code on form and transaction lines (1) and is 0 for the header, whose code
// is already removed.
void fill_fields(std::string& record, const RecordLayout& layout, const SourceLine& line,
                 std::size_t first_token, const std::string& at) {
    std::vector<std::string_view> seen;
    for (std::size_t i = first_token; i < line.tokens.size(); ++i) {
        const auto [key, value] = split_assignment(at, line.tokens[i]);
        const FieldLayout* field = find_field(layout, key);
        if (field == nullptr)
            throw DescriptionError(at + ": " + std::string(layout.code) + " has no field \"" + key + "\"");
        // Without this check a repeated field would silently overwrite its first value.
        for (auto name : seen)
            if (name == field->name) throw DescriptionError(at + ": field \"" + key + "\" given twice");
        seen.push_back(field->name);
        put_field(record, *field, value, at);
    }
}

std::string raw_record(const SourceLine& line, std::size_t length, const std::string& at) {
    if (line.tokens.size() != 2 || !is_quoted(line.tokens[1]))
        throw DescriptionError(at + ": raw takes one quoted record");
    const auto text = format_text(unquote(line.tokens[1]), length);
    if (!text)
        throw DescriptionError(at + ": raw record longer than " + std::to_string(length) + " characters");
    return *text;
}

// Needs at least one record, as the count goes into the first ten characters of the front one. The
// header counts too: a header and three forms give 4, the number of the last record.
std::string join_records(std::vector<std::string>& records, std::size_t length) {
    const auto header_n = format_number(static_cast<double>(records.size()), 10, 0);
    records.front().replace(0, 10, *header_n);
    std::string out;
    out.reserve(records.size() * (length + 2));
    for (const auto& record : records) {
        out += record;
        out += "\r\n";
    }
    return out;
}

// Cuts the list at commas and writes piece n to field printer n; fewer than sixteen leave the rest
// blank.
void put_printer_codes(std::string& record, const std::string& list, const std::string& at) {
    std::size_t pos = 0;
    int index = 1;
    // With <= an empty piece after a trailing comma is still handed to put_field: "5," has size 2
    // and gives a second piece at position 2.
    while (pos <= list.size()) {
        auto comma = list.find(',', pos);
        if (comma == std::string::npos) comma = list.size();
        // Must come before the lookup, whose result is dereferenced: there is no printer17 field.
        if (index > 16) throw DescriptionError(at + ": more than 16 printer codes");
        const std::string name = "printer" + std::to_string(index);
        put_field(record, *find_field(forms_header_layout(), name), list.substr(pos, comma - pos), at);
        ++index;
        pos = comma + 1;
    }
}

}  // namespace

std::string build_forms_file(std::string_view file_label, std::string_view description) {
    const auto lines = read_description(file_label, description);
    std::vector<std::string> records;
    for (const auto& line : lines) {
        const std::string at = where(file_label, line.number);
        const std::string& code = line.tokens.front();
        std::string record(forms_record_length, ' ');
        if (code == "header") {
            if (!records.empty()) throw DescriptionError(at + ": the header must be the first entry");
            // Collects the pairs that name real header fields; printer= is no field of the layout
            // and would be refused by fill_fields.
            SourceLine rest{line.number, {}};
            for (std::size_t i = 1; i < line.tokens.size(); ++i) {
                const auto [key, value] = split_assignment(at, line.tokens[i]);
                if (key == "printer")
                    put_printer_codes(record, value, at);
                else if (key == "last_record")
                    throw DescriptionError(at + ": last_record is counted, not given");
                else
                    rest.tokens.push_back(line.tokens[i]);
            }
            fill_fields(record, forms_header_layout(), rest, 0, at);
        } else {
            if (records.empty()) throw DescriptionError(at + ": the first entry must be the header");
            if (code == "raw") {
                record = raw_record(line, forms_record_length, at);
            } else {
                const RecordLayout* layout = own_form_layout(code);
                if (layout == nullptr)
                    throw DescriptionError(at + ": \"" + code + "\" is not a form code A1-A3, W1-W3, H1-H7, L1, L2");
                // Offset 1 is position 2, so the code lands in positions 2 and 3.
                record.replace(1, 2, code);
                fill_fields(record, *layout, line, 1, at);
            }
        }
        records.push_back(std::move(record));
    }
    if (records.empty()) throw DescriptionError(std::string(file_label) + ": no header");
    return join_records(records, forms_record_length);
}

std::string build_future_file(std::string_view file_label, std::string_view description) {
    // Starts with a blank record to hold the count, so an empty description gives a file of one
    // record with N = 1.
    std::vector<std::string> records{std::string(future_record_length, ' ')};
    for (const auto& line : read_description(file_label, description)) {
        const std::string at = where(file_label, line.number);
        const std::string& code = line.tokens.front();
        if (code == "raw") {
            records.push_back(raw_record(line, future_record_length, at));
            continue;
        }
        // The '=' test catches a line that starts with a pair such as p1=3, its code forgotten.
        if (code.size() > 4 || code.find('=') != std::string::npos)
            throw DescriptionError(at + ": \"" + code + "\" is not a transaction code of up to 4 characters");
        std::string record(future_record_length, ' ');
        record.replace(0, code.size(), code);
        fill_fields(record, future_record_layout(), line, 1, at);
        // A code= pair may have overwritten the first four characters, so they are compared with
        // the padded code, "FH3 " for FH3.
        if (record.substr(0, 4) != *format_text(code, 4))
            throw DescriptionError(at + ": give the code only as the first word");
        records.push_back(std::move(record));
    }
    return join_records(records, future_record_length);
}

}  // namespace sample
