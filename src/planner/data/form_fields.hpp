// Reading the fixed-width fields of the forms files: Fw.d numbers (blanks
// ignored, a sign allowed, implied decimals when there is no point), Iw
// integers and one-letter texts, by 1-based positions as the layouts give
// them. A field that is not a number, or a value the data model has no
// place for, is remembered as the record's problem instead of being used.
#pragma once

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "planner/data/currency_slots.hpp"

namespace planner {

namespace field_detail {

inline constexpr double short_powers_of_ten[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

// The bytes of `x` that are 0, as 0x80 in each such byte (exact: no byte is
// marked by a borrow from its neighbour).
constexpr std::uint64_t zero_bytes(std::uint64_t x) {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    return ~(((x & low7) + low7) | x | low7);
}

// The common shape of a field, read eight characters at a time: `w` holds
// the field's last character in its highest byte and blanks below its first
// (at most 8 characters). The shape: blanks only in front, then digits with
// at most one point (none when `point_allowed` is false). The value is the
// digits as a whole number (at most 8 digits, so exact) divided once by an
// exact power of ten, which rounds exactly as reading the decimal text does.
// False for any other shape (signs, blanks between or after digits,
// anything that is not a number): the general reader decides those.
[[gnu::always_inline]] inline bool read_short_number(std::uint64_t w, int decimals, bool point_allowed,
                                                     double& value) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    if (decimals < 0 || decimals > 8) return false;
    const std::uint64_t blanks = zero_bytes(w ^ (0x20 * ones));
    const std::uint64_t blank_bytes = (blanks >> 7) * 0xFF;
    if ((blank_bytes & (blank_bytes + 1)) != 0) return false;  // a blank after a digit or point
    const std::uint64_t points = zero_bytes(w ^ (0x2E * ones));
    if (points != 0 && !point_allowed) return false;  // a second point fails the digit test below
    std::uint64_t digits = w | (blanks >> 3);         // leading blanks read as leading zeros
    int fraction = decimals;
    if (points != 0) {
        // Out with the point: the bytes below it move up one, a zero in front.
        const int p = std::countr_zero(points) / 8;
        const std::uint64_t below = (std::uint64_t{1} << (8 * p)) - 1;
        digits = ((digits & below) << 8) | (digits & (~below << 8)) | 0x30;
        fraction = 7 - p;
    }
    constexpr std::uint64_t high_nibbles = 0xF0F0F0F0F0F0F0F0ull;
    if (((digits & high_nibbles) | (((digits + 0x06 * ones) & high_nibbles) >> 4)) != 0x33 * ones) return false;
    // Eight digits, the first in the lowest byte, to their value.
    std::uint64_t v = digits - 0x30 * ones;
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
         (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
        32;
    value = static_cast<double>(static_cast<std::uint32_t>(v)) / short_powers_of_ten[fraction];
    return true;
}

// The commonest shape of all, read with fewer steps: blanks only in front,
// then digits, with no point or (when `point_allowed`) the point where
// `decimals` puts it and digits after it. `w` as for read_short_number; the value is the same
// as read_short_number's. False for any other shape.
[[gnu::always_inline]] inline bool read_plain_number(std::uint64_t w, int decimals, bool point_allowed,
                                                     double& value) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    if (decimals < 0 || decimals > 7) return false;
    std::uint64_t fraction = 0;  // the bytes after the point, which must all be digits
    if (point_allowed && decimals > 0) {
        const int p = 8 * (7 - decimals);  // the point's byte, bits from the lowest
        if (((w >> p) & 0xFF) == '.') {
            // Out with the point: the bytes below it move up one, a blank in front.
            const std::uint64_t below = (std::uint64_t{1} << p) - 1;
            fraction = ~below << 8;
            w = ((w & below) << 8) | (w & fraction) | 0x20;
        }
    }
    const std::uint64_t x = w ^ (0x30 * ones);  // digits to their values
    // 0x80 in each byte that is not a digit (x of 10 or more); exact, for no
    // sum carries into the next byte.
    const std::uint64_t not_digits = ((((x & (0x7F * ones)) + 0x76 * ones) | x) & (0x80 * ones));
    const std::uint64_t front = (not_digits >> 7) * 0xFF;
    if ((front & (front + 1)) != 0) return false;          // something after a digit that is not one
    if ((front & fraction) != 0) return false;             // blanks after the point: fewer decimals
    if ((w & front) != ((0x20 * ones) & front)) return false;  // in front, only blanks
    std::uint64_t v = x & ~front;                          // eight digits, blanks as zeros
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
         (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
        32;
    value = static_cast<double>(static_cast<std::uint32_t>(v)) / short_powers_of_ten[decimals];
    return true;
}

// A field written from the left with one blank after it ("   5.00 " in
// F8.2), the commonest shape otherwise: blanks are ignored wherever they
// stand, so it reads as the same field with that blank in front. Tried
// where the field is read, with the word already taken: the general reader
// would cost several times as much.
[[gnu::always_inline]] inline bool read_plain_number_one_blank_after(std::uint64_t w, int decimals, bool point_allowed,
                                                                     double& value) {
    return (w >> 56) == ' ' && read_plain_number((w << 8) | ' ', decimals, point_allowed, value);
}

// `w` with blanks in place of its 8 - n lowest bytes.
[[gnu::always_inline]] inline std::uint64_t blanks_below(std::uint64_t w, std::size_t n) {
    if (n >= 8) return w;
    const std::uint64_t keep = ~std::uint64_t{0} << (8 * (8 - n));
    return (w & keep) | (0x2020202020202020ull & ~keep);
}

// `w` with its trailing blanks (its highest bytes) moved in front of the
// field: blanks are ignored wherever they stand, so a field written from
// the left then takes the common shape.
inline std::uint64_t trailing_blanks_to_front(std::uint64_t w) {
    const std::uint64_t blank_bytes = (zero_bytes(w ^ 0x2020202020202020ull) >> 7) * 0xFF;
    const int trailing = std::countl_one(blank_bytes);  // a multiple of 8
    if (trailing == 0 || trailing == 64) return w;
    return (w << trailing) | (0x2020202020202020ull >> (64 - trailing));
}

// The same for a field on its own (at most 8 characters).
inline std::uint64_t field_bytes(std::string_view field) {
    char bytes[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    for (std::size_t i = 0; i < field.size() && i < 8; ++i) bytes[8 - field.size() + i] = field[i];
    std::uint64_t w;
    std::memcpy(&w, bytes, 8);
    return w;
}

constexpr bool words_are_little_endian = std::endian::native == std::endian::little;

// Two eight-character Fw.d fields side by side at `p` (16 bytes), read in
// one vector register when each has the commonest shape of all: blanks in
// front, then digits with the point where `decimals` (1 to 7) puts it and
// digits after it. Each value is its digits as a whole number divided once
// by the power of ten, as read_plain_number gives it. False for any other
// shape: each field is then read on its own.
[[gnu::always_inline]] inline bool read_two_pointed_numbers(const char* p, int decimals, double& first,
                                                            double& second) {
#ifdef __SSE2__
    if (decimals < 1 || decimals > 7) return false;
    const int point_shift = 8 * (7 - decimals);  // the point's byte in each half, in bits from its start
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int point_bits = (1 << (7 - decimals)) | (1 << (15 - decimals));
    if ((_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('.'))) & point_bits) != point_bits) return false;
    // Each point read as a zero digit, so that every byte must be a digit or a leading blank.
    const __m128i w = _mm_add_epi8(v, _mm_set1_epi64x(static_cast<long long>(std::uint64_t{'0' - '.'} << point_shift)));
    const __m128i values = _mm_sub_epi8(w, _mm_set1_epi8('0'));
    const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
    const __m128i blanks = _mm_cmpeq_epi8(w, _mm_set1_epi8(' '));
    if (_mm_movemask_epi8(_mm_or_si128(digits, blanks)) != 0xFFFF) return false;
    const auto blank_bits = static_cast<unsigned>(_mm_movemask_epi8(blanks));
    const unsigned front = blank_bits & 0xFF, back = blank_bits >> 8;
    if ((front & (front + 1)) != 0 || (back & (back + 1)) != 0) return false;  // a blank after a digit
    // Out with the points: in each half the digits before it move up one byte.
    const __m128i d = _mm_andnot_si128(blanks, values);
    const std::uint64_t below = (std::uint64_t{1} << point_shift) - 1;
    const __m128i moved = _mm_or_si128(_mm_and_si128(d, _mm_set1_epi64x(static_cast<long long>(~below << 8))),
                                       _mm_slli_epi64(_mm_and_si128(d, _mm_set1_epi64x(static_cast<long long>(below))), 8));
    // Eight digits a half, the first in the lowest byte, to their values: pairs, fours, eights.
    const __m128i zero = _mm_setzero_si128();
    const __m128i tens = _mm_set1_epi32(10 | (1 << 16));
    const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(moved, zero), tens),
                                          _mm_madd_epi16(_mm_unpackhi_epi8(moved, zero), tens));
    const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(100 | (1 << 16)));
    const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(10000 | (1 << 16)));
    const __m128d both = _mm_div_pd(_mm_cvtepi32_pd(eights), _mm_set1_pd(short_powers_of_ten[decimals]));
    _mm_storel_pd(&first, both);
    _mm_storeh_pd(&second, both);
    return true;
