// Stand-ins for main-menu items not yet built: each returns at once. The
// item's own implementation replaces its function here.
#include "planner/app/views.hpp"

namespace planner {}  // namespace planner
