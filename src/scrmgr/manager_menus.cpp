// Menus: the entries of a screen, and the pull-down of a menu file.
#include "scrmgr/manager.hpp"

#include "scrmgr/manager_text.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace scrmgr {

namespace {

using channel::Key::down, channel::Key::end, channel::Key::enter, channel::Key::escape, channel::Key::home,
    channel::Key::left, channel::Key::right, channel::Key::tab, channel::Key::up;

}  // namespace

// Goes through the top layer's screens from the last placed to the first and stops at the first
// one that yields an item, so entries of two screens never mix. The positions returned are screen
// coordinates, each offset by its screen's row and col. The order matters: the place in this
// vector plus one is the number menu() replies with, and rows of items_field come before the fixed
// items.
std::vector<ChoiceDef> Manager::menu_items() const {
    const Layer& top = state_.layers.back();
    for (auto p = top.screens.rbegin(); p != top.screens.rend(); ++p) {
        std::vector<ChoiceDef> items;
        if (!p->def->items_field.empty()) {
            if (const FieldDef* f = p->def->field(p->def->items_field))
                for (int i = 1; i <= f->count; ++i)
                    items.push_back({"", p->row + f->row_of(i), p->col + f->col_of(i), f->width});
        }
        for (const ChoiceDef& c : p->def->items) items.push_back({"", p->row + c.row, p->col + c.col, c.width});
        if (!items.empty()) return items;
    }
    return {};
}

// The item whose text starts with the letter typed (an entry shown as
// "H - Home office" is chosen by H), or 0 when there is none.
int Manager::item_marked_by(const std::vector<ChoiceDef>& items, char typed) const {
    if (!std::isalpha(static_cast<unsigned char>(typed))) return 0;
    // Matching works on the rendered screen, so an entry filled in from a field's value is found
    // just like fixed text.
    Canvas screen = render();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ChoiceDef& c = items[i];
        // A panel placed near an edge can put an item off the screen: only
        // what is shown can be chosen by its letter.
        if (c.row < 1 || c.row > screen_rows) continue;
        // Leading blanks are skipped and the first other glyph decides: "  H - Home office"
        // answers to h or H, but not to o. When two items start with the same letter, the earlier
        // one wins.
        for (int col = std::max(c.col, 1); col < c.col + c.width && col <= screen_cols; ++col) {
            const std::string_view glyph = screen.at(c.row, col).glyph;
            if (glyph == " ") continue;
            if (glyph.size() == 1 && std::toupper(static_cast<unsigned char>(glyph[0])) ==
                                         std::toupper(static_cast<unsigned char>(typed)))
                return static_cast<int>(i) + 1;
            break;
        }
    }
    return 0;
}

// A choice is answered with two lines, the key's code and the 1-based item number; Esc is answered
// with its code alone.
std::vector<std::string> Manager::menu(std::string_view command, KeySource& keys) {
    std::vector<ChoiceDef> items = menu_items();
    if (items.empty()) {
        status("Screen " + state_.layers.back().name + " has no menu: Esc goes back");
        keys.next_key(*this);
        return {code_text(escape)};
    }
    int count = static_cast<int>(items.size());
    // A missing or non-numeric item starts at 1, and the clamp keeps the index below valid: with 5
    // items, 0 becomes 1 and 9 becomes 5.
    int item = std::clamp(item_number(command, 1, 1), 1, count);
    // ZMENU reports every move so the program can show the item's hint; a
    // plain MENU is answered only by a choice, because its callers take any
    // key but Esc as choosing the highlighted item.
    bool report_moves = channel::command_of(command) == channel::Command::zmenu;
    for (;;) {
        state_.menu_item = item;
        caret_ = std::make_pair(items[static_cast<std::size_t>(item - 1)].row, items[static_cast<std::size_t>(item - 1)].col);
        const Key key = with_right_click_as_escape(keys.next_key(*this));
        caret_.reset();
        const bool typed = key.kind == Key::Kind::typed || key.kind == Key::Kind::none;
        if (key.is(escape)) return {code_text(escape)};
        if (key.is(enter)) return {code_text(enter), std::to_string(item)};
        if (key.is(up) || key.is(left) || key.is(down) || key.is(right) || key.is(home) || key.is(end)) {
            // Moves stop at both ends instead of wrapping. Down on item 5 of 5 gives 5 again,
            // which sends no reply even for ZMENU.
            int next = key.is(home)  ? 1
                       : key.is(end) ? count
                                     : std::clamp(item + (key.is(up) || key.is(left) ? -1 : 1), 1, count);
            if (next == item) continue;
            state_.menu_item = next;
            if (!report_moves) {
                item = next;
                continue;
            }
            // The input ends here, so the program has to send another command to go on, and that
            // one starts from the item number it carries.
            return {code_text(channel::Key::moved), std::to_string(next)};
        }
        if (key.kind == Key::Kind::click) {
            for (int i = 1; i <= count; ++i) {
                const ChoiceDef& c = items[static_cast<std::size_t>(i - 1)];
                if (key.row == c.row && key.col >= c.col && key.col < c.col + c.width) {
                    state_.menu_item = i;
                    return {code_text(enter), std::to_string(i)};
                }
            }
            continue;
        }
        // A digit chooses at once, without Enter, so only the first nine items can be reached this
        // way.
        if (typed && key.ch >= '1' && key.ch <= '9' && key.ch - '0' <= count) {
            state_.menu_item = key.ch - '0';
            return {code_text(enter), std::to_string(key.ch - '0')};
        }
        if (int chosen = typed ? item_marked_by(items, key.ch) : 0; chosen > 0) {
            state_.menu_item = chosen;
            return {code_text(enter), std::to_string(chosen)};
        }
        // Another key of the protocol ends the menu with the item highlighted.
        if (key.kind == Key::Kind::code) return {key.name(), std::to_string(item)};
    }
}