#else
    (void)p, (void)decimals, (void)first, (void)second;
    return false;
#endif
}

}  // namespace field_detail

// Fw.d: blanks ignored, all blanks is 0, a leading sign allowed; without a
// decimal point the last `decimals` digits are the decimals.
std::optional<double> parse_fixed_number(std::string_view field, int decimals);
// Iw: like Fw.0, but a decimal point makes it not a number.
std::optional<double> parse_fixed_integer(std::string_view field);

// One record of a forms file, read field by field. Problems are kept, the
// first one described for the participant; `ok()` tells whether the current
// form (or the current entry, after `start_entry()`) is still bookable.
class FormReader {
public:
    FormReader(std::string_view file_name, int record_number, std::string_view text)
        : file_(file_name), record_(record_number), text_(text) {}

    [[gnu::always_inline]] double number(int first, int last, int decimals = 0) {  // Fw.d
        double value;
        if (first == last && one_digit(first, decimals, value)) return value;
        if (short_field(first, last)) {
            const std::uint64_t w = field_word(first, last);
            if (field_detail::read_plain_number(w, decimals, true, value) ||
                field_detail::read_plain_number_one_blank_after(w, decimals, true, value))
                return value;
        }
        return any_number(first, last, decimals);
    }
    // Two adjacent F8.d fields, the first at `first`: as number() on each
    // in turn, the pair read at once when both have the commonest shape.
    [[gnu::always_inline]] void number_pair(int first, int decimals, double& a, double& b) {
        if (first >= 1 && static_cast<std::size_t>(first) + 15 <= text_.size() &&
            field_detail::read_two_pointed_numbers(text_.data() + first - 1, decimals, a, b))
            return;
        a = number(first, first + 7, decimals);
        b = number(first + 8, first + 15, decimals);
    }
    [[gnu::always_inline]] double integer(int first, int last) {  // Iw
        double value;
        if (first == last && one_digit(first, 0, value)) return value;
        if (short_field(first, last)) {
            const std::uint64_t w = field_word(first, last);
            if (field_detail::read_plain_number(w, 0, false, value) ||
                field_detail::read_plain_number_one_blank_after(w, 0, false, value))
                return value;
        }
        return any_integer(first, last);
    }
    char letter(int pos) const {  // A1; blank past the end
        const auto at = static_cast<std::size_t>(pos - 1);
        return at < text_.size() ? text_[at] : ' ';
    }
    std::string_view text(int first, int last) const { return field(first, last); }  // Aw

