#include "scrmgr/manager.hpp"

#include "channel/channel.hpp"
#include "scrmgr/reply_rules.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace scrmgr {

namespace {

std::string padded(std::string s, std::size_t width) {
    s.resize(std::max(width, s.size()), ' ');
    return s;
}

std::string trimmed_right(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

int item_number(std::string_view command, int n, int fallback) {
    std::optional<int> v = channel::parse_int(command_item(command, n));
    return v ? *v : fallback;
}

std::string_view after_first_comma(std::string_view command) {
    std::size_t comma = command.find(',');
    return comma == std::string_view::npos ? std::string_view() : command.substr(comma + 1);
}

// The replies always match the reply table, whatever went wrong inside.
std::vector<std::string> conform(std::string_view command, std::vector<std::string> replies) {
    ReplyShape shape = reply_shape(command);
    if (shape == ReplyShape::none) return {};
    if (replies.empty()) replies.push_back(has_two_replies(shape) && shape != ReplyShape::name_and_index &&
                                                   shape != ReplyShape::row_and_column
                                               ? "ESC"
                                               : shape == ReplyShape::one_char ? " " : "0");
    std::size_t wanted = second_reply_follows(shape, replies[0]) ? 2 : 1;
    replies.resize(wanted, "0");
    return replies;
}

// A number as a number field shows it; any other text as it is.
std::string number_text(const std::string& v, int width, int decimals) {
    std::optional<double> x = channel::parse_real(v);
    if (!x) return v;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, *x);
    if (static_cast<int>(std::strlen(buf)) > width) return std::string(static_cast<std::size_t>(width), '*');
    return buf;
}

bool is_move_letter(const std::string& l) { return l == "N" || l == "P" || l == "U" || l == "D"; }

}  // namespace

Manager::Manager(ScreenLibrary& library, std::string screens_folder)
    : library_(library), folder_(std::move(screens_folder)) {
    state_.layers.push_back(Layer{});
}

std::vector<std::string> Manager::execute(std::string_view command, KeySource& keys) {
    std::string word(command_word(command));
    // "EXIT=RET=V,..." is taken as the EXIT command it was meant to be.
    if (word.starts_with("EXIT=")) word = "EXIT";
    std::vector<std::string> replies;
    if (word == "USE") use_screen(command, false);
    else if (word == "OPEN") use_screen(command, true);
    else if (word == "MERGE") merge_screen(command);
    else if (word == "CLOSE") close_window();
    else if (word == "DISPLAY") display(command);
    else if (word == "MESSAGE") state_.message = std::string(after_first_comma(command));
    else if (word == "ERROR") state_.error = std::string(after_first_comma(command));
    else if (word == "EXIT") set_exit_map(command);
    else if (word == "SELECT") select(command);
    else if (word == "VERIFY") verify(command);
    else if (word == "FIRST") first(command);
    else if (word == "SUP") scroll(command, +1);
    else if (word == "SDOWN") scroll(command, -1);
    else if (word == "INPUT") replies = field_input(command, keys);
    else if (word == "SCREEN" && command_item(command, 1) == "RECOVER") {
        std::string v = value(std::string(command_item(command, 2)), item_number(command, 3, 1));
        replies = {v.empty() ? std::string(" ") : v.substr(0, 1)};
    } else if (word == "SCREEN") replies = screen_input(command, keys);
    else if (word == "RECOVER") replies = recover(command);
    else if (word == "CURRENT") replies = {padded(state_.cursor.field, 10), std::to_string(state_.cursor.index)};
    else if (word == "COORD") replies = coordinates(command);
    else if (word == "ZMENU" || word == "MENU") replies = menu(command, keys);
    // Only equality with the chosen entry matters to the programs; 0 never equals one.
    else if (word == "YMENU") replies = {"0"};
    else if (word == "HSMENU") replies = hsmenu(command, keys);
    else if (word == "SAVE") {
        saved_.push_back(state_);
        if (saved_.size() > max_saved) saved_.pop_front();
    } else if (word == "RESTORE") {
        // Nothing saved: the screen is simply drawn again as it is.
        if (!saved_.empty()) {
            state_ = std::move(saved_.back());
            saved_.pop_back();
        }
    } else if (word == "MODE") {
        if (reply_shape(command) == ReplyShape::video_mode) replies = {std::to_string(video_mode_)};
        else video_mode_ = item_number(command, 1, video_mode_);
    } else if (word == "LIBRARY") library(command);
    else if (word == "MEMO") memo_library_ = std::string(command_item(command, 1));
    else if (word == "MOUSE") {
        if (command_item(command, 1) == "YES") mouse_ = true;
        else if (command_item(command, 1) == "NO") mouse_ = false;
        else if (command_item(command, 1) == "RIGHT") right_escape_ = command_item(command, 2) == "ESC";
    } else if (word == "OPTION" && command_item(command, 1) == "VERTICAL") {
        vertical_ = command_item(command, 2) == "YES";
    } else if (word == "VERTICAL") {
        vertical_ = command_item(command, 1) == "YES";
    } else if (word == "IMENU" || word == "COLOR" || word == "OPTION") {
        // Menu arming, colours and layout options change nothing on our screens.
    } else {
        status("Unknown screen command: " + std::string(command.substr(0, 40)));
    }
    return conform(command, std::move(replies));
}