// NAME and FIRST only store state for later calls and return no reply lines; any other form shows
// the stored menu and waits for keys.
std::vector<std::string> Manager::hsmenu(std::string_view command, KeySource& keys) {
    std::string_view what = command_item(command, 1);
    if (what == "NAME") {
        std::string name = dos_name(command_item(command, 2));
        hs_menu_ = library_.menu(name);
        if (hs_menu_ == nullptr && !folder_.empty()) {
            // With the error code, a folder that can't be opened gives an empty loop instead of an
            // exception.
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(folder_, ec))
                if (dos_name(entry.path().filename().string()) == name) {
                    try {
                        library_.add_file(entry.path().string());
                    } catch (const std::exception& e) {
                        status(e.what());
                    }
                }
            hs_menu_ = library_.menu(name);
        }
        if (hs_menu_ == nullptr) status("Menu file " + name + " not found");
        return {};
    }
    if (what == "FIRST") {
        hs_first_ = std::string(command_item(command, 2));
        return {};
    }
    if (hs_menu_ == nullptr || hs_menu_->entries.empty()) {
        status("No menu file is loaded: Esc goes back");
        keys.next_key(*this);
        return {code_text(escape)};
    }
    int count = static_cast<int>(hs_menu_->entries.size());
    int item = 1;
    // Without a match the first entry is highlighted; if a code occurs twice, the last one counts.
    for (int i = 0; i < count; ++i)
        if (hs_menu_->entries[static_cast<std::size_t>(i)].code == hs_first_) item = i + 1;
    // Both ways out of the loop must clear this flag and menu_item again.
    state_.showing_hsmenu = true;
    for (;;) {
        state_.menu_item = item;
        const Key key = with_right_click_as_escape(keys.next_key(*this));
        // Here moves wrap round, unlike in menu(): with 4 entries, Up from 1 goes to 4.
        if (key.is(up) || key.is(left)) item = item > 1 ? item - 1 : count;
        else if (key.is(down) || key.is(right) || key.is(tab)) item = item < count ? item + 1 : 1;
        else if (key.is(home)) item = 1;
        else if (key.is(end)) item = count;
        else if (key.is(enter) || key.kind == Key::Kind::click) {
            if (key.kind == Key::Kind::click) {
                // Turns the clicked row into an entry number, for a list centred vertically. If
                // screen_rows were 24, 6 entries would give an offset of 8, so row 9 is entry 1.
                // The column is not checked.
                int r = key.row - ((screen_rows - count) / 2 - 1);
                if (r < 1 || r > count) continue;
                item = r;
            }
            state_.showing_hsmenu = false;
            state_.menu_item = 0;
            return {code_text(channel::Key::menu_entry), padded(hs_menu_->entries[static_cast<std::size_t>(item - 1)].code, 4)};
        } else if (key.is(escape)) {
            state_.showing_hsmenu = false;
            state_.menu_item = 0;
            return {code_text(escape)};
        } else if (key.kind == Key::Kind::typed || key.kind == Key::Kind::none) {
            // A letter or digit picks the entry whose code it starts.
            for (int i = 0; i < count; ++i) {
                // This only moves the highlight; Enter or a click still has to confirm it. A
                // two-character code starting with S is matched by its second character, so 3
                // finds S3.
                const std::string& c = hs_menu_->entries[static_cast<std::size_t>(i)].code;
                if (c.size() == 1 && std::toupper(static_cast<unsigned char>(key.ch)) == c[0]) item = i + 1;
                if (c.size() == 2 && key.ch == c[1] && c[0] == 'S') item = i + 1;
            }
        }
    }
}

}  // namespace scrmgr
