// The screen as the web page receives it: the first frame whole, then only
// the cells that changed. Pure functions of the canvas, so the diff is
// tested without a browser.
#pragma once

#include "scrmgr/canvas.hpp"

#include <optional>
#include <string>
#include <utility>

namespace scrmgr {

// Everything the page paints: the cells, where the caret blinks, and
// whether clicks are reported.
struct PageView {
    Canvas canvas;
    std::optional<std::pair<int, int>> caret;  // 1-based row, column
    bool mouse = false;
};

// {"t":"full","rows":25,"cols":80,"g":[glyph...],"a":[attr...],"caret":[r,c]|null,"mouse":b}
// cells in reading order, attributes as numbers (Attr's order).
std::string full_frame(const PageView& view);

// {"t":"cells","c":[[index,glyph,attr]...],"caret":...,"mouse":...} with the
// cells of `after` that differ from `before`; nullopt when nothing differs.
std::optional<std::string> changed_cells(const PageView& before, const PageView& after);

}  // namespace scrmgr
