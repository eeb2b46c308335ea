// One cell's character and attribute: what the canvas holds, and what a
// screen's layout lines are split into once, when the screen file is read.
#pragma once

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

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

// A screen's layout line as the cells it fills (one a character; a control
// character or a broken byte becomes '?', so neither reaches the terminal),
// and the runs of them that are not blanks: a full screen leaves its
// blanks transparent. Made once, when the screen file is read, so that
// drawing a line is a copy of its runs.
struct DrawnLine {
    std::vector<Cell> cells;
    std::vector<std::pair<std::size_t, std::size_t>> runs;  // [first, last) of non-blank cells
};
DrawnLine drawn_line(std::string_view utf8);

}  // namespace scrmgr
