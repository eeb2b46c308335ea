#include "planner/app/print_layout.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "shared/text.hpp"

namespace planner {

namespace {

constexpr std::string_view crlf = "\r\n";
constexpr std::string_view new_page = "\r\n\f\b \r";
constexpr std::size_t amount_width = 10;

}  // namespace

void PrintUnit::record(std::string_view record) {
    const char control = record.empty() ? ' ' : record[0];
    switch (control) {
        case '1':
            bytes_ += new_page;
            break;
        case '0':
            if (!first_) bytes_ += crlf;
            bytes_ += crlf;
            break;
        default:
            if (!first_) bytes_ += crlf;
            break;
    }
    if (!record.empty()) bytes_ += record.substr(1);
    first_ = false;
}

std::string PrintUnit::close() {
    bytes_ += crlf;
    first_ = true;
    return std::move(bytes_);
}

void PrintLine::put(int position, std::string_view text) {
    if (position < 1) return;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t at = static_cast<std::size_t>(position - 1) + i;
        if (at >= chars_.size()) break;
        chars_[at] = text[i];
    }
}

std::string left_field(std::string_view text, std::size_t width) { return shared::left_aligned(text, width); }

std::string right_field(std::string_view text, std::size_t width) {
    const auto kept = shared::without_trailing_blanks(text).substr(0, width);
    return std::string(width - kept.size(), ' ') + std::string(kept);
}

std::string integer_field(long long value, int width, int min_digits) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%0*llu", min_digits,
                  value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                            : static_cast<unsigned long long>(value));
    std::string text = (value < 0 ? "-" : "") + std::string(digits);
    return shared::right_aligned_or_stars(text, static_cast<std::size_t>(width));
}

std::string amount_field(double value) {
    // Ten positions hold at most nine digits and the point.
    if (!(std::fabs(value) < 1e10)) return std::string(amount_width, '*');
    double whole = std::round(value);  // halves away from zero
    if (whole == 0) whole = 0;         // no "-0."
    char text[32];
    std::snprintf(text, sizeof text, "%.0f.", whole);
    const std::string_view shown = text;
    return shared::right_aligned_or_stars(shown, amount_width);
}

}  // namespace planner
