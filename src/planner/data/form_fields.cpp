/*
 * Turns fixed-width text fields into numbers and checked codes, and keeps the reason when an entry
 * is wrong. Short fields are first tried as one machine word; what that declines goes to
 * read_fixed_number, which divides the collected digits by a power of ten and hands long numbers
 * to read_long_number. The FormReader methods do not throw on bad text: they call fail and return
 * 0. Since a blank field also reads as 0, the result alone does not tell the two apart.
 */
#include "planner/data/form_fields.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>


namespace planner {

namespace {

constexpr std::size_t max_digits = 40;
// Powers up to 1e22 are exactly representable as doubles and 1e23 is not, so extending the table
// would break the exact division that relies on it.
constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

std::string format_value(double value) {
    if (auto w = whole_number(value)) return std::to_string(*w);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

std::string positions(int first, int last) {
    return first == last ? "position " + std::to_string(first)
                         : "positions " + std::to_string(first) + "-" + std::to_string(last);
}

// The slow path for long numbers: the digits with the point where it
// belongs, rounded by strtod, so "12345" read as F8.2 is exactly the double
// of "123.45". The field is known to be a number.
[[gnu::noinline]] double read_long_number(std::string_view field, bool negative, int count, int point_at) {
    char text[max_digits * 2 + 8];
    std::size_t n = 0;
    text[n++] = negative ? '-' : '+';
    text[n++] = '0';
    int seen = 0;
    // A negative point_at means more decimals than digits: 16 digits with 18 decimals give -2, and
    // the text starts with 0.00 before the first digit.
    for (int i = point_at; i < 0; ++i) {
        if (i == point_at) text[n++] = '.';
        text[n++] = '0';
    }
    for (char ch : field) {
        if (ch < '0' || ch > '9') continue;
        if (seen == point_at && point_at >= 0) text[n++] = '.';
        text[n++] = ch;
        ++seen;
    }
    if (point_at >= count) text[n++] = '.';
    text[n] = '\0';
    return std::strtod(text, nullptr);
}

// The reader behind parse_fixed_number: false when the field is not a
// number. (A bool and an out parameter keep the hot path in registers.)
[[gnu::always_inline]] inline bool read_fixed_number(std::string_view field, int decimals, double& value) {
    if (field.size() == 1) {  // one-digit fields (areas, currencies, counts) are the most common
        // A character below '0' wraps to a huge unsigned value, so the single test digit <= 9
        // rejects both sides.
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(field[0])) - '0';
        if (digit <= 9 && decimals >= 0 && decimals < static_cast<int>(std::size(powers_of_ten))) {
            value = static_cast<double>(digit) / powers_of_ten[decimals];
            return true;
        }
    }
    std::uint64_t mantissa = 0;
    int count = 0;
    int point_at = -1;
    bool negative = false;
    bool sign_seen = false;
    for (char ch : field) {
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(ch)) - '0';
        if (digit <= 9) {
            // This wraps round on very long numbers, but the mantissa is used only up to 15
            // digits.
            mantissa = mantissa * 10 + digit;
            ++count;
        } else if (ch == ' ') {
        } else if (ch == '.' && point_at < 0) {
            // A written point overrides decimals: with 2 decimals "150" reads as 1.5, but "15.0"
            // as 15.
            point_at = count;
        } else if ((ch == '+' || ch == '-') && !sign_seen && count == 0 && point_at < 0) {
            // A sign counts only before the first digit and point, so this loop refuses "5-" and
            // "--5".
            negative = ch == '-';
            sign_seen = true;
        } else {
            return false;
        }
    }
    // A blank field is zero, and so is one holding just a sign or a point.
    if (count == 0) {
        value = 0.0;
        return true;
    }
    // Leading zeros count too, and the limit bounds the digits copied into the fixed buffer of
    // read_long_number.
    if (count > static_cast<int>(max_digits)) return false;
    if (point_at < 0) point_at = count - decimals;
    const int fraction_digits = count - point_at;