    // Index checks: the index, or 0 after noting a problem. The checks are
    // made for nearly every form, so only the problem is out of line.
    int area(double value) {  // 1..3
        if (value >= 1 && value <= 3 && value == static_cast<int>(value)) return static_cast<int>(value);
        return not_an_area(value);
    }
    int currency(double value) {  // 1..5
        if (value >= 1 && value <= 5 && value == static_cast<int>(value)) return static_cast<int>(value);
        return not_a_currency(value);
    }
    int slot(int area, int currency) {  // the foreign-currency slot, never 0
        if (area < 1 || area > 3 || currency < 1 || currency > 5) return 0;  // already noted
        const int s = currency_slot_table(area, currency);
        return s != 0 ? s : not_a_foreign_currency(area, currency);
    }
    int product_letter(char letter);        // "X" 1, "Y" 2
    int product_number(double value);       // 1..2
    // Any other problem (a payment that is not a finite number, ...).
    void fail(std::string_view reason);

    bool ok() const { return !entry_failed_; }
    void start_entry() { entry_failed_ = false; }
    bool had_problem() const { return !problem_.empty(); }
    // "DECFOR.TXT record 7: currency 6 is not in use"
    std::string describe() const;

private:
    std::string_view field(int first, int last) const {
        const auto begin = static_cast<std::size_t>(first - 1);
        if (begin >= text_.size()) return {};
        return text_.substr(begin, static_cast<std::size_t>(last - first + 1));
    }
    // One-character fields (areas, currencies, counts) are the most common:
    // a digit or a blank.
    bool one_digit(int pos, int decimals, double& value) const {
        const auto at = static_cast<std::size_t>(pos - 1);
        if (at >= text_.size() || decimals < 0 || decimals > 8) return false;
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(text_[at])) - '0';
        if (digit <= 9) {
            value = static_cast<double>(digit) / field_detail::short_powers_of_ten[decimals];
            return true;
        }
        if (text_[at] != ' ') return false;
        value = 0.0;
        return true;
    }
    // A field of at most 8 characters inside a record of at least 8.
    bool short_field(int first, int last) const {
        return field_detail::words_are_little_endian && first >= 1 && first <= last && last - first < 8 &&
               static_cast<std::size_t>(last) <= text_.size() && text_.size() >= 8;
    }
    // The 8 bytes of the record that end with the field, blanks before it.
    std::uint64_t field_word(int first, int last) const {
        std::uint64_t w;
        if (last >= 8) {
            std::memcpy(&w, text_.data() + last - 8, 8);
        } else {
            std::memcpy(&w, text_.data(), 8);
            w <<= 8 * (8 - last);
        }
        return field_detail::blanks_below(w, static_cast<std::size_t>(last - first + 1));
    }
    [[gnu::noinline]] int not_an_area(double value);
    [[gnu::noinline]] int not_a_currency(double value);
    [[gnu::noinline]] int not_a_foreign_currency(int area, int currency);
    [[gnu::noinline]] double any_number(int first, int last, int decimals);
    [[gnu::noinline]] double any_integer(int first, int last);
    std::string_view file_;
    int record_;
    std::string_view text_;
    std::string problem_;
    bool entry_failed_ = false;
};

// True for a finite loan or bond payment. A payment that no formula can
// give (a rate of -100% or beyond) is not booked: the form's problem is
// then that its interest rate gives no payment.
bool finite_payment(FormReader& f, double payment);

// The integer value of a whole number that fits, else nullopt.
std::optional<int> whole_number(double value);

// An Iw field as a whole number that fits; nullopt when it is none.
inline std::optional<int> parse_iw(std::string_view field) {
    const std::optional<double> v = parse_fixed_integer(field);
    return v ? whole_number(*v) : std::nullopt;
}

}  // namespace planner