const ScreenDef* Manager::find_screen(const std::string& name) {
    if (const ScreenDef* s = library_.screen(name)) return s;
    // A screen file of its own beside the libraries.
    if (!folder_.empty()) {
        std::string wanted = dos_name(name);
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
            if (dos_name(entry.path().filename().string()) == wanted) {
                try {
                    library_.add_file(entry.path().string());
                } catch (const std::exception& e) {
                    status(e.what());
                    return nullptr;
                }
                return library_.screen(name);
            }
        }
    }
    return nullptr;
}

void Manager::library(std::string_view command) {
    std::string name(command_item(command, 1));
    if (name == "MEMO") {
        memo_library_ = std::string(command_item(command, 2));
        return;
    }
    current_library_ = dos_name(name);
    if (folder_.empty()) return;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        if (dos_name(entry.path().filename().string()) != current_library_) continue;
        try {
            library_.add_file(entry.path().string());
        } catch (const std::exception& e) {
            status(e.what());
        }
        return;
    }
    status("Screen library " + current_library_ + " not found");
}

void Manager::use_screen(std::string_view command, bool as_window) {
    std::string name = dos_name(command_item(command, 1));
    std::optional<int> row = channel::parse_int(command_item(command, 2));
    std::optional<int> col = channel::parse_int(command_item(command, 3));
    const ScreenDef* def = find_screen(name);
    Placed placed{def, 0, 0};
    if (def != nullptr) {
        if (row && col) {
            placed.row = std::clamp(*row - 1, 0, screen_rows - def->rows);
            placed.col = std::clamp(*col - 1, 0, screen_cols - def->cols);
        } else if (def->is_window()) {
            placed.row = (screen_rows - def->rows) / 2;
            placed.col = (screen_cols - def->cols) / 2;
        }
    }
    bool popup = as_window || (row && col && def != nullptr && def->is_window());
    if (!popup) {
        state_.layers.clear();
        state_.values.clear();
        state_.error.clear();
        verified_.clear();
    }
    state_.layers.push_back(Layer{{}, name});
    if (def != nullptr) state_.layers.back().screens.push_back(placed);
    // Pop-ups opened again and again must not pile up without end.
    if (state_.layers.size() > 8) state_.layers.erase(state_.layers.begin() + 1);
    state_.menu_item = 0;
    state_.cursor = Spot{};
    selection_set_ = false;
    select_all_ = false;
    selected_.clear();
    pending_move_.reset();
    if (def == nullptr) status("Screen " + name + " is not in the screen library");
}

void Manager::merge_screen(std::string_view command) {
    std::string name = dos_name(command_item(command, 1));
    const ScreenDef* def = find_screen(name);
    if (def == nullptr) {
        status("Screen " + name + " is not in the screen library");
        return;
    }
    std::optional<int> row = channel::parse_int(command_item(command, 2));
    std::optional<int> col = channel::parse_int(command_item(command, 3));
    Layer& top = state_.layers.back();
    Placed placed{def, 0, 0};
    if (row && col) {
        placed.row = std::clamp(*row - 1, 0, screen_rows - def->rows);
        placed.col = std::clamp(*col - 1, 0, screen_cols - def->cols);
    } else if (!top.screens.empty()) {
        placed.row = top.screens.front().row;
        placed.col = top.screens.front().col;
        if (def->is_window() && placed.row == 0 && placed.col == 0) placed.row = screen_rows - def->rows - 1;
    }
    top.screens.push_back(placed);
}

