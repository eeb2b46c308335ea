// Stand-ins for input screens not yet built: each returns at once. The
// screen's own implementation replaces its function here.
#include "planner/input/input_screens.hpp"

namespace planner {}  // namespace planner
