#include "shared/fixed_width.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "shared/text.hpp"

namespace shared {

namespace {

std::string stars(int width) { return std::string(static_cast<std::size_t>(std::max(width, 0)), '*'); }

// The sign (if any) and the digits, right-aligned in width; asterisks when
// they do not fit. Built in place: the reports and charts make thousands.
std::string signed_field(bool negative, std::string_view digits, int width) {
    const std::size_t room = static_cast<std::size_t>(std::max(width, 0));
    const std::size_t length = digits.size() + (negative ? 1 : 0);
    if (length > room) return stars(width);
    std::string field(room - length, ' ');
    if (negative) field += '-';
    field += digits;
    return field;
}

// The digits of |value| rounded half away from zero, with the point; nothing
// when they would not fit in the 15 significant digits a double holds exactly.
std::optional<std::string> halves_away_digits(double value, int decimals, bool& negative) {
    if (decimals < 0 || decimals > 10) return std::nullopt;
    const double scale = std::pow(10.0, decimals);
    const double scaled = std::round(value * scale);
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 1e15) return std::nullopt;
    negative = scaled < 0;
    const long long units = static_cast<long long>(std::fabs(scaled));
    const long long whole_scale = static_cast<long long>(scale);
    std::string text = std::to_string(units / whole_scale) + ".";
    if (decimals > 0) {
        const std::string fraction = std::to_string(units % whole_scale);
        text += std::string(static_cast<std::size_t>(decimals) - fraction.size(), '0') + fraction;
    }
    return text;
}

}  // namespace

std::string fixed_int(long long value, int width, int min_digits) {
    const unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // printf's "%0*llu": at least min_digits digits, zeros in front.
    char digits[48];
    char* const start = digits + 24;
    char* const end = std::to_chars(start, digits + sizeof digits, magnitude).ptr;
    char* first = start;
    for (std::ptrdiff_t n = end - start; n < std::clamp(min_digits, 1, 20); ++n) *--first = '0';
    return signed_field(value < 0, std::string_view(first, static_cast<std::size_t>(end - first)), width);
}

std::string fixed_whole(double value, int width) {
    const double whole = std::trunc(value);
    if (!(std::fabs(whole) < 1e18)) return stars(width);
    return fixed_int(static_cast<long long>(whole), width);
}

std::string fixed_real(double value, int width, int decimals, Rounding rounding, LeadingZero leading_zero) {
    if (!std::isfinite(value)) return stars(width);
    bool negative = false;
    std::string rounded_digits;
    char text[512];
    std::string_view digits;
    if (rounding == Rounding::halves_away_from_zero) {
        const std::optional<std::string> rounded = halves_away_digits(value, decimals, negative);
        if (!rounded) return stars(width);
        rounded_digits = *rounded;
        digits = rounded_digits;
    } else {
        // printf's "%.*f" (both are exact), without its locale and format parsing.
        const std::to_chars_result r =
            std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, std::clamp(decimals, 0, 100));
        digits = std::string_view(text, static_cast<std::size_t>(r.ptr - text));
        negative = digits.front() == '-';
        if (negative) digits.remove_prefix(1);
    }
    if (digits.find_first_not_of("0.") == std::string_view::npos) negative = false;
    if (leading_zero == LeadingZero::dropped && digits.size() > 1 && digits.starts_with("0.")) digits.remove_prefix(1);
    return signed_field(negative, digits, width);
}

}  // namespace shared