void Manager::close_window() {
    if (state_.layers.size() > 1) state_.layers.pop_back();
    state_.cursor = Spot{};
    state_.menu_item = 0;
    pending_move_.reset();
}

std::optional<std::pair<const FieldDef*, const Manager::Placed*>> Manager::find_field(const std::string& name) const {
    for (auto layer = state_.layers.rbegin(); layer != state_.layers.rend(); ++layer)
        for (auto p = layer->screens.rbegin(); p != layer->screens.rend(); ++p)
            if (const FieldDef* f = p->def->field(name)) return std::make_pair(f, &*p);
    return std::nullopt;
}

void Manager::display(std::string_view command) {
    std::size_t eq = command.find('=');
    if (eq == std::string_view::npos) {
        status("DISPLAY without a value: " + std::string(command.substr(0, 40)));
        return;
    }
    std::string_view head = command.substr(0, eq);
    std::string name(command_item(head, 1));
    int index = item_number(head, 2, 1);
    state_.values[{name, index}] = std::string(command.substr(eq + 1));
    auto found = find_field(name);
    if (!found)
        status("Field " + name + " is not on screen " + state_.layers.back().name);
    else if (index < 1 || index > found->first->count)
        status("Field " + name + " has no line " + std::to_string(index));
}

std::string Manager::value(const std::string& field, int index) const {
    auto it = state_.values.find({field, index});
    return it == state_.values.end() ? std::string() : it->second;
}

void Manager::select(std::string_view command) {
    bool on = command_item(command, 1) == "+";
    std::string target(command_item(command, 2));
    selection_set_ = true;
    if (target == "*") {
        select_all_ = on;
        selected_.clear();
    } else if (on) {
        selected_.insert(target);
    } else {
        selected_.erase(target);
    }
}

void Manager::verify(std::string_view command) {
    std::string target(command_item(command, 2));
    if (command_item(command, 1) == "+") verified_.insert(target);
    else verified_.erase(target);
}

void Manager::first(std::string_view command) {
    std::string name(command_item(command, 1));
    int index = item_number(command, 2, 1);
    auto found = find_field(name);
    if (!found || index < 1 || index > found->first->count) {
        status("Field " + name + " is not on screen " + state_.layers.back().name);
        return;
    }
    state_.cursor = Spot{name, index, -1, 0};
    pending_move_.reset();
}

void Manager::scroll(std::string_view command, int direction) {
    std::string name(command_item(command, 1));
    int n = item_number(command, 2, 1);
    auto found = find_field(name);
    if (!found) {
        status("Field " + name + " is not on screen " + state_.layers.back().name);
        return;
    }
    int count = found->first->count;
    n = std::clamp(n, 0, count);
    std::vector<std::string> rows(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) rows[static_cast<std::size_t>(i - 1)] = value(name, i);
    for (int i = 1; i <= count; ++i) {
        int from = i + direction * n;
        state_.values[{name, i}] = from >= 1 && from <= count ? rows[static_cast<std::size_t>(from - 1)] : std::string();
    }
}

void Manager::set_exit_map(std::string_view command) {
    // Each EXIT command gives the whole key map; keys it leaves out act as by default.
    exit_map_.clear();
    std::string text(command);
    if (text.starts_with("EXIT=")) text[4] = ',';
    for (int i = 1;; ++i) {
        std::string_view item = command_item(text, i);
        if (item.empty()) break;
        std::size_t eq = item.find('=');
        if (eq == std::string_view::npos) continue;
        exit_map_[std::string(item.substr(0, eq))] = std::string(item.substr(eq + 1));
    }
}

std::string Manager::letter_for(const std::string& key) const {
    auto it = exit_map_.find(key);
    return it == exit_map_.end() ? std::string() : it->second;
}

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

