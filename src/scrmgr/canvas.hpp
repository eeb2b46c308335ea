// The 80 x 25 text screen in memory: what the terminal shows, and what the
// drawing tests compare.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "scrmgr/screen_library.hpp"

namespace scrmgr {

enum class Attr : unsigned char { normal, field, input, highlight, message, error };

struct Cell {
    std::string glyph = " ";  // one character, UTF-8
    Attr attr = Attr::normal;
};

class Canvas {
public:
    // 1-based row and column; anything off the screen is clipped.
    void put_utf8(int row, int col, std::string_view text, Attr attr, bool transparent_blanks = false);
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

// Splits UTF-8 into one string per character (a bad byte stands alone).
std::size_t utf8_length(std::string_view text);

}  // namespace scrmgr
