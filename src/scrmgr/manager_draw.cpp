// Drawing the screen manager's state into the in-memory screen.
#include "scrmgr/manager.hpp"

#include "scrmgr/manager_text.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace scrmgr {

namespace {

// A number as a number field shows it; any other text as it is.
std::string number_text(const std::string& v, int width, int decimals) {
    // Text that does not parse as a number is shown unchanged, so a blank field does not turn into
    // a zero.
    std::optional<double> x = channel::parse_real(v);
    if (!x) return v;
    char buf[64];
    // The width here is only a minimum, so a longer number comes out whole and is replaced by
    // stars rather than shown cut: 3.14159 with 2 decimals is "  3.14" in width 6 and "***" in
    // width 3.
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, *x);
    if (static_cast<int>(std::strlen(buf)) > width) return std::string(static_cast<std::size_t>(width), '*');
    return buf;
}

}  // namespace

// Draws one layer's screens in the order they were merged, later ones over earlier ones. Only the
// top layer shows the cursor, input slots and menu highlight, since the layers below do not have
// the keyboard.
void Manager::draw_layer(Canvas& canvas, const Layer& layer, bool top) const {
    for (std::size_t s = 0; s < layer.screens.size(); ++s) {
        const Placed& p = layer.screens[s];
        const ScreenDef& d = *p.def;
        // A window blanks its area first, or the screen beneath would show through; a full screen
        // skips this.
        if (d.is_window()) canvas.fill(p.row + 1, p.col + 1, d.rows, d.cols, Attr::normal);
        for (std::size_t r = 0; r < d.drawn_lines.size(); ++r)
            canvas.put_line(p.row + 1 + static_cast<int>(r), p.col + 1, d.drawn_lines[r], !d.is_window());
        for (const FieldDef& f : d.fields)
            for (int i = 1; i <= f.count; ++i) {
                auto it = state_.values.find(std::pair<std::string_view, int>(f.name, i));
                // The screen index is compared too, because two merged screens may hold a field of
                // the same name.
                bool here = top && state_.cursor.button < 0 && state_.cursor.field == f.name && state_.cursor.index == i &&
                            state_.cursor.screen == s;
                // Once the program has sent a SELECT, its selection replaces the screen's input
                // and tick flags. List and output fields are never slots.
                bool slot = top && !f.list && !f.output && (selection_set_ ? (select_all_ || selected_.count(f.name) > 0) : (f.input || f.tick));
                // A field without a stored value is left alone, so the screen's drawn text stays
                // visible there, unless the cursor or an input slot must be shown.
                if (it == state_.values.end() && !here && !slot) continue;
                static const std::string none;
                const std::string& stored = it == state_.values.end() ? none : it->second;
                // Declared outside the branch because v is only a view of it and must stay valid
                // until the field is drawn.
                std::string formatted;
                std::string_view v = stored;
                // While the user types, the raw buffer is shown; formatting a half-typed number
                // would change it under the cursor.
                if (here && editing_ && touched_) v = edit_buffer_;
                else if (f.decimals >= 0) v = formatted = number_text(stored, f.width, f.decimals);
                canvas.put_cp437(p.row + f.row_of(i), p.col + f.col_of(i), v, f.width,
                                 here && (caret_ || f.list) ? Attr::highlight : slot ? Attr::input : Attr::field);
            }
        for (std::size_t b = 0; b < d.buttons.size(); ++b) {
            const ChoiceDef& c = d.buttons[b];
            bool here = top && state_.cursor.button == static_cast<int>(b) && state_.cursor.screen == s && caret_;
            // Only the attribute is set here, so the button's text has to come from the drawn
            // lines.
            canvas.set_attr(p.row + c.row, p.col + c.col, c.width, here ? Attr::highlight : Attr::field);
        }
    }
    if (top && state_.menu_item > 0 && !state_.showing_hsmenu) {
        std::vector<ChoiceDef> items = menu_items();
        // The item counts from 1 and may be larger than the present list, in which case nothing is
        // highlighted.
        if (state_.menu_item <= static_cast<int>(items.size())) {
            const ChoiceDef& c = items[static_cast<std::size_t>(state_.menu_item - 1)];
            canvas.set_attr(c.row, c.col, c.width, Attr::highlight);
        }
    }
}

