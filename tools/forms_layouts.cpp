// Positions as the forms-entry program writes them. A test checks that every
// layout covers its record from position 4 on without gaps or overlaps.
#include "forms_layouts.hpp"

namespace sample {
namespace {

// Starts at position 1, since the header carries no form code; last_record fills the first ten
// positions, where the builder puts the record count. The printer fields are three wide, so
// printer n starts at 31 + 3 (n - 1): printer16 starts at 76 and ends at 78. put_printer_codes
// builds these names from a number, so they must stay numbered 1 to 16 without a break.
constexpr FieldLayout header_fields[] = {
    {"last_record", 1, 10, FieldKind::number, 0},
    {"period", 11, 10, FieldKind::number, 0},
    {"company", 21, 10, FieldKind::number, 0},
    {"printer1", 31, 3, FieldKind::number, 0},
    {"printer2", 34, 3, FieldKind::number, 0},
    {"printer3", 37, 3, FieldKind::number, 0},
    {"printer4", 40, 3, FieldKind::number, 0},
    {"printer5", 43, 3, FieldKind::number, 0},
    {"printer6", 46, 3, FieldKind::number, 0},
    {"printer7", 49, 3, FieldKind::number, 0},
    {"printer8", 52, 3, FieldKind::number, 0},
    {"printer9", 55, 3, FieldKind::number, 0},
    {"printer10", 58, 3, FieldKind::number, 0},
    {"printer11", 61, 3, FieldKind::number, 0},
    {"printer12", 64, 3, FieldKind::number, 0},
    {"printer13", 67, 3, FieldKind::number, 0},
    {"printer14", 70, 3, FieldKind::number, 0},
    {"printer15", 73, 3, FieldKind::number, 0},
    {"printer16", 76, 3, FieldKind::number, 0},
};

// Form layouts begin at 4 because the builder writes the form code to positions 2 and 3 and leaves
// position 1 blank. The amounts are eight wide with two decimals, so 12345.67 fills one
// completely; six of them run from 11 to 58.
constexpr FieldLayout a1_fields[] = {
    {"f4", 4, 2, FieldKind::number, 0},
    {"f6", 6, 2, FieldKind::number, 0},
    {"area", 8, 1, FieldKind::number, 0},
    {"f9", 9, 1, FieldKind::text, 0},
    {"f10", 10, 1, FieldKind::number, 0},
    {"price_x_std", 11, 8, FieldKind::number, 2},
    {"price_y_std", 19, 8, FieldKind::number, 2},
    {"price_x_dlx", 27, 8, FieldKind::number, 2},
    {"price_y_dlx", 35, 8, FieldKind::number, 2},
    {"advertising1", 43, 8, FieldKind::number, 2},
    {"advertising2", 51, 8, FieldKind::number, 2},
};

// The std block (27 to 46) and the dlx block (47 to 66) have the same shape, 20 positions apart:
// units_x1_std at 29 matches units_x1_dlx at 49. Widening a field in the first block moves every
// field after it.
constexpr FieldLayout a2_fields[] = {
    {"f4", 4, 2, FieldKind::number, 0},
    {"f6", 6, 2, FieldKind::number, 0},
    {"area", 8, 1, FieldKind::number, 0},
    {"new_plants_x", 9, 1, FieldKind::number, 0},
    {"new_plants_y", 10, 1, FieldKind::number, 0},
    {"methods1", 11, 8, FieldKind::number, 2},
    {"methods2", 19, 8, FieldKind::number, 2},
    {"digit_x_std", 27, 1, FieldKind::number, 0},
    {"digit_y_std", 28, 1, FieldKind::number, 0},
    {"units_x1_std", 29, 3, FieldKind::number, 0},
    {"units_y1_std", 32, 3, FieldKind::number, 0},
    {"units_x2_std", 35, 3, FieldKind::number, 0},
    {"units_y2_std", 38, 3, FieldKind::number, 0},
    {"units_x3_std", 41, 3, FieldKind::number, 0},
    {"units_y3_std", 44, 3, FieldKind::number, 0},
    {"digit_x_dlx", 47, 1, FieldKind::number, 0},
    {"digit_y_dlx", 48, 1, FieldKind::number, 0},
    {"units_x1_dlx", 49, 3, FieldKind::number, 0},
    {"units_y1_dlx", 52, 3, FieldKind::number, 0},
    {"units_x2_dlx", 55, 3, FieldKind::number, 0},
    {"units_y2_dlx", 58, 3, FieldKind::number, 0},
    {"units_x3_dlx", 61, 3, FieldKind::number, 0},
    {"units_y3_dlx", 64, 3, FieldKind::number, 0},
};

// Five groups of 11 positions (dir, curr, amount, convert) follow one another from 9, so group n
// starts at 9 + 11 (n - 1): dir5 is at 53 and convert5 at 63. The loan fields come straight after
// the last group.
constexpr FieldLayout a3_fields[] = {
    {"f4", 4, 2, FieldKind::number, 0},
    {"f6", 6, 2, FieldKind::number, 0},
    {"area", 8, 1, FieldKind::number, 0},
    {"dir1", 9, 1, FieldKind::text, 0},
    {"curr1", 10, 1, FieldKind::number, 0},
    {"amount1", 11, 8, FieldKind::number, 2},
    {"convert1", 19, 1, FieldKind::text, 0},
    {"dir2", 20, 1, FieldKind::text, 0},
    {"curr2", 21, 1, FieldKind::number, 0},
    {"amount2", 22, 8, FieldKind::number, 2},
    {"convert2", 30, 1, FieldKind::text, 0},
    {"dir3", 31, 1, FieldKind::text, 0},
    {"curr3", 32, 1, FieldKind::number, 0},
    {"amount3", 33, 8, FieldKind::number, 2},
    {"convert3", 41, 1, FieldKind::text, 0},
    {"dir4", 42, 1, FieldKind::text, 0},
    {"curr4", 43, 1, FieldKind::number, 0},
    {"amount4", 44, 8, FieldKind::number, 2},
    {"convert4", 52, 1, FieldKind::text, 0},
    {"dir5", 53, 1, FieldKind::text, 0},
    {"curr5", 54, 1, FieldKind::number, 0},
    {"amount5", 55, 8, FieldKind::number, 2},
    {"convert5", 63, 1, FieldKind::text, 0},
    {"loan_kind", 64, 1, FieldKind::text, 0},
    {"loan_amount", 65, 8, FieldKind::number, 2},
    {"auto_conversion", 73, 1, FieldKind::text, 0},
};

// arc and apc are text here, while the area fields of the A forms are numbers, so put_field
// accepts letters for them and does not try to parse a number.
constexpr FieldLayout w1_fields[] = {
    {"f4", 4, 2, FieldKind::number, 0},
    {"crc", 6, 2, FieldKind::number, 0},
    {"arc", 8, 1, FieldKind::text, 0},
    {"cpc", 9, 2, FieldKind::number, 0},
    {"apc", 11, 1, FieldKind::text, 0},
    {"amount", 12, 8, FieldKind::number, 2},
    {"curr", 20, 1, FieldKind::number, 0},
    {"f21", 21, 2, FieldKind::number, 0},
};

// The price starts at 13, because two-digit seller and buyer fields both come before it; it ends
// at 20 and curr follows at 21.
constexpr FieldLayout w2_fields[] = {
    {"f4", 4, 2, FieldKind::number, 0},
    {"seller", 6, 2, FieldKind::number, 0},
    {"area", 8, 1, FieldKind::number, 0},
    {"prod", 9, 1, FieldKind::text, 0},
    {"planta", 10, 1, FieldKind::number, 0},
    {"buyer", 11, 2, FieldKind::number, 0},
    {"price", 13, 8, FieldKind::number, 2},
    {"curr", 21, 1, FieldKind::number, 0},
    {"f22", 22, 2, FieldKind::number, 0},
};

// Five groups of 10 positions (kind, curr, amount) start at 9 + 10 (n - 1), so kind5 is at 49 and
// amount5 ends the layout at 58. They are one position shorter than the groups of A3, having no
// field after the amount.
constexpr FieldLayout w3_fields[] = {
    {"f4", 4, 2, FieldKind::number, 0},
    {"f6", 6, 2, FieldKind::number, 0},
    {"unit", 8, 1, FieldKind::text, 0},
    {"kind1", 9, 1, FieldKind::text, 0},
    {"curr1", 10, 1, FieldKind::number, 0},
    {"amount1", 11, 8, FieldKind::number, 2},
    {"kind2", 19, 1, FieldKind::text, 0},
    {"curr2", 20, 1, FieldKind::number, 0},
    {"amount2", 21, 8, FieldKind::number, 2},
    {"kind3", 29, 1, FieldKind::text, 0},
    {"curr3", 30, 1, FieldKind::number, 0},
    {"amount3", 31, 8, FieldKind::number, 2},
    {"kind4", 39, 1, FieldKind::text, 0},
    {"curr4", 40, 1, FieldKind::number, 0},
    {"amount4", 41, 8, FieldKind::number, 2},
    {"kind5", 49, 1, FieldKind::text, 0},
    {"curr5", 50, 1, FieldKind::number, 0},
    {"amount5", 51, 8, FieldKind::number, 2},
};

// The six study fields are two wide and run from 32 to 43, study n starting at 32 + 2 (n - 1). The
// dividends amount therefore starts at 44 and ends at 51.
constexpr FieldLayout h1_fields[] = {
    {"f4", 4, 2, FieldKind::number, 0},
    {"f6", 6, 2, FieldKind::number, 0},
    {"rd_x", 8, 8, FieldKind::number, 2},
    {"rd_y", 16, 8, FieldKind::number, 2},
    {"special_services", 24, 8, FieldKind::number, 2},
    {"study1", 32, 2, FieldKind::number, 0},
    {"study2", 34, 2, FieldKind::number, 0},
    {"study3", 36, 2, FieldKind::number, 0},
    {"study4", 38, 2, FieldKind::number, 0},
    {"study5", 40, 2, FieldKind::number, 0},
    {"study6", 42, 2, FieldKind::number, 0},
    {"dividends", 44, 8, FieldKind::number, 2},
};

// The sec groups take 9 positions each and the bond groups 17, as these carry a rate after the
// amount: sec_curr5 is at 44, bond_curr1 at 53 and bond_curr5 at 121. The last field ends at 137,
// so only three positions of the 140-character record are left for growth.
constexpr FieldLayout h2_fields[] = {
    {"f4", 4, 2, FieldKind::number, 0},
    {"f6", 6, 2, FieldKind::number, 0},
    {"sec_curr1", 8, 1, FieldKind::number, 0},
    {"sec_amount1", 9, 8, FieldKind::number, 2},
    {"sec_curr2", 17, 1, FieldKind::number, 0},
    {"sec_amount2", 18, 8, FieldKind::number, 2},
    {"sec_curr3", 26, 1, FieldKind::number, 0},
    {"sec_amount3", 27, 8, FieldKind::number, 2},
    {"sec_curr4", 35, 1, FieldKind::number, 0},
    {"sec_amount4", 36, 8, FieldKind::number, 2},
    {"sec_curr5", 44, 1, FieldKind::number, 0},
    {"sec_amount5", 45, 8, FieldKind::number, 2},
    {"bond_curr1", 53, 1, FieldKind::number, 0},
    {"bond_amount1", 54, 8, FieldKind::number, 2},
    {"bond_rate1", 62, 8, FieldKind::number, 2},
    {"bond_curr2", 70, 1, FieldKind::number, 0},
    {"bond_amount2", 71, 8, FieldKind::number, 2},
    {"bond_rate2", 79, 8, FieldKind::number, 2},
    {"bond_curr3", 87, 1, FieldKind::number, 0},
    {"bond_amount3", 88, 8, FieldKind::number, 2},
    {"bond_rate3", 96, 8, FieldKind::number, 2},
    {"bond_curr4", 104, 1, FieldKind::number, 0},
    {"bond_amount4", 105, 8, FieldKind::number, 2},
    {"bond_rate4", 113, 8, FieldKind::number, 2},
    {"bond_curr5", 121, 1, FieldKind::number, 0},
    {"bond_amount5", 122, 8, FieldKind::number, 2},
    {"bond_rate5", 130, 8, FieldKind::number, 2},
};

// The fields from currency to qir return in H4 under the same names but two positions further on,
// so a name gives a position only together with its layout.
constexpr FieldLayout h3_fields[] = {
    {"f4", 4, 2, FieldKind::number, 0},
    {"f6", 6, 2, FieldKind::number, 0},
    {"currency", 8, 1, FieldKind::number, 0},
    {"principal", 9, 8, FieldKind::number, 2},
    {"repayment", 17, 8, FieldKind::number, 2},
    {"qfp", 25, 2, FieldKind::number, 0},
    {"qir", 27, 8, FieldKind::number, 2},
};

// f8 takes positions 8 and 9 and so pushes the fields shared with H3 two to the right: principal
// is at 11 here and at 9 there. Two more fields follow qir, up to position 39.
constexpr FieldLayout h4_fields[] = {
    {"f4", 4, 2, FieldKind::number, 0},
    {"f6", 6, 2, FieldKind::number, 0},
    {"f8", 8, 2, FieldKind::number, 0},
    {"currency", 10, 1, FieldKind::number, 0},
    {"principal", 11, 8, FieldKind::number, 2},
    {"repayment", 19, 8, FieldKind::number, 2},
    {"qfp", 27, 2, FieldKind::number, 0},
    {"qir", 29, 8, FieldKind::number, 2},
    {"f37", 37, 1, FieldKind::number, 0},
    {"f38", 38, 2, FieldKind::number, 0},
};

// Text and number fields of one or two positions alternate up to 16; from there lumpsum, f26 and
// f34 are the amounts with decimals, with the one-digit f25 between the first two.
constexpr FieldLayout h5_fields[] = {
    {"f4", 4, 2, FieldKind::number, 0},
    {"licensor", 6, 2, FieldKind::number, 0},
    {"licensee", 8, 2, FieldKind::number, 0},
    {"product", 10, 1, FieldKind::text, 0},
    {"grade", 11, 1, FieldKind::number, 0},
    {"period", 12, 2, FieldKind::number, 0},
    {"terr1", 14, 1, FieldKind::text, 0},
    {"terr2", 15, 1, FieldKind::text, 0},
    {"currency", 16, 1, FieldKind::number, 0},
    {"lumpsum", 17, 8, FieldKind::number, 2},
    {"f25", 25, 1, FieldKind::number, 0},
    {"f26", 26, 8, FieldKind::number, 2},
    {"f34", 34, 8, FieldKind::number, 2},
    {"f42", 42, 2, FieldKind::number, 0},
};

// units is eight wide with two decimals like the price, unlike the whole-number units fields of
// A2. cash1 to cash3 are whole numbers of three positions, so 999 is the largest value each can
// hold.
constexpr FieldLayout h6_fields[] = {
    {"f4", 4, 2, FieldKind::number, 0},
    {"sc", 6, 2, FieldKind::number, 0},
    {"sa", 8, 1, FieldKind::number, 0},
    {"bc", 9, 2, FieldKind::number, 0},
    {"ba", 11, 1, FieldKind::number, 0},
    {"cash1", 12, 3, FieldKind::number, 0},
    {"cash2", 15, 3, FieldKind::number, 0},
    {"cash3", 18, 3, FieldKind::number, 0},
    {"ac", 21, 1, FieldKind::text, 0},
    {"prod", 22, 1, FieldKind::text, 0},
    {"grade", 23, 1, FieldKind::number, 0},
    {"units", 24, 8, FieldKind::number, 2},
    {"curr", 32, 1, FieldKind::number, 0},
    {"price", 33, 8, FieldKind::number, 2},
    {"trip", 41, 1, FieldKind::text, 0},
    {"qex", 42, 2, FieldKind::number, 0},
    {"f44", 44, 2, FieldKind::number, 0},
};

// The a fields and the b fields have the same shape, 13 positions apart: acomp is at 6 and bcomp
// at 19, aamount at 9 and bamount at 22. A change to one half has to be made in the other to keep
// that distance.
constexpr FieldLayout h7_fields[] = {
    {"f4", 4, 2, FieldKind::number, 0},
    {"acomp", 6, 2, FieldKind::number, 0},
    {"acurr", 8, 1, FieldKind::number, 0},
    {"aamount", 9, 8, FieldKind::number, 2},
    {"aqex", 17, 2, FieldKind::number, 0},
    {"bcomp", 19, 2, FieldKind::number, 0},
    {"bcurr", 21, 1, FieldKind::number, 0},
    {"bamount", 22, 8, FieldKind::number, 2},
    {"bqex", 30, 2, FieldKind::number, 0},
    {"f32", 32, 2, FieldKind::number, 0},
};

// Shares the names lender, borrower, curr and amount with L2, where each of them stands four
// positions further on.
constexpr FieldLayout l1_fields[] = {
    {"f4", 4, 2, FieldKind::number, 0},
    {"lender", 6, 2, FieldKind::number, 0},
    {"borrower", 8, 2, FieldKind::number, 0},
    {"curr", 10, 1, FieldKind::number, 0},
    {"amount", 11, 8, FieldKind::number, 2},
    {"f19", 19, 2, FieldKind::number, 0},
};

// refer is four wide and comes before the lender, which moves the fields shared with L1 from 6 to
// 10 and onwards. The interest has the width and decimals of an amount, ending at 30.
constexpr FieldLayout l2_fields[] = {
    {"f4", 4, 2, FieldKind::number, 0},
    {"refer", 6, 4, FieldKind::number, 0},
    {"lender", 10, 2, FieldKind::number, 0},
    {"borrower", 12, 2, FieldKind::number, 0},
    {"curr", 14, 1, FieldKind::number, 0},
    {"amount", 15, 8, FieldKind::number, 2},
    {"interest", 23, 8, FieldKind::number, 2},
    {"f31", 31, 2, FieldKind::number, 0},
};

// The code is an ordinary field here, four wide from position 1, so a code= pair would be accepted
// by name; build_future_file checks for that afterwards. v n starts at 11 + 12 (n - 1), so v15
// starts at 179 and ends at 190, exactly the future record length: another field would need a
// longer record.
constexpr FieldLayout future_fields[] = {
    {"code", 1, 4, FieldKind::text, 0},
    {"p1", 5, 3, FieldKind::number, 0},
    {"p2", 8, 3, FieldKind::number, 0},
    {"v1", 11, 12, FieldKind::number, 2},
    {"v2", 23, 12, FieldKind::number, 2},
    {"v3", 35, 12, FieldKind::number, 2},
    {"v4", 47, 12, FieldKind::number, 2},
    {"v5", 59, 12, FieldKind::number, 2},
    {"v6", 71, 12, FieldKind::number, 2},
    {"v7", 83, 12, FieldKind::number, 2},
    {"v8", 95, 12, FieldKind::number, 2},
    {"v9", 107, 12, FieldKind::number, 2},
    {"v10", 119, 12, FieldKind::number, 2},
    {"v11", 131, 12, FieldKind::number, 2},
    {"v12", 143, 12, FieldKind::number, 2},
    {"v13", 155, 12, FieldKind::number, 2},
    {"v14", 167, 12, FieldKind::number, 2},
    {"v15", 179, 12, FieldKind::number, 2},
};

// The header and future layouts stay out of own_layouts, so a form code can never select them;
// each has its own accessor. The word "header" serves as the record's name in fill_fields' error
// messages.
constexpr RecordLayout header_layout{"header", header_fields};
constexpr RecordLayout future_layout{"future", future_fields};
// The builder replaces exactly two characters of the record with the code, so every code here must
// be two characters long or the record would change its length. A new form also needs its code in
// the error text of build_forms_file.
constexpr RecordLayout own_layouts[] = {
    {"A1", a1_fields},
    {"A2", a2_fields},
    {"A3", a3_fields},
    {"W1", w1_fields},
    {"W2", w2_fields},
    {"W3", w3_fields},
    {"H1", h1_fields},
    {"H2", h2_fields},
    {"H3", h3_fields},
    {"H4", h4_fields},
    {"H5", h5_fields},
    {"H6", h6_fields},
    {"H7", h7_fields},
    {"L1", l1_fields},
    {"L2", l2_fields},
};

}  // namespace

// The reference stays valid for the whole run, since the layouts and the field arrays they view
// are constants with static storage.
const RecordLayout& forms_header_layout() { return header_layout; }

// The comparison is exact, so "a1" or "A1 " finds nothing. The caller must test for nullptr, which
// is how an unknown form code is noticed.
const RecordLayout* own_form_layout(std::string_view code) {
    // Iterates by reference because the address of the element is returned; a copy would be gone
    // once the loop ends.
    for (const auto& layout : own_layouts)
        if (layout.code == code) return &layout;
    return nullptr;
}

// Hands out a view of the table, not a copy, in the order of the entries above and without the
// header and future layouts.
std::span<const RecordLayout> own_form_layouts() { return own_layouts; }

// One layout serves all transaction codes, so no lookup by code is needed and an unfamiliar code
// is not rejected here.
const RecordLayout& future_record_layout() { return future_layout; }

// Returns the first field of that name, so names must be unique within a layout: a second one
// could never be filled. The pointer leads into the constant tables, which lets fill_fields keep
// the name as a view.
const FieldLayout* find_field(const RecordLayout& layout, std::string_view name) {
    for (const auto& field : layout.fields)
        if (field.name == name) return &field;
    // fill_fields turns this into an error naming the record and the key; put_printer_codes
    // dereferences the result at once and so relies on its names being in the header layout.
    return nullptr;
}

}  // namespace sample
