// State of the other parties' forms screens (DECFOR.OTH).
#pragma once

namespace planner {

struct OtherFormsState {
    // Filled in with the other-party forms screens.
};

}  // namespace planner
