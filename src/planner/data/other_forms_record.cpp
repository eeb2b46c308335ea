#include "planner/data/other_forms_record.hpp"

#include <cmath>
#include <cstdio>

#include "planner/data/form_fields.hpp"
#include "shared/text.hpp"

namespace planner {

std::string format_iw(long long value, int width) {
    return shared::right_aligned_or_stars(std::to_string(value), static_cast<std::size_t>(width));
}

std::string format_fwd(double value, int width, int decimals) {
    if (!std::isfinite(value)) return std::string(static_cast<std::size_t>(width), '*');
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string text = buf;
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);  // no "-0.00"
    return shared::right_aligned_or_stars(text, static_cast<std::size_t>(width));
}

// Reading goes through the forms files' shared field reader, so a field
// means the same to the screens and to the calculation.
std::optional<int> parse_iw(std::string_view field) {
    const std::optional<double> v = parse_fixed_integer(field);
    return v ? whole_number(*v) : std::nullopt;
}

std::optional<double> parse_fwd(std::string_view field, int decimals) { return parse_fixed_number(field, decimals); }

}  // namespace planner
