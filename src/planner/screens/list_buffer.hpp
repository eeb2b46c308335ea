// The list buffer paged by the result list viewer: every long list of the
// planner (views, assumptions, estimates, other parties' forms) and the
// printed estimate pages are filled into it.
#pragma once

#include <string_view>

#include "shared/table.hpp"

namespace planner {

inline constexpr int list_capacity = 70;
inline constexpr int list_caption_width = 50;

using ListCaption = shared::FixedText<list_caption_width>;

struct ListBuffer {
    // Caption i and value i form line i; only the first N lines are meaningful.
    // A caption beginning with "-" is a heading line and has no value.
    shared::Table<ListCaption, list_capacity> caption;
    shared::Table<double, list_capacity> value;
};

inline bool is_heading_line(const ListCaption& caption) { return caption[0] == '-'; }

}  // namespace planner
