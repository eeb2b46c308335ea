// Stand-ins for input screens not yet built: each returns at once. The
// screen's own implementation replaces its function here.
#include "planner/input/input_screens.hpp"

namespace planner {

void edit_assumptions(PlannerModel&, channel::Channel&, int) {}
void edit_estimates(PlannerModel&, channel::Channel&, int) {}
void edit_exchange_rates(PlannerModel&, channel::Channel&) {}

}  // namespace planner
