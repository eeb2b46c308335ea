// State of the other parties' forms screens (DECFOR.OTH). The file itself
// is the real state; this only remembers where the edit/delete list stood.
#pragma once

namespace planner {

struct OtherFormsState {
    // N of record 1 as last read or written: the last record in use.
    int record_count = 1;
    // Top line and cursor line of the edit/delete list, kept between passes.
    int list_first_line = 1;
    int list_cursor_line = 1;
};

}  // namespace planner
