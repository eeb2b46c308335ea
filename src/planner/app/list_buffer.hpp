// The list buffer paged by the result list viewer.
#pragma once

namespace planner {

struct ListBuffer {
    // 70 captions of 50 characters and 70 values; filled in with the viewer.
};

}  // namespace planner
