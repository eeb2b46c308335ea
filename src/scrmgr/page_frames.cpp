/*
 * Turns a PageView into JSON text for the page, either whole or as the difference between two
 * views. Both functions walk the canvas row by row with 1-based coordinates, so a cell's place in
 * the full frame's arrays is the same number that a later cells frame uses as its index.
 */
#include "scrmgr/page_frames.hpp"

#include <nlohmann/json.hpp>

namespace scrmgr {

namespace {

using nlohmann::json;

json caret_json(const PageView& view) {
    if (!view.caret) return nullptr;
    return json::array({view.caret->first, view.caret->second});
}


}  // namespace

std::string full_frame(const PageView& view) {
    json glyphs = json::array();
    json attrs = json::array();
    for (int r = 1; r <= screen_rows; ++r)
        for (int c = 1; c <= screen_cols; ++c) {
            const Cell& cell = view.canvas.at(r, c);
            glyphs.push_back(cell.glyph.view());
            attrs.push_back(static_cast<int>(cell.attr));
        }
    json frame = {{"t", "full"},     {"rows", screen_rows},      {"cols", screen_cols}, {"g", std::move(glyphs)},
                  {"a", std::move(attrs)}, {"caret", caret_json(view)}, {"mouse", view.mouse}};
    // Invalid UTF-8 in a glyph becomes the replacement character here; the default handler would
    // throw.
    return frame.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<std::string> changed_cells(const PageView& before, const PageView& after) {
    json cells = json::array();
    for (int r = 1; r <= screen_rows; ++r)
        for (int c = 1; c <= screen_cols; ++c) {
            const Cell& old_cell = before.canvas.at(r, c);
            const Cell& new_cell = after.canvas.at(r, c);
            if (old_cell.glyph == new_cell.glyph && old_cell.attr == new_cell.attr) continue;
            // Row 2, column 3 gives (2 - 1) * 80 + 2 = 82, counted from zero.
            cells.push_back(json::array({(r - 1) * screen_cols + (c - 1), new_cell.glyph.view(), static_cast<int>(new_cell.attr)}));
        }
    // A moved caret or a changed mouse flag is enough for a frame, which then carries an empty
    // cell list.
    if (cells.empty() && before.caret == after.caret && before.mouse == after.mouse) return std::nullopt;
    json frame = {{"t", "cells"}, {"c", std::move(cells)}, {"caret", caret_json(after)}, {"mouse", after.mouse}};
    return frame.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace scrmgr
