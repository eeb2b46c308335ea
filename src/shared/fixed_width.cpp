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

std::string right_aligned_in(const std::string& text, int width) {
    return right_aligned_or_stars(text, static_cast<std::size_t>(std::max(width, 0)));
}

// Room for the longest finite double with 100 decimals.
// The digits are printf's "%.*f" (both are exact); to_chars needs no
// locale and no format parsing, and reports are mostly numbers.
std::string printed(double value, int decimals) {
    char text[512];
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, std::clamp(decimals, 0, 100));
    return std::string(text, r.ptr);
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
    char digits[32];
    std::snprintf(digits, sizeof digits, "%0*llu", std::clamp(min_digits, 1, 20), magnitude);
    return right_aligned_in((value < 0 ? "-" : "") + std::string(digits), width);
}

std::string fixed_whole(double value, int width) {
    const double whole = std::trunc(value);
    if (!(std::fabs(whole) < 1e18)) return stars(width);
    return fixed_int(static_cast<long long>(whole), width);
}

std::string fixed_real(double value, int width, int decimals, Rounding rounding, LeadingZero leading_zero) {
    if (!std::isfinite(value)) return stars(width);
    bool negative = false;
    std::string digits;
    if (rounding == Rounding::halves_away_from_zero) {
        const std::optional<std::string> rounded = halves_away_digits(value, decimals, negative);
        if (!rounded) return stars(width);
        digits = *rounded;
    } else {
        digits = printed(value, decimals);
        negative = digits.front() == '-';
        if (negative) digits.erase(0, 1);
    }
    if (digits.find_first_not_of("0.") == std::string::npos) negative = false;
    if (leading_zero == LeadingZero::dropped && digits.size() > 1 && digits.starts_with("0.")) digits.erase(0, 1);
    return right_aligned_in((negative ? "-" : "") + digits, width);
}

}  // namespace shared
