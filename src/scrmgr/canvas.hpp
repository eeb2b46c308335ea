// The 80 x 25 text screen in memory: what the terminal shows, and what the
// drawing tests compare.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "scrmgr/glyph.hpp"
#include "scrmgr/screen_library.hpp"

namespace scrmgr {

class Canvas {
public:
    // 1-based row and column; anything off the screen is clipped.
    // A layout line split when its screen file was read (its cells keep
    // their own attribute); a full screen leaves its blanks transparent.
    void put_line(int row, int col, const DrawnLine& line, bool transparent_blanks = false);
    // Text drawn once (the help line, a menu), split as a layout line is.
    void put_utf8(int row, int col, std::string_view text, Attr attr);
    void put_cp437(int row, int col, std::string_view bytes, int width, Attr attr);
    void fill(int row, int col, int rows, int cols, Attr attr);
    void set_attr(int row, int col, int width, Attr attr);

    const Cell& at(int row, int col) const { return cells_[row - 1][col - 1]; }
    std::string line(int row) const;  // UTF-8, trailing blanks dropped
    std::string text() const;          // all rows, '\n' after each

private:
    // Cells are blank by their own initializers; a braced initializer here
    // crashes clang 14.
    std::array<std::array<Cell, screen_cols>, screen_rows> cells_;
};

// The number of characters of UTF-8 text (a bad byte counts as one).
std::size_t utf8_length(std::string_view text);

}  // namespace scrmgr
