// The 80 x 25 text screen in memory: what the terminal shows, and what the
// drawing tests compare.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "scrmgr/screen_library.hpp"

namespace scrmgr {

enum class Attr : unsigned char { normal, field, input, highlight, message, error };

// One character, UTF-8 (at most 4 bytes), held in the cell itself: a
// screen is drawn after every command, and a string of its own per cell
// would cost 2000 allocations each time.
class Glyph {
public:
    // Longer text is cut to the 4 bytes of one character.
    void assign(std::string_view ch) {
        size_ = static_cast<unsigned char>(ch.size() < max_bytes ? ch.size() : max_bytes);
        std::memcpy(bytes_, ch.data(), size_);
        bytes_[size_] = '\0';
    }
    void assign_byte(char c) {
        bytes_[0] = c;
        bytes_[1] = '\0';
        size_ = 1;
    }
    std::string_view view() const { return {bytes_, size_}; }
    operator std::string_view() const { return view(); }
    const char* c_str() const { return bytes_; }
    const char* data() const { return bytes_; }
    std::size_t size() const { return size_; }
    const char* begin() const { return bytes_; }
    const char* end() const { return bytes_ + size_; }
    char operator[](std::size_t i) const { return bytes_[i]; }
    friend bool operator==(const Glyph& a, const Glyph& b) { return a.view() == b.view(); }
    friend bool operator==(const Glyph& a, std::string_view b) { return a.view() == b; }

private:
    static constexpr std::size_t max_bytes = 4;
    char bytes_[max_bytes + 1] = {' '};  // NUL-terminated for the terminal's addstr
    unsigned char size_ = 1;
};

struct Cell {
    Glyph glyph;  // a blank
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
