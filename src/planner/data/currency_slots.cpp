/*
 * Throws shared::IndexError with the given text for the inline lookups' range checks.
 */
#include "planner/data/currency_slots.hpp"

#include "shared/table.hpp"

namespace planner::currency_detail {

void throw_outside(const char* what) { throw shared::IndexError(what); }

}  // namespace planner::currency_detail
