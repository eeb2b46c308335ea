/*
 * Lays numbers and text out in fixed-width columns: a number is first turned into text and then
 * right-aligned, with asterisks in place of one too wide for its field, while plain text is cut to
 * fit instead.
 */
#include "grapher/fixed_format.hpp"

#include <cmath>
#include <cstdio>

#include "shared/text.hpp"

namespace grapher {

std::string fixed_real(double value, int width, int decimals) {
    const std::string overflow(static_cast<std::size_t>(width), '*');
    if (!std::isfinite(value)) return overflow;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string text = buf;
    bool negative = !text.empty() && text[0] == '-';
    std::string digits = negative ? text.substr(1) : text;
    // The zero goes only when a point follows it, so -0.25 becomes -.25 while a 0 written without
    // decimals stays 0.
    if (digits.size() > 1 && digits[0] == '0' && digits[1] == '.') digits.erase(0, 1);
    // A value that rounds to zero is written without a sign.
    if (digits.find_first_not_of("0.") == std::string::npos) negative = false;
    text = negative ? "-" + digits : digits;
    return shared::right_aligned_or_stars(text, static_cast<std::size_t>(width));
}

std::string fixed_int(long long value, int width) {
    std::string text = std::to_string(value);
    return shared::right_aligned_or_stars(text, static_cast<std::size_t>(width));
}

std::string right_aligned(std::string_view text, std::size_t width) {
    text = text.substr(0, std::min(width, text.size()));
    return std::string(width - text.size(), ' ') + std::string(text);
}

}  // namespace grapher
