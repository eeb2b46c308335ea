#include "scrmgr/canvas.hpp"

#include "platform/cp437.hpp"

namespace scrmgr {

namespace {

bool on_screen(int row, int col) { return row >= 1 && row <= screen_rows && col >= 1 && col <= screen_cols; }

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

void Canvas::put_utf8(int row, int col, std::string_view text, Attr attr, bool transparent_blanks) {
    if (row < 1 || row > screen_rows) return;
    for (std::size_t i = 0; i < text.size() && col <= screen_cols; ++col) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            // ASCII, most of every screen: one byte, one cell.
            ++i;
            if (col < 1 || (transparent_blanks && b == ' ')) continue;
            Cell& cell = cells_[row - 1][col - 1];
            cell.glyph.assign_byte(b < 0x20 ? '?' : static_cast<char>(b));
            cell.attr = attr;
            continue;
        }
        // A broken byte never reaches the terminal.
        const std::size_t n = utf8_char_length(text, i);
        const char* ch = text.data() + i;
        i += n;
        if (col < 1) continue;
        Cell& cell = cells_[row - 1][col - 1];
        if (n == 1) cell.glyph.assign_byte('?');
        else cell.glyph.assign({ch, n});
        cell.attr = attr;
    }
}

std::vector<Glyph> glyphs_of(std::string_view text) {
    std::vector<Glyph> glyphs;
    glyphs.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        const std::size_t n = b < 0x80 ? 1 : utf8_char_length(text, i);
        Glyph& g = glyphs.emplace_back();
        if (n == 1) g.assign_byte(b >= 0x20 && b < 0x80 ? static_cast<char>(b) : '?');
        else g.assign(text.substr(i, n));
        i += n;
    }
    return glyphs;
}

void Canvas::put_glyphs(int row, int col, const std::vector<Glyph>& glyphs, Attr attr, bool transparent_blanks) {
    if (row < 1 || row > screen_rows) return;
    std::size_t k = col < 1 ? static_cast<std::size_t>(1 - col) : 0;
    for (col += static_cast<int>(k); k < glyphs.size() && col <= screen_cols; ++k, ++col) {
        const Glyph& g = glyphs[k];
        if (transparent_blanks && g.size() == 1 && g[0] == ' ') continue;
        Cell& cell = cells_[row - 1][col - 1];
        cell.glyph = g;
        cell.attr = attr;
    }
}

void Canvas::put_cp437(int row, int col, std::string_view bytes, int width, Attr attr) {
    for (int k = 0; k < width; ++k) {
        if (!on_screen(row, col + k)) continue;
        Cell& cell = cells_[row - 1][col + k - 1];
        if (static_cast<std::size_t>(k) < bytes.size())
            cell.glyph.assign(platform::cp437_glyph(static_cast<unsigned char>(bytes[k])));
        else
            cell.glyph.assign(" ");
        cell.attr = attr;
    }
}

void Canvas::fill(int row, int col, int rows, int cols, Attr attr) {
    for (int r = row; r < row + rows; ++r)
        for (int c = col; c < col + cols; ++c)
            if (on_screen(r, c)) {
                Cell& cell = cells_[r - 1][c - 1];
                cell.glyph.assign(" ");
                cell.attr = attr;
            }
}

void Canvas::set_attr(int row, int col, int width, Attr attr) {
    for (int c = col; c < col + width; ++c)
        if (on_screen(row, c)) cells_[row - 1][c - 1].attr = attr;
}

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