std::vector<std::string> Manager::screen_input(std::string_view, KeySource& keys) {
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
            if (field != nullptr)
                caret_ = std::make_pair(placed.row + field->row_of(spot.index),
                                        placed.col + field->col_of(spot.index) +
                                            static_cast<int>(text_field ? std::min<std::size_t>(caret_pos, field->width - 1) : 0));
            else
                caret_ = std::make_pair(placed.row + placed.def->buttons[static_cast<std::size_t>(spot.button)].row,
                                        placed.col + placed.def->buttons[static_cast<std::size_t>(spot.button)].col);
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
                    const Placed& p = top.screens[s.screen];
                    int r, c, w;
                    if (s.button >= 0) {
                        const ChoiceDef& b = p.def->buttons[static_cast<std::size_t>(s.button)];
                        r = p.row + b.row, c = p.col + b.col, w = b.width;
                    } else {
                        const FieldDef* f = p.def->field(s.field);
                        r = p.row + f->row_of(s.index), c = p.col + f->col_of(s.index), w = f->width;
                    }
                    if (key.row == r && key.col >= c && key.col < c + w) {
                        commit();
                        if (s.button >= 0) return {p.def->buttons[static_cast<std::size_t>(s.button)].code};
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
            bool verified = spot.button < 0 && verified_.count(spot.field) > 0;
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

std::vector<std::string> Manager::menu(std::string_view command, KeySource& keys) {
    std::vector<ChoiceDef> items = menu_items();
    if (items.empty()) {
        status("Screen " + state_.layers.back().name + " has no menu: Esc goes back");
        keys.next_key(*this);
        return {"ESC"};
    }
    int count = static_cast<int>(items.size());
    int item = std::clamp(item_number(command, 1, 1), 1, count);
    for (;;) {
        state_.menu_item = item;
        caret_ = std::make_pair(items[static_cast<std::size_t>(item - 1)].row, items[static_cast<std::size_t>(item - 1)].col);
        Key key = keys.next_key(*this);
        caret_.reset();
        std::string code = key.code;
        if (code == "RCLICK" && right_escape_) code = "ESC";
        if (code == "ESC") return {"ESC"};
        if (code == "RET") return {"RET", std::to_string(item)};
        if (code == "UPA" || code == "LEA" || code == "DNA" || code == "RIA") {
            int next = std::clamp(item + (code == "UPA" || code == "LEA" ? -1 : 1), 1, count);
            if (next == item) continue;
            state_.menu_item = next;
            return {"XXX", std::to_string(next)};
        }
        if (code == "CLICK") {
            for (int i = 1; i <= count; ++i) {
                const ChoiceDef& c = items[static_cast<std::size_t>(i - 1)];
                if (key.row == c.row && key.col >= c.col && key.col < c.col + c.width) {
                    state_.menu_item = i;
                    return {"RET", std::to_string(i)};
                }
            }
            continue;
        }
        if (code.empty() && key.ch >= '1' && key.ch <= '9' && key.ch - '0' <= count) {
            state_.menu_item = key.ch - '0';
            return {"RET", std::to_string(key.ch - '0')};
        }
        if (!code.empty() && code != "BSP" && code != "DEL" && code != "RCLICK") return {code, std::to_string(item)};
    }
}

std::vector<std::string> Manager::hsmenu(std::string_view command, KeySource& keys) {
    std::string_view what = command_item(command, 1);
    if (what == "NAME") {
        std::string name = dos_name(command_item(command, 2));
        hs_menu_ = library_.menu(name);
        if (hs_menu_ == nullptr && !folder_.empty()) {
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
        return {"ESC"};
    }
    int count = static_cast<int>(hs_menu_->entries.size());
    int item = 1;
    for (int i = 0; i < count; ++i)
        if (hs_menu_->entries[static_cast<std::size_t>(i)].code == hs_first_) item = i + 1;
    state_.showing_hsmenu = true;
    for (;;) {
        state_.menu_item = item;
        Key key = keys.next_key(*this);
        std::string code = key.code;
        if (code == "RCLICK" && right_escape_) code = "ESC";
        if (code == "UPA" || code == "LEA") item = item > 1 ? item - 1 : count;
        else if (code == "DNA" || code == "RIA" || code == "TAB") item = item < count ? item + 1 : 1;
        else if (code == "HOM") item = 1;
        else if (code == "END") item = count;
        else if (code == "RET" || code == "CLICK") {
            if (code == "CLICK") {
                int r = key.row - ((screen_rows - count) / 2 - 1);
                if (r < 1 || r > count) continue;
                item = r;
            }
            state_.showing_hsmenu = false;
            state_.menu_item = 0;
            return {"*M*", padded(hs_menu_->entries[static_cast<std::size_t>(item - 1)].code, 4)};
        } else if (code == "ESC") {
            state_.showing_hsmenu = false;
            state_.menu_item = 0;
            return {"ESC"};
        } else if (code.empty()) {
            // A letter or digit picks the entry whose code it starts.
            for (int i = 0; i < count; ++i) {
                const std::string& c = hs_menu_->entries[static_cast<std::size_t>(i)].code;
                if (c.size() == 1 && std::toupper(static_cast<unsigned char>(key.ch)) == c[0]) item = i + 1;
                if (c.size() == 2 && key.ch == c[1] && c[0] == 'S') item = i + 1;
            }
        }
    }
}

std::vector<std::string> Manager::recover(std::string_view command) {
    std::string name(command_item(command, 1));
    int index = item_number(command, 2, 1);
    if (!find_field(name)) status("Field " + name + " is not on screen " + state_.layers.back().name);
    return {trimmed_right(value(name, index))};
}

std::vector<std::string> Manager::coordinates(std::string_view command) {
    std::string name(command_item(command, 1));
    int index = item_number(command, 2, 1);
    auto found = find_field(name);
    if (!found || index < 1 || index > found->first->count) {
        status("Field " + name + " is not on screen " + state_.layers.back().name);
        return {"1", "1"};
    }
    const auto& [f, p] = *found;
    return {std::to_string(p->row + f->row_of(index)), std::to_string(p->col + f->col_of(index))};
}

void Manager::draw_layer(Canvas& canvas, const Layer& layer, bool top) const {
    for (std::size_t s = 0; s < layer.screens.size(); ++s) {
        const Placed& p = layer.screens[s];
        const ScreenDef& d = *p.def;
        if (d.is_window()) canvas.fill(p.row + 1, p.col + 1, d.rows, d.cols, Attr::normal);
        for (std::size_t r = 0; r < d.lines.size(); ++r)
            canvas.put_utf8(p.row + 1 + static_cast<int>(r), p.col + 1, d.lines[r], Attr::normal, !d.is_window());
        for (const FieldDef& f : d.fields)
            for (int i = 1; i <= f.count; ++i) {
                auto it = state_.values.find({f.name, i});
                bool here = top && state_.cursor.button < 0 && state_.cursor.field == f.name && state_.cursor.index == i &&
                            state_.cursor.screen == s;
                bool slot = top && !f.list && !f.output && (selection_set_ ? (select_all_ || selected_.count(f.name) > 0) : (f.input || f.tick));
                if (it == state_.values.end() && !here && !slot) continue;
                std::string v = it == state_.values.end() ? std::string() : it->second;
                if (here && editing_ && touched_) v = edit_buffer_;
                else if (f.decimals >= 0) v = number_text(v, f.width, f.decimals);
                canvas.put_cp437(p.row + f.row_of(i), p.col + f.col_of(i), v, f.width,
                                 here && (caret_ || f.list) ? Attr::highlight : slot ? Attr::input : Attr::field);
            }
        for (std::size_t b = 0; b < d.buttons.size(); ++b) {
            const ChoiceDef& c = d.buttons[b];
            bool here = top && state_.cursor.button == static_cast<int>(b) && state_.cursor.screen == s && caret_;
            canvas.set_attr(p.row + c.row, p.col + c.col, c.width, here ? Attr::highlight : Attr::field);
        }
    }
    if (top && state_.menu_item > 0 && !state_.showing_hsmenu) {
        std::vector<ChoiceDef> items = menu_items();
        if (state_.menu_item <= static_cast<int>(items.size())) {
            const ChoiceDef& c = items[static_cast<std::size_t>(state_.menu_item - 1)];
            canvas.set_attr(c.row, c.col, c.width, Attr::highlight);
        }
    }
}

Canvas Manager::render() const {
    Canvas canvas;
    for (std::size_t i = 0; i < state_.layers.size(); ++i)
        draw_layer(canvas, state_.layers[i], i + 1 == state_.layers.size());
    if (state_.showing_hsmenu && hs_menu_ != nullptr) {
        int count = static_cast<int>(hs_menu_->entries.size());
        int width = static_cast<int>(utf8_length(hs_menu_->title)) + 4;
        for (const MenuEntry& e : hs_menu_->entries) width = std::max(width, static_cast<int>(utf8_length(e.label)) + 4);
        width = std::min(width, screen_cols);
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
    if (!trimmed_right(state_.error).empty())
        canvas.put_cp437(screen_rows - 1, 1, state_.error, screen_cols, Attr::error);
    if (!trimmed_right(state_.message).empty())
        canvas.put_cp437(screen_rows, 1, state_.message, screen_cols, Attr::message);
    return canvas;
}

}  // namespace scrmgr