    // Up to 15 digits the mantissa and the power of ten are exact doubles, so
    // one division rounds exactly as reading the decimal text would.
    if (count <= 15 && fraction_digits >= 0 && fraction_digits < static_cast<int>(std::size(powers_of_ten))) {
        const double v = static_cast<double>(mantissa) / powers_of_ten[fraction_digits];
        value = negative ? -v : v;
        return true;
    }
    value = read_long_number(field, negative, count, point_at);
    return true;
}

}  // namespace

std::optional<double> parse_fixed_number(std::string_view field, int decimals) {
    double value = 0;
    // The word reader is tried on fields of 1 to 8 characters; when it declines one, the general
    // reader below has the final say.
    if (field_detail::words_are_little_endian && !field.empty() && field.size() <= 8 &&
        field_detail::read_short_number(field_detail::field_bytes(field), decimals, true, value))
        return value;
    if (!read_fixed_number(field, decimals, value)) return std::nullopt;
    return value;
}

std::optional<double> parse_fixed_integer(std::string_view field) {
    // Even "5." is refused, though its value is whole.
    if (field.find('.') != std::string_view::npos) return std::nullopt;
    return parse_fixed_number(field, 0);
}

std::optional<int> whole_number(double value) {
    if (!std::isfinite(value) || value != std::trunc(value)) return std::nullopt;
    // Converting a double outside the range of int is undefined, so the range is tested before the
    // cast.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

double FormReader::any_number(int first, int last, int decimals) {
    double value = 0;
    if (short_field(first, last)) {
        // Blanks are ignored wherever they stand: a field written from the
        // left reads as the same field written from the right.
        const std::uint64_t w = field_detail::trailing_blanks_to_front(field_word(first, last));
        if (field_detail::read_plain_number(w, decimals, true, value) ||
            field_detail::read_short_number(w, decimals, true, value))
            return value;
    }
    if (read_fixed_number(field(first, last), decimals, value)) return value;
    fail(positions(first, last) + " \"" + std::string(field(first, last)) + "\" is not a number");
    return 0.0;
}

double FormReader::any_integer(int first, int last) {
    double value = 0;
    if (short_field(first, last)) {
        const std::uint64_t w = field_detail::trailing_blanks_to_front(field_word(first, last));
        if (field_detail::read_plain_number(w, 0, false, value) || field_detail::read_short_number(w, 0, false, value))
            return value;
    }
    const std::string_view text = field(first, last);
    // The point is looked for before parsing because read_fixed_number would accept "5.0" as 5.
    if (text.find('.') == std::string_view::npos && read_fixed_number(text, 0, value)) return value;
    fail(positions(first, last) + " \"" + std::string(field(first, last)) + "\" is not a whole number");
    return 0.0;
}

int FormReader::not_an_area(double value) {
    fail("area " + format_value(value) + " is not 1 to 3");
    return 0;
}

int FormReader::not_a_currency(double value) {
    fail("currency " + format_value(value) + " is not in use");
    return 0;
}

int FormReader::not_a_foreign_currency(int area, int currency) {
    fail("currency " + std::to_string(currency) + " is not a foreign currency of area " + std::to_string(area));
    return 0;
}

int FormReader::product_letter(char letter) {
    if (letter == 'X') return 1;
    if (letter == 'Y') return 2;
    fail(std::string("product \"") + letter + "\" is not X or Y");
    return 0;
}

int FormReader::product_number(double value) {
    // whole_number refuses 1.5 before the comparison, so it is not cut down to product 1.
    const auto p = whole_number(value);
    if (p && (*p == 1 || *p == 2)) return *p;
    fail("product " + format_value(value) + " is not 1 or 2");
    return 0;
}

void FormReader::fail(std::string_view reason) {
    entry_failed_ = true;
    // Later problems still mark the entry failed, but the first reason is the one kept for
    // describe.
    if (problem_.empty()) problem_ = reason;
}

std::string FormReader::describe() const {
    return std::string(file_) + " record " + std::to_string(record_) + ": " + problem_;
}

// Refuses infinity and NaN alike, and returns false so that the caller can stop before using the
// amount.
bool finite_payment(FormReader& f, double payment) {
    if (std::isfinite(payment)) return true;
    f.fail("the interest rate gives no payment");
    return false;
}

}  // namespace planner
