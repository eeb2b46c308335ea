/*
 * Turns numbers into fixed-width record fields and back, by the rules of Fortran's Iw and Fw.d
 * formats: right-aligned, asterisks when too wide, blank read as zero.
 */
#include "planner/input/other_forms_record.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "channel/channel.hpp"

namespace planner {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::string right_aligned_or_stars(const std::string& text, int width) {
    if (static_cast<int>(text.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
    return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

}  // namespace

std::string format_iw(long long value, int width) {
    return right_aligned_or_stars(std::to_string(value), width);
}

std::string format_fwd(double value, int width, int decimals) {
    // Infinity and NaN have no digits to print.
    if (!std::isfinite(value)) return std::string(static_cast<std::size_t>(width), '*');
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string text = buf;
    // A small negative value can round to nothing: -0.004 with 2 decimals prints as "-0.00" and
    // becomes "0.00" here.
    if (text == "-0" || text.find_first_not_of("-0.") == std::string::npos) {
        if (text.front() == '-') text.erase(0, 1);  // no "-0.00"
    }
    return right_aligned_or_stars(text, width);
}

std::optional<int> parse_iw(std::string_view field) {
    std::string_view s = trimmed(field);
    if (s.empty()) return 0;
    return channel::parse_int(s);
}

std::optional<double> parse_fwd(std::string_view field, int decimals) {
    std::string_view s = trimmed(field);
    if (s.empty()) return 0.0;
    std::optional<double> v = channel::parse_real(s);
    if (!v) return std::nullopt;
    // Digits without a point or exponent have their last places taken as decimals: "1234" with 2
    // decimals reads as 12.34, while "12.5" stays 12.5.
    if (s.find_first_of(".eEdD") == std::string_view::npos) *v /= std::pow(10.0, decimals);
    return v;
}

}  // namespace planner
