/*
 * Keeps the screen as a grid of cells and draws into it, clipping at the edges so that callers may
 * pass positions partly or wholly outside. UTF-8 text is first split by drawn_line into cells and
 * runs of non-blank cells, which put_line then copies into the grid; put_cp437 writes code page
 * 437 bytes straight into cells of a fixed width. Rows and columns are 1-based in the interface
 * and 0-based in the array. line and text read the result back as UTF-8.
 */
#include "scrmgr/canvas.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#include "platform/cp437.hpp"

namespace scrmgr {

namespace {

bool on_screen(int row, int col) { return row >= 1 && row <= screen_rows && col >= 1 && col <= screen_cols; }

// The lead byte gives the length: 0xE2 >> 4 is 14, so three bytes. A sequence cut off by the end
// of the text, or lacking a continuation byte, counts as one byte, so the result is at least 1 and
// the callers' loops move on.
std::size_t utf8_char_length(std::string_view text, std::size_t i) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    if (i + n > text.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

}  // namespace

std::size_t utf8_length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += utf8_char_length(text, i)) ++count;
    return count;
}

// Makes one cell per character and records each stretch of non-blank cells as a half-open pair:
// "AB  C" gives the runs (0, 2) and (4, 5). Attributes are left at their default for the caller to
// set.
DrawnLine drawn_line(std::string_view text) {
    DrawnLine line;
    line.cells.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        const std::size_t n = b < 0x80 ? 1 : utf8_char_length(text, i);
        Glyph& g = line.cells.emplace_back().glyph;
        // Control bytes below 0x20 and bytes that start no whole sequence still take one cell, as
        // '?', so the columns after them stay in step with utf8_length.
        if (n == 1) g.assign_byte(b >= 0x20 && b < 0x80 ? static_cast<char>(b) : '?');
        else g.assign(text.substr(i, n));
        i += n;
    }
    // Only a blank typed as one is transparent: a '?' or a wide character is not.
    auto blank = [](const Cell& cell) { return cell.glyph.size() == 1 && cell.glyph[0] == ' '; };
    for (std::size_t k = 0; k < line.cells.size();) {
        if (blank(line.cells[k])) {
            ++k;
            continue;
        }
        const std::size_t first = k;
        while (k < line.cells.size() && !blank(line.cells[k])) ++k;
        line.runs.emplace_back(first, k);
    }
    return line;
}

void Canvas::put_utf8(int row, int col, std::string_view text, Attr attr) {
    DrawnLine line = drawn_line(text);
    for (Cell& cell : line.cells) cell.attr = attr;
    put_line(row, col, line);
}

void Canvas::put_line(int row, int col, const DrawnLine& line, bool transparent_blanks) {
    if (row < 1 || row > screen_rows) return;
    // Cells k of the line land in column col + k, kept within 1..screen_cols.
    const long long lowest = 1 - static_cast<long long>(col), highest = screen_cols - static_cast<long long>(col);
    // Copies cells [first, last) after clipping. With col -1 and five cells, lowest is 2, so cells
    // 2 to 4 land in columns 1 to 3; with col 78, highest is 2 and cells past it are dropped. An
    // empty range ends up with to below from and returns before an address is formed.
    auto copy = [&](std::size_t first, std::size_t last) {
        const long long from = std::max<long long>(static_cast<long long>(first), lowest);
        const long long to = std::min<long long>(static_cast<long long>(last) - 1, highest);
        if (from > to) return;
        static_assert(std::is_trivially_copyable_v<Cell>);
        std::memcpy(&cells_[row - 1][static_cast<std::size_t>(col - 1 + from)], &line.cells[static_cast<std::size_t>(from)],
                    static_cast<std::size_t>(to + 1 - from) * sizeof(Cell));
    };
    if (!transparent_blanks) copy(0, line.cells.size());
    else
        for (const auto& [first, last] : line.runs) copy(first, last);
}

// Fills exactly width cells: longer input is cut, shorter input is padded with blanks, so a
// shorter value wipes out what was left of a longer one.
void Canvas::put_cp437(int row, int col, std::string_view bytes, int width, Attr attr) {
    // Every field and message is drawn through here: each byte's glyph is
    // made once.
    static const std::array<Glyph, 256> glyph_of_byte = [] {
        std::array<Glyph, 256> glyphs;
        for (std::size_t b = 0; b < glyphs.size(); ++b) glyphs[b].assign(platform::cp437_glyph(static_cast<unsigned char>(b)));
        return glyphs;
    }();
    static const Glyph blank;
    for (int k = 0; k < width; ++k) {
        if (!on_screen(row, col + k)) continue;
        Cell& cell = cells_[row - 1][col + k - 1];
        cell.glyph = static_cast<std::size_t>(k) < bytes.size() ? glyph_of_byte[static_cast<unsigned char>(bytes[k])] : blank;
        cell.attr = attr;
    }
}

void Canvas::fill(int row, int col, int rows, int cols, Attr attr) {
    Cell blank;
    blank.attr = attr;
    // An area wholly left or right of the screen gives last_col below first_col. That must be
    // caught before the addresses below are taken; rows off the screen simply leave the loop
    // empty.
    const int first_col = std::max(col, 1), last_col = std::min(col + cols - 1, screen_cols);
    if (first_col > last_col) return;
    for (int r = std::max(row, 1); r <= std::min(row + rows - 1, screen_rows); ++r)
        std::fill(&cells_[r - 1][first_col - 1], &cells_[r - 1][last_col - 1] + 1, blank);
}

void Canvas::set_attr(int row, int col, int width, Attr attr) {
    for (int c = col; c < col + width; ++c)
        if (on_screen(row, c)) cells_[row - 1][c - 1].attr = attr;
}

// The row must lie within 1 to screen_rows: reading does no clipping, unlike drawing.
std::string Canvas::line(int row) const {
    std::string r;
    for (const Cell& c : cells_[row - 1]) r += c.glyph.view();
    while (!r.empty() && r.back() == ' ') r.pop_back();
    return r;
}

std::string Canvas::text() const {
    std::string r;
    for (int row = 1; row <= screen_rows; ++row) r += line(row) + "\n";
    return r;
}

}  // namespace scrmgr
