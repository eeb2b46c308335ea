// Filling in screens and fields: the cursor, editing and the key maps.
#include "scrmgr/manager.hpp"

#include "scrmgr/manager_text.hpp"

#include <algorithm>

namespace scrmgr {

namespace {

bool is_move_letter(const std::string& l) { return l == "N" || l == "P" || l == "U" || l == "D"; }

}  // namespace

std::vector<Manager::Spot> Manager::input_spots() const {
    std::vector<std::pair<std::pair<int, int>, Spot>> spots;
    const Layer& top = state_.layers.back();
    for (std::size_t s = 0; s < top.screens.size(); ++s) {
        const Placed& p = top.screens[s];
        for (const FieldDef& f : p.def->fields) {
            bool on = selection_set_ ? (select_all_ || selected_.count(f.name) > 0) : (f.input || f.tick);
            if (!on || f.output) continue;
            for (int i = 1; i <= f.count; ++i)
                spots.push_back({{p.row + f.row_of(i), p.col + f.col_of(i)}, Spot{f.name, i, -1, s}});
        }
        for (std::size_t b = 0; b < p.def->buttons.size(); ++b) {
            const ChoiceDef& c = p.def->buttons[b];
            spots.push_back({{p.row + c.row, p.col + c.col}, Spot{"", 1, static_cast<int>(b), s}});
        }
    }
    // Next and previous field go along the rows, or down the columns with the vertical option.
    std::stable_sort(spots.begin(), spots.end(), [&](const auto& a, const auto& b) {
        if (vertical_) return std::pair(a.first.second, a.first.first) < std::pair(b.first.second, b.first.first);
        return a.first < b.first;
    });
    std::vector<Spot> r;
    for (auto& s : spots) r.push_back(s.second);
    return r;
}

Manager::Region Manager::region_of(const Spot& s) const {
    const Placed& p = state_.layers.back().screens[s.screen];
    if (s.button >= 0) {
        const ChoiceDef& b = p.def->buttons[static_cast<std::size_t>(s.button)];
        return {p.row + b.row, p.col + b.col, b.width};
    }
    const FieldDef* f = p.def->field(s.field);
    return {p.row + f->row_of(s.index), p.col + f->col_of(s.index), f->width};
}

std::vector<std::string> Manager::screen_input(std::string_view command, KeySource& keys) {
    // "SCREEN,VERIFY,+" reports leaving the fields named by VERIFY,+; the
    // other VERIFY forms report leaving any field.
    const bool verify_every_field = command_item(command, 1) == "VERIFY" && command_item(command, 2) != "+";
    std::vector<Spot> spots = input_spots();
    auto same = [](const Spot& a, const Spot& b) {
        return a.field == b.field && a.index == b.index && a.button == b.button && (a.button < 0 || a.screen == b.screen);
    };
    auto position = [&](const Spot& s) -> int {
        for (std::size_t i = 0; i < spots.size(); ++i)
            if (same(spots[i], s)) return static_cast<int>(i);
        return -1;
    };
    if (pending_move_) {
        state_.cursor = *pending_move_;
        pending_move_.reset();
    }
    if (spots.empty()) {
        status("Nothing to fill in on this screen: Esc goes back");
        Key k = keys.next_key(*this);
        return {k.code.empty() ? std::string("RET") : k.code};
    }
    int at = position(state_.cursor);
    if (at < 0) at = 0;
    const Layer& top = state_.layers.back();

    for (;;) {
        state_.cursor = spots[static_cast<std::size_t>(at)];
        const Spot& spot = state_.cursor;
        const Placed& placed = top.screens[spot.screen];
        const FieldDef* field = spot.button < 0 ? placed.def->field(spot.field) : nullptr;
        bool text_field = field != nullptr && !field->list && !field->tick;
        std::string original = spot.button < 0 ? value(spot.field, spot.index) : std::string();
        edit_buffer_ = trimmed_right(original);
        std::size_t caret_pos = edit_buffer_.size();
        touched_ = false;
        for (;;) {
            editing_ = text_field;
            Region here = region_of(spot);
            int caret_offset = text_field ? static_cast<int>(std::min<std::size_t>(caret_pos, here.width - 1)) : 0;
            caret_ = std::make_pair(here.row, here.col + caret_offset);
            Key key = keys.next_key(*this);
            state_.error.clear();
            editing_ = false;
            caret_.reset();
            auto commit = [&] {
                if (text_field && touched_) state_.values[{spot.field, spot.index}] = edit_buffer_;
            };
            if (key.code.empty()) {
                if (field != nullptr && field->tick && std::string_view(" yYxXnN").find(key.ch) != std::string_view::npos) {
                    bool ticked = value(spot.field, spot.index).starts_with("Y");
                    bool tick = key.ch == ' ' ? !ticked : (key.ch != 'n' && key.ch != 'N');
                    state_.values[{spot.field, spot.index}] = tick ? "Y" : " ";
                } else if (text_field && key.ch >= 0x20 && key.ch < 0x7f) {
                    // The first key typed in a field replaces what it showed.
                    if (!touched_) edit_buffer_.clear(), caret_pos = 0;
                    touched_ = true;
                    if (edit_buffer_.size() >= static_cast<std::size_t>(field->width)) continue;
                    edit_buffer_.insert(caret_pos++, 1, key.ch);
                    state_.values[{spot.field, spot.index}] = edit_buffer_;
                }
                continue;
            }
            if (text_field && (key.code == "BSP" || key.code == "DEL")) touched_ = true;
            if (text_field && key.code == "BSP" && caret_pos > 0) {
                edit_buffer_.erase(--caret_pos, 1);
                state_.values[{spot.field, spot.index}] = edit_buffer_;
                continue;
            }
            if (text_field && key.code == "DEL" && caret_pos < edit_buffer_.size()) {
                edit_buffer_.erase(caret_pos, 1);
                state_.values[{spot.field, spot.index}] = edit_buffer_;
                continue;
            }
            std::string code = key.code;
            if (code == "RCLICK" && right_escape_) code = "ESC";
            if (code == "CLICK") {
                for (std::size_t i = 0; i < spots.size(); ++i) {
                    const Spot& s = spots[i];
                    Region r = region_of(s);
                    if (key.row == r.row && key.col >= r.col && key.col < r.col + r.width) {
                        commit();
                        if (s.button >= 0)
                            return {top.screens[s.screen].def->buttons[static_cast<std::size_t>(s.button)].code};
                        at = static_cast<int>(i);
                        break;
                    }
                }
                break;
            }
            if (spot.button >= 0 && code == "RET") return {placed.def->buttons[static_cast<std::size_t>(spot.button)].code};
            std::string letter = letter_for(code);
            if (letter.empty()) {
                if (text_field && (code == "LEA" || code == "RIA" || code == "HOM" || code == "END")) {
                    if (code == "LEA" && caret_pos > 0) --caret_pos;
                    if (code == "RIA" && caret_pos < edit_buffer_.size()) ++caret_pos;
                    if (code == "HOM") caret_pos = 0;
                    if (code == "END") caret_pos = edit_buffer_.size();
                    continue;
                }
                if (code == "RET" || code == "TAB" || code == "RIA") letter = "N";
                else if (code == "BAT" || code == "LEA") letter = "P";
                else if (code == "DNA") letter = "D";
                else if (code == "UPA") letter = "U";
                else letter = "A";
            }
            if (letter == "C") {
                if (text_field) state_.values[{spot.field, spot.index}] = original;
                return {code};
            }
            if (!is_move_letter(letter)) {
                commit();
                return {code};
            }
            commit();
            // Where the move leads.
            int target = at;
            int n = static_cast<int>(spots.size());
            if ((letter == "U" || letter == "D") && field != nullptr && field->count > 1) {
                int step = letter == "D" ? 1 : -1;
                int next = spot.index + step;
                // A list ends at its last filled row.
                bool past_end = next > field->count || (field->list && next > spot.index && trimmed_right(value(spot.field, next)).empty());
                if (next < 1 || past_end) {
                    if (field->list) return {step > 0 ? "LST" : "FST"};
                    target = (at + step + n) % n;
                } else {
                    Spot wanted{spot.field, next, -1, spot.screen};
                    int p = position(wanted);
                    target = p >= 0 ? p : (at + step + n) % n;
                }
            } else {
                int step = (letter == "N" || letter == "D") ? 1 : -1;
                target = (at + step + n) % n;
            }
            if (target == at) continue;
            bool verified = spot.button < 0 && (verify_every_field || verified_.count(spot.field) > 0);
            if (verified && text_field && value(spot.field, spot.index) != original) {
                // The program checks the field just left: CURRENT still names it.
                pending_move_ = spots[static_cast<std::size_t>(target)];
                return {"XXX"};
            }
            at = target;
            if (verified) {
                state_.cursor = spots[static_cast<std::size_t>(at)];
                return {"XXX"};
            }
            break;
        }
    }
}

std::vector<std::string> Manager::field_input(std::string_view command, KeySource& keys) {
    std::string_view item = command_item(command, 1);
    std::string name(item.substr(0, item.find('/')));
    auto found = find_field(name);
    if (!found) {
        status("Field " + name + " is not on screen " + state_.layers.back().name);
        return {"ESC"};
    }
    const FieldDef& f = *found->first;
    const Placed& p = *found->second;
    int index = state_.cursor.field == name ? state_.cursor.index : 1;
    state_.cursor = Spot{name, index, -1, 0};
    std::string original = value(name, index);
    edit_buffer_ = trimmed_right(original);
    std::size_t caret_pos = edit_buffer_.size();
    touched_ = false;
    for (;;) {
        editing_ = true;
        caret_ = std::make_pair(p.row + f.row_of(index),
                                p.col + f.col_of(index) + static_cast<int>(std::min<std::size_t>(caret_pos, f.width - 1)));
        Key key = keys.next_key(*this);
        state_.error.clear();
        editing_ = false;
        caret_.reset();
        if (key.code.empty()) {
            if (key.ch >= 0x20 && key.ch < 0x7f && !touched_) edit_buffer_.clear(), caret_pos = 0;
            touched_ = true;
            if (key.ch >= 0x20 && key.ch < 0x7f && edit_buffer_.size() < static_cast<std::size_t>(f.width)) {
                edit_buffer_.insert(caret_pos++, 1, key.ch);
                state_.values[{name, index}] = edit_buffer_;
            }
            continue;
        }
        std::string code = key.code;
        if (code == "BSP" || code == "DEL") touched_ = true;
        if (code == "RCLICK" && right_escape_) code = "ESC";
        std::string letter = letter_for(code);
        if (letter.empty()) {
            if (code == "BSP" && caret_pos > 0) edit_buffer_.erase(--caret_pos, 1);
            else if (code == "DEL" && caret_pos < edit_buffer_.size()) edit_buffer_.erase(caret_pos, 1);
            else if (code == "LEA" && caret_pos > 0) --caret_pos;
            else if (code == "RIA" && caret_pos < edit_buffer_.size()) ++caret_pos;
            else if (code == "HOM") caret_pos = 0;
            else if (code == "END") caret_pos = edit_buffer_.size();
            else if (code == "ESC" || code == "RET" || code == "TAB" || code == "BAT" || code == "UPA" || code == "DNA" ||
                     code == "PGU" || code == "PGD" || code.starts_with("FK"))
                letter = "A";
            if (touched_) state_.values[{name, index}] = edit_buffer_;
            if (letter.empty()) continue;
        }
        if (letter == "C" || code == "ESC" || !touched_) {
            state_.values[{name, index}] = original;
            return {code, trimmed_right(original)};
        }
        state_.values[{name, index}] = edit_buffer_;
        return {code, edit_buffer_};
    }
}

}  // namespace scrmgr
