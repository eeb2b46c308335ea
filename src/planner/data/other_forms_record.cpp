#include "planner/data/other_forms_record.hpp"

#include "planner/data/form_fields.hpp"

namespace planner {

// Reading goes through the forms files' shared field reader, so a field
// means the same to the screens and to the calculation.
std::optional<int> parse_iw(std::string_view field) {
    const std::optional<double> v = parse_fixed_integer(field);
    return v ? whole_number(*v) : std::nullopt;
}

std::optional<double> parse_fwd(std::string_view field, int decimals) { return parse_fixed_number(field, decimals); }

}  // namespace planner
