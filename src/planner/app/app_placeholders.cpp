// Stand-ins for main-menu items not yet built: each returns at once. The
// item's own implementation replaces its function here.
#include "planner/app/views.hpp"

namespace planner {

void run_views_menu(PlannerModel&, channel::Channel&) {}

}  // namespace planner
