// Stand-ins for main-menu items not yet built: each returns at once. The
// item's own implementation replaces its function here.
#include "planner/app/print_menu.hpp"
#include "planner/app/views.hpp"

namespace planner {

void run_views_menu(PlannerModel&, channel::Channel&) {}
void run_print_menu(PlannerModel&, channel::Channel&) {}

}  // namespace planner