// While a window has the keyboard, the help line of the screen under it
// shows the window's keys (or none), never the screen's own: those keys do
// not act now. The window's help goes with it when it closes.
void Manager::draw_help_line(Canvas& canvas) const {
    if (state_.layers.size() < 2) return;
    const Layer& base = state_.layers.front();
    const bool base_has_help = std::any_of(base.screens.begin(), base.screens.end(),
                                           [](const Placed& p) { return p.def->has_help_row(); });
    if (!base_has_help) return;
    const Layer& top = state_.layers.back();
    std::string help;
    // The last screen with a help text supplies the line. Offsets count from 0, so a window at
    // offset 20 with 4 rows covers rows 21 to 24.
    for (const Placed& p : top.screens) {
        // A window over the help row draws its own.
        if (p.row < help_row && p.row + p.def->rows >= help_row) return;
        if (!p.def->help.empty()) help = p.def->help;
    }
    std::string line = help.empty() ? std::string() : "─ " + help + " ";
    // Counts characters and not bytes, since each line-drawing character takes three bytes in
    // UTF-8.
    for (int width = static_cast<int>(utf8_length(line)); width < screen_cols; ++width) line += "─";
    canvas.put_utf8(help_row, 1, line, Attr::normal);
}

Canvas Manager::render() const {
    // A copy of a blank screen: one block copy, where blanking each of the
    // 2000 cells on its own is what drawing a screen cost most.
    static const Canvas blank;
    Canvas canvas = blank;
    // Layers go from bottom to top, so each window covers what lies under it. The help line, menu
    // box, error and message follow and stay on top.
    for (std::size_t i = 0; i < state_.layers.size(); ++i)
        draw_layer(canvas, state_.layers[i], i + 1 == state_.layers.size());
    draw_help_line(canvas);
    if (state_.showing_hsmenu && hs_menu_ != nullptr) {
        int count = static_cast<int>(hs_menu_->entries.size());
        // The 4 extra columns are a border and a blank on each side of the text.
        int width = static_cast<int>(utf8_length(hs_menu_->title)) + 4;
        for (const MenuEntry& e : hs_menu_->entries) width = std::max(width, static_cast<int>(utf8_length(e.label)) + 4);
        width = std::min(width, screen_cols);
        // Centres the box including its borders: on 25 rows, 6 entries give top 8, so the box
        // fills rows 8 to 15.
        int top = (screen_rows - count) / 2 - 1, left = (screen_cols - width) / 2 + 1;
        canvas.fill(top, left, count + 2, width, Attr::normal);
        std::string bar;
        for (int k = 0; k < width - 2; ++k) bar += "─";
        canvas.put_utf8(top, left, "┌" + bar + "┐", Attr::normal);
        canvas.put_utf8(top, left + 2, hs_menu_->title, Attr::normal);
        for (int i = 1; i <= count; ++i) {
            canvas.put_utf8(top + i, left, "│", Attr::normal);
            canvas.put_utf8(top + i, left + 2, hs_menu_->entries[static_cast<std::size_t>(i - 1)].label,
                            i == state_.menu_item ? Attr::highlight : Attr::normal);
            canvas.put_utf8(top + i, left + width - 1, "│", Attr::normal);
        }
        canvas.put_utf8(top + count + 1, left, "└" + bar + "┘", Attr::normal);
    }
    // An error of blanks only is not drawn, so it does not wipe the row beneath; the message line
    // follows the same rule.
    if (!trimmed_right(state_.error).empty())
        canvas.put_cp437(screen_rows - 1, 1, state_.error, screen_cols, Attr::error);
    if (!trimmed_right(state_.message).empty())
        canvas.put_cp437(screen_rows, 1, state_.message, screen_cols, Attr::message);
    return canvas;
}

}  // namespace scrmgr
