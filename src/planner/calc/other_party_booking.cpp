#include "planner/calc/other_party_booking.hpp"

namespace planner {

void load_other_party_forms(PlannerModel&, channel::Channel&) {}

}  // namespace planner
