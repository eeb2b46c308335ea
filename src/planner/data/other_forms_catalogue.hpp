// The nine codes of the other parties' forms: their fields in screen order,
// with the record layout of each field (DECFOR.OTH, 50 characters a record,
// the code in the first two). Editors, list and calculation share this table.
#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

namespace planner {

enum class FieldKind { integer, amount, character };

struct FormField {
    std::string_view name;     // screen field, as in "DISPLAY,<name>,="
    int index;                 // 0, or the index of an indexed field (CASH 1..3, TERR 1..2)
    std::string_view recover;  // the RECOVER command exactly as the form's screen takes it
    FieldKind kind;
    int width;                 // Iw, Fw.d or Aw in the record
    int decimals;
    bool on_main_screen;       // false for the H5 payment fields of the sub-screens
};

inline constexpr int max_form_fields = 15;
inline constexpr std::size_t form_record_length = 50;

struct FieldValue {
    int whole = 0;
    double amount = 0;
    char letter = ' ';
};

// One value per field of a form, indexed by the field enums below.
struct FormValues {
    std::array<FieldValue, max_form_fields> field{};
    int& whole(int f) { return field.at(static_cast<std::size_t>(f)).whole; }
    int whole(int f) const { return field.at(static_cast<std::size_t>(f)).whole; }
    double& amount(int f) { return field.at(static_cast<std::size_t>(f)).amount; }
    double amount(int f) const { return field.at(static_cast<std::size_t>(f)).amount; }
    char& letter(int f) { return field.at(static_cast<std::size_t>(f)).letter; }
    char letter(int f) const { return field.at(static_cast<std::size_t>(f)).letter; }
};

struct FormLayout {
    std::string_view code;       // "H3" ... "L2"
    std::string_view submitter;  // as in the add menu's hints
    std::string_view screen;     // the editor's screen file
    std::span<const FormField> fields;
};

// Field positions of each code, in screen (and record) order.
namespace h3 { enum { borrower, currency, principal, repayment, qfp, qir }; }
namespace h4 { enum { lender, borrower, currency, principal, repayment, qfp, qir }; }
namespace h5 { enum { licensor, licensee, product, grade, period, terr1, terr2, payment_currency, lumpsum, royalty, ming }; }
namespace h6 { enum { sc, sa, bc, ba, prod, grade, units, curr, price, cash1, cash2, cash3, ac, trip, qex }; }
namespace h7 { enum { acomp, acurr, aamount, aqex, bcomp, bcurr, bamount, bqex }; }
namespace w1 { enum { crc, arc, cpc, apc, curr, amount }; }
namespace w2 { enum { seller, area, prod, planta, buyer, curr, price }; }
namespace l1 { enum { lender, borrower, curr, amount }; }
namespace l2 { enum { refer, lender, borrower, curr, amount, interest }; }

// The tables are inline so that the calculation reads the same layouts
// without linking the screens.
namespace catalogue_data {

using K = FieldKind;

inline constexpr FormField h3_fields[] = {
    {"BORROWER", 0, "RECOVER,BORROWER", K::integer, 2, 0, true},
    {"CURRENCY", 0, "RECOVER,CURRENCY", K::integer, 1, 0, true},
    {"PRINCIPAL", 0, "RECOVER,PRINCIPAL", K::amount, 8, 2, true},
    {"REPAYMENT", 0, "RECOVER,REPAYMENT", K::amount, 8, 2, true},
    {"QFP", 0, "RECOVER,QFP", K::integer, 2, 0, true},
    {"QIR", 0, "RECOVER,QIR", K::amount, 6, 2, true},
};

inline constexpr FormField h4_fields[] = {
    {"LENDER", 0, "RECOVER,LENDER", K::integer, 2, 0, true},
    {"BORROWER", 0, "RECOVER,BORROWER", K::integer, 2, 0, true},
    {"CURRENCY", 0, "RECOVER,CURRENCY", K::integer, 1, 0, true},
    {"PRINCIPAL", 0, "RECOVER,PRINCIPAL", K::amount, 8, 2, true},
    {"REPAYMENT", 0, "RECOVER,REPAYMENT", K::amount, 8, 2, true},
    {"QFP", 0, "RECOVER,QFP", K::integer, 2, 0, true},
    {"QIR", 0, "RECOVER,QIR", K::amount, 6, 2, true},
};

// The payment currency has one value but two screen fields (ULCURR on the
// lump-sum sub-screen, RLCURR on the royalty one); the H5 editor names them.
inline constexpr FormField h5_fields[] = {
    {"LICENSOR", 0, "RECOVER,LICENSOR,", K::integer, 2, 0, true},
    {"LICENSEE", 0, "RECOVER,LICENSEE,", K::integer, 2, 0, true},
    {"PRODUCT", 0, "RECOVER,PRODUCT,", K::character, 1, 0, true},
    {"GRADE", 0, "RECOVER,GRADE,", K::integer, 1, 0, true},
    {"PERIOD", 0, "RECOVER,PERIOD,", K::integer, 2, 0, true},
    {"TERR", 1, "RECOVER,TERR,1,", K::character, 1, 0, true},
    {"TERR", 2, "RECOVER,TERR,2,", K::character, 1, 0, true},
    {"ULCURR", 0, "RECOVER,ULCURR", K::integer, 1, 0, false},
    {"LUMPSUM", 0, "RECOVER,LUMPSUM", K::amount, 8, 2, false},
    {"ROYALTY", 0, "RECOVER,ROYALTY", K::amount, 8, 2, false},
    {"MING", 0, "RECOVER,MING", K::amount, 8, 2, false},
};

inline constexpr FormField h6_fields[] = {
    {"SC", 0, "RECOVER,SC,", K::integer, 2, 0, true},
    {"SA", 0, "RECOVER,SA,", K::integer, 1, 0, true},
    {"BC", 0, "RECOVER,BC,", K::integer, 2, 0, true},
    {"BA", 0, "RECOVER,BA,", K::integer, 1, 0, true},
    {"PROD", 0, "RECOVER,PROD,", K::character, 1, 0, true},
    {"GRADE", 0, "RECOVER,GRADE,", K::integer, 1, 0, true},
    {"UNITS", 0, "RECOVER,UNITS,", K::amount, 8, 2, true},
    {"CURR", 0, "RECOVER,CURR,", K::integer, 1, 0, true},
    {"PRICE", 0, "RECOVER,PRICE,", K::amount, 8, 2, true},
    {"CASH", 1, "RECOVER,CASH,1", K::integer, 3, 0, true},
    {"CASH", 2, "RECOVER,CASH,2", K::integer, 3, 0, true},
    {"CASH", 3, "RECOVER,CASH,3", K::integer, 3, 0, true},
    {"AC", 0, "RECOVER,AC,", K::character, 1, 0, true},
    {"TRIP", 0, "RECOVER,TRIP,", K::character, 1, 0, true},
    {"QEX", 0, "RECOVER,QEX,", K::integer, 2, 0, true},
};

inline constexpr FormField h7_fields[] = {
    {"ACOMP", 0, "RECOVER,ACOMP", K::integer, 2, 0, true},
    {"ACURR", 0, "RECOVER,ACURR", K::integer, 1, 0, true},
    {"AAMOUNT", 0, "RECOVER,AAMOUNT", K::amount, 8, 2, true},
    {"AQEX", 0, "RECOVER,AQEX", K::integer, 2, 0, true},
    {"BCOMP", 0, "RECOVER,BCOMP", K::integer, 2, 0, true},
    {"BCURR", 0, "RECOVER,BCURR", K::integer, 1, 0, true},
    {"BAMOUNT", 0, "RECOVER,BAMOUNT", K::amount, 8, 2, true},
    {"BQEX", 0, "RECOVER,BQEX", K::integer, 2, 0, true},
};

inline constexpr FormField w1_fields[] = {
    {"CRC", 0, "RECOVER,CRC", K::integer, 2, 0, true},
    {"ARC", 0, "RECOVER,ARC", K::character, 1, 0, true},
    {"CPC", 0, "RECOVER,CPC", K::integer, 2, 0, true},
    {"APC", 0, "RECOVER,APC", K::character, 1, 0, true},
    {"CURR", 0, "RECOVER,CURR", K::integer, 1, 0, true},
    {"AMOUNT", 0, "RECOVER,AMOUNT", K::amount, 8, 2, true},
};

inline constexpr FormField w2_fields[] = {
    {"SELLER", 0, "RECOVER,SELLER", K::integer, 2, 0, true},
    {"AREA", 0, "RECOVER,AREA", K::integer, 1, 0, true},
    {"PROD", 0, "RECOVER,PROD", K::character, 1, 0, true},
    {"PLANTA", 0, "RECOVER,PLANTA", K::integer, 1, 0, true},
    {"BUYER", 0, "RECOVER,BUYER", K::integer, 2, 0, true},
    {"CURR", 0, "RECOVER,CURR", K::integer, 1, 0, true},
    {"PRICE", 0, "RECOVER,PRICE", K::amount, 8, 2, true},
};

inline constexpr FormField l1_fields[] = {
    {"LENDER", 0, "RECOVER,LENDER", K::integer, 2, 0, true},
    {"BORROWER", 0, "RECOVER,BORROWER", K::integer, 2, 0, true},
    {"CURR", 0, "RECOVER,CURR", K::integer, 1, 0, true},
    {"AMOUNT", 0, "RECOVER,AMOUNT", K::amount, 8, 2, true},
};

inline constexpr FormField l2_fields[] = {
    {"REFER", 0, "RECOVER,REFER", K::integer, 4, 0, true},
    {"LENDER", 0, "RECOVER,LENDER", K::integer, 2, 0, true},
    {"BORROWER", 0, "RECOVER,BORROWER", K::integer, 2, 0, true},
    {"CURR", 0, "RECOVER,CURR", K::integer, 1, 0, true},
    {"AMOUNT", 0, "RECOVER,AMOUNT", K::amount, 8, 2, true},
    {"INTEREST", 0, "RECOVER,INTEREST", K::amount, 8, 2, true},
};

inline constexpr FormLayout catalogue[] = {
    {"H3", "BANK", "CFOFH3.AID", h3_fields},
    {"H4", "LENDER", "CFOFH4.AID", h4_fields},
    {"H5", "LICENSOR", "CFOFH5.AID", h5_fields},
    {"H6", "SELLER", "CFOFH6.AID", h6_fields},
    {"H7", "PARTY A", "CFOFH7.AID", h7_fields},
    {"W1", "SENDER", "CFOFW1.AID", w1_fields},
    {"W2", "SELLER", "CFOFW2.AID", w2_fields},
    {"L1", "LENDER", "CFOFL1.AID", l1_fields},
    {"L2", "LENDER", "CFOFL2.AID", l2_fields},
};

}  // namespace catalogue_data

// The nine codes in the order of the add menu (H3, H4, H5, H6, H7, W1, W2, L1, L2).
inline std::span<const FormLayout> form_catalogue() { return catalogue_data::catalogue; }

// The layout of a record's code (its first two characters); nullptr when unknown.
inline const FormLayout* find_form_layout(std::string_view record) {
    const std::string_view code = record.substr(0, std::min<std::size_t>(record.size(), 2));
    for (const FormLayout& layout : catalogue_data::catalogue)
        if (layout.code == code) return &layout;
    return nullptr;
}

// The 50-character record of a form: code, then each field in its layout.
std::string format_form_record(const FormLayout& layout, const FormValues& values);
// Reads every field of a record into `values`. A field that cannot be read
// (asterisks, garbage) reads as 0 or blank and makes the result false.
bool parse_form_record(const FormLayout& layout, std::string_view record, FormValues& values);
// The 1-based first and last positions of field f inside a record.
inline int form_field_first(const FormLayout& layout, int f) {
    int first = 3;  // after the code
    for (int i = 0; i < f; ++i) first += layout.fields[static_cast<std::size_t>(i)].width;
    return first;
}
inline int form_field_last(const FormLayout& layout, int f) {
    return form_field_first(layout, f) + layout.fields[static_cast<std::size_t>(f)].width - 1;
}
// The text of field f inside a record (blank-padded when the record is short).
std::string_view form_field_text(const FormLayout& layout, std::string_view record, int f);

}  // namespace planner
