// Column layouts of the decision forms file (DECFOR.TXT) and the future
// transactions file (DECFOR.FUT): every field of every record kind by name,
// start position (from 1), width and kind.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace sample {

enum class FieldKind { text, number };

struct FieldLayout {
    std::string_view name;
    int start;      // position of the first character, from 1
    int width;
    FieldKind kind;
    int decimals;   // for numbers: the d of Fw.d (0 for Iw)
};

struct RecordLayout {
    std::string_view code;  // "A1" ... "L2", "header"; "FH2B" ... for DECFOR.FUT
    std::span<const FieldLayout> fields;
};

inline constexpr std::size_t forms_record_length = 140;
inline constexpr std::size_t future_record_length = 190;

// The header record of DECFOR.TXT (its N is filled in by the builder).
const RecordLayout& forms_header_layout();
// A1..A3, W1..W3, H1..H7, L1, L2; nullptr for any other code.
const RecordLayout* own_form_layout(std::string_view code);
std::span<const RecordLayout> own_form_layouts();

// DECFOR.FUT: one layout for every transaction record (code, P1, P2, V1..V15).
const RecordLayout& future_record_layout();

const FieldLayout* find_field(const RecordLayout& layout, std::string_view name);

}  // namespace sample
