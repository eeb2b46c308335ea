// Filling in screens and fields: the cursor, editing and the key maps.
#include "scrmgr/manager.hpp"

#include "scrmgr/manager_text.hpp"

#include <algorithm>

namespace scrmgr {

namespace {

using channel::Key::back_tab, channel::Key::down, channel::Key::end, channel::Key::enter, channel::Key::escape,
    channel::Key::home, channel::Key::left, channel::Key::page_down, channel::Key::page_up, channel::Key::right,
    channel::Key::tab, channel::Key::up;

bool is_move_letter(const std::string& l) { return l == "N" || l == "P" || l == "U" || l == "D"; }

// What a key does in a screen when the EXIT map leaves it out. A face's own
// event that got here (Backspace with nothing to delete, a right click that
// is not Esc) does nothing: the program knows no such key.
std::string default_letter(const Key& key) {
    if (key.kind != Key::Kind::code) return {};
    if (key.is(enter) || key.is(tab) || key.is(right)) return "N";
    if (key.is(back_tab) || key.is(left)) return "P";
    if (key.is(down)) return "D";
    if (key.is(up)) return "U";
    return "A";
}

// The keys that end the input of a single field when the EXIT map leaves them out.
bool ends_field_input(const Key& key) {
    if (key.kind != Key::Kind::code) return false;
    switch (key.code) {
    case escape: case enter: case tab: case back_tab: case up: case down: case page_up: case page_down: return true;
    default: return channel::is_function_key(key.code);
    }
}

bool is_typed(const Key& key) { return key.kind == Key::Kind::typed || key.kind == Key::Kind::none; }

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

// One SCREEN command: the user goes over the input spots of the top window
// (fields and buttons) until a key ends the input.
class Manager::ScreenInput {
public:
    ScreenInput(Manager& m, std::string_view command)
        : m_(m),
          top_(m.state_.layers.back()),
          spots_(m.input_spots()),
          // "SCREEN,VERIFY,+" reports leaving the fields named by VERIFY,+;
          // the other VERIFY forms report leaving any field.
          verify_every_field_(command_item(command, 1) == "VERIFY" && command_item(command, 2) != "+") {}

    Replies run(KeySource& keys) {
        if (m_.pending_move_) {
            m_.state_.cursor = *m_.pending_move_;
            m_.pending_move_.reset();
        }
        if (spots_.empty()) return nothing_to_fill_in(keys);
        at_ = position(m_.state_.cursor);
        if (at_ < 0) at_ = std::max(last_chosen_button(), 0);
        for (;;) {
            enter_spot();
            if (std::optional<Replies> done = fill_in_spot(keys)) return *done;
        }
    }

private:
    Replies nothing_to_fill_in(KeySource& keys) {
        m_.status("Nothing to fill in on this screen: Esc goes back");
        const std::string name = keys.next_key(m_).name();
        return {name.empty() ? code_text(enter) : name};
    }

    static bool same_spot(const Spot& a, const Spot& b) {
        return a.field == b.field && a.index == b.index && a.button == b.button && (a.button < 0 || a.screen == b.screen);
    }

    int position(const Spot& s) const {
        for (std::size_t i = 0; i < spots_.size(); ++i)
            if (same_spot(spots_[i], s)) return static_cast<int>(i);
        return -1;
    }

    const std::string& button_code(const Spot& s) const {
        return top_.screens[s.screen].def->buttons[static_cast<std::size_t>(s.button)].code;
    }

    // A bar of buttons shown again starts on the one chosen last time (the
    // chart kind, say), so the participant finds their choice where they left it.
    Replies choose(const Spot& s) {
        m_.last_button_[top_.screens[s.screen].def->name] = button_code(s);
        return Replies{button_code(s)};
    }

    int last_chosen_button() const {
        for (std::size_t i = 0; i < spots_.size(); ++i) {
            if (spots_[i].button < 0) continue;
            auto last = m_.last_button_.find(top_.screens[spots_[i].screen].def->name);
            if (last != m_.last_button_.end() && last->second == button_code(spots_[i])) return static_cast<int>(i);
        }
        return -1;
    }

    // The cursor comes to the spot at `at_`: its edit starts from the value shown.
    void enter_spot() {
        spot_ = spots_[static_cast<std::size_t>(at_)];
        m_.state_.cursor = spot_;
        field_ = spot_.button < 0 ? top_.screens[spot_.screen].def->field(spot_.field) : nullptr;
        text_field_ = field_ != nullptr && !field_->list && !field_->tick;
        original_ = spot_.button < 0 ? m_.value(spot_.field, spot_.index) : std::string();
        m_.edit_buffer_ = trimmed_right(original_);
        caret_pos_ = m_.edit_buffer_.size();
        m_.touched_ = false;
    }

    // Keys on the current spot until one ends the input (its replies) or
    // takes the cursor to another spot (nullopt).
    std::optional<Replies> fill_in_spot(KeySource& keys) {
        for (;;) {
            Key key = wait_for_key(keys);
            if (is_typed(key)) {
                type(key.ch);
                continue;
            }
            if (delete_in_text(key)) continue;
            key = m_.with_right_click_as_escape(key);
            if (key.kind == Key::Kind::click) return click(key);
            if (spot_.button >= 0 && key.is(enter)) return choose(spot_);
            std::string letter = m_.letter_for(key);
            if (letter.empty()) {
                if (move_caret(key)) continue;
                letter = default_letter(key);
                if (letter.empty()) continue;
            }
            if (letter == "C") return cancel(key);
            commit();
            if (!is_move_letter(letter)) return Replies{key.name()};
            if (std::optional<channel::Key> end = list_end_passed(letter)) return Replies{code_text(*end)};
            // The arrows point: with the fields going down the columns, ← and
            // → as previous and next still go to the spot beside on the row.
            int target = target_of(letter);
            if ((key.is(left) || key.is(right)) && (letter == "N" || letter == "P"))
                if (const int beside = spot_beside(key.is(right) ? +1 : -1); beside >= 0) target = beside;
            if (target == at_) continue;
            return leave_for(target);
        }
    }

    Key wait_for_key(KeySource& keys) {
        m_.editing_ = text_field_;
        const Region here = m_.region_of(spot_);
        const int caret_offset = text_field_ ? static_cast<int>(std::min<std::size_t>(caret_pos_, here.width - 1)) : 0;
        m_.caret_ = std::make_pair(here.row, here.col + caret_offset);
        Key key = keys.next_key(m_);
        m_.state_.error.clear();
        m_.editing_ = false;
        m_.caret_.reset();
        return key;
    }

    void set_value(const std::string& v) { m_.state_.values[{spot_.field, spot_.index}] = v; }

    // A tick field takes space, Y, X and N; a text field the printable characters.
    void type(char ch) {
        if (field_ != nullptr && field_->tick && std::string_view(" yYxXnN").find(ch) != std::string_view::npos) {
            const bool ticked = m_.value(spot_.field, spot_.index).starts_with("Y");
            const bool tick = ch == ' ' ? !ticked : (ch != 'n' && ch != 'N');
            set_value(tick ? "Y" : " ");
        } else if (text_field_ && ch >= 0x20 && ch < 0x7f) {
            // The first key typed in a field replaces what it showed.
            if (!m_.touched_) m_.edit_buffer_.clear(), caret_pos_ = 0;
            m_.touched_ = true;
            if (m_.edit_buffer_.size() >= static_cast<std::size_t>(field_->width)) return;
            m_.edit_buffer_.insert(caret_pos_++, 1, ch);
            set_value(m_.edit_buffer_);
        }
    }

    // Backspace and Delete inside the text of a field; false when they have
    // nothing to delete (or the spot is no text field).
    bool delete_in_text(const Key& key) {
        const bool backspace = key.kind == Key::Kind::backspace, erase = key.kind == Key::Kind::erase;
        if (!text_field_ || !(backspace || erase)) return false;
        m_.touched_ = true;
        if (backspace && caret_pos_ > 0) {
            m_.edit_buffer_.erase(--caret_pos_, 1);
        } else if (erase && caret_pos_ < m_.edit_buffer_.size()) {
            m_.edit_buffer_.erase(caret_pos_, 1);
        } else {
            return false;
        }
        set_value(m_.edit_buffer_);
        return true;
    }

    // The arrows, Home and End move inside the text of a field.
    bool move_caret(const Key& key) {
        if (!text_field_) return false;
        if (key.is(left)) caret_pos_ -= caret_pos_ > 0 ? 1 : 0;
        else if (key.is(right)) caret_pos_ += caret_pos_ < m_.edit_buffer_.size() ? 1 : 0;
        else if (key.is(home)) caret_pos_ = 0;
        else if (key.is(end)) caret_pos_ = m_.edit_buffer_.size();
        else return false;
        return true;
    }

    void commit() {
        if (text_field_ && m_.touched_) set_value(m_.edit_buffer_);
    }

    Replies cancel(const Key& key) {
        if (text_field_) set_value(original_);
        return {key.name()};
    }

    // A click on a button chooses it; on a field it takes the cursor there.
    std::optional<Replies> click(const Key& key) {
        for (std::size_t i = 0; i < spots_.size(); ++i) {
            const Region r = m_.region_of(spots_[i]);
            if (key.row == r.row && key.col >= r.col && key.col < r.col + r.width) {
                commit();
                if (spots_[i].button >= 0) return choose(spots_[i]);
                at_ = static_cast<int>(i);
                break;
            }
        }
        return std::nullopt;
    }

    // Up or down past the first or the last filled row of a list.
    std::optional<channel::Key> list_end_passed(const std::string& letter) const {
        if ((letter != "U" && letter != "D") || field_ == nullptr || field_->count <= 1 || !field_->list) return std::nullopt;
        const int step = letter == "D" ? 1 : -1;
        const int next = spot_.index + step;
        // A list ends at its last filled row.
        const bool past_end = next > field_->count || (next > spot_.index && trimmed_right(m_.value(spot_.field, next)).empty());
        if (next >= 1 && !past_end) return std::nullopt;
        return step > 0 ? channel::Key::past_last_row : channel::Key::before_first_row;
    }

    // Where a move leads: up and down go along the rows of a field of
    // several, next and previous through the spots, wrapping round.
    int target_of(const std::string& letter) const {
        const int n = static_cast<int>(spots_.size());
        if ((letter == "U" || letter == "D") && field_ != nullptr && field_->count > 1) {
            const int step = letter == "D" ? 1 : -1;
            const int next = spot_.index + step;
            if (next < 1 || next > field_->count) return (at_ + step + n) % n;
            const int p = position(Spot{spot_.field, next, -1, spot_.screen});
            return p >= 0 ? p : (at_ + step + n) % n;
        }
        const int step = (letter == "N" || letter == "D") ? 1 : -1;
        return (at_ + step + n) % n;
    }

    // The nearest spot to the left (-1) or right (+1) on the same row, or -1.
    int spot_beside(int direction) const {
        const Region here = m_.region_of(spot_);
        int best = -1, best_distance = 0;
        for (std::size_t i = 0; i < spots_.size(); ++i) {
            const Region r = m_.region_of(spots_[i]);
            const int distance = (r.col - here.col) * direction;
            if (r.row != here.row || distance <= 0) continue;
            if (best < 0 || distance < best_distance) best = static_cast<int>(i), best_distance = distance;
        }
        return best;
    }

    // Leaving a field under verification is reported ("XXX"); when its
    // value changed the program checks it first: CURRENT still names it and
    // the next input goes on at the target.
    std::optional<Replies> leave_for(int target) {
        const bool verified = spot_.button < 0 && (verify_every_field_ || m_.verified_.count(spot_.field) > 0);
        const Replies moved{code_text(channel::Key::moved)};
        if (verified && text_field_ && m_.value(spot_.field, spot_.index) != original_) {
            m_.pending_move_ = spots_[static_cast<std::size_t>(target)];
            return moved;
        }
        at_ = target;
        if (verified) {
            m_.state_.cursor = spots_[static_cast<std::size_t>(at_)];
            return moved;
        }
        return std::nullopt;
    }

    Manager& m_;
    const Layer& top_;
    const std::vector<Spot> spots_;
    const bool verify_every_field_;
    int at_ = 0;
    // The spot being filled in.
    Spot spot_;
    const FieldDef* field_ = nullptr;
    bool text_field_ = false;
    std::string original_;
    std::size_t caret_pos_ = 0;
};

std::vector<std::string> Manager::screen_input(std::string_view command, KeySource& keys) {
    return ScreenInput(*this, command).run(keys);
}

std::vector<std::string> Manager::field_input(std::string_view command, KeySource& keys) {
    std::string_view item = command_item(command, 1);
    std::string name(item.substr(0, item.find('/')));
    auto found = find_field(name);
    if (!found) {
        status("Field " + name + " is not on screen " + state_.layers.back().name);
        return {code_text(escape)};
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
        if (is_typed(key)) {
            if (key.ch >= 0x20 && key.ch < 0x7f && !touched_) edit_buffer_.clear(), caret_pos = 0;
            touched_ = true;
            if (key.ch >= 0x20 && key.ch < 0x7f && edit_buffer_.size() < static_cast<std::size_t>(f.width)) {
                edit_buffer_.insert(caret_pos++, 1, key.ch);
                state_.values[{name, index}] = edit_buffer_;
            }
            continue;
        }
        const bool backspace = key.kind == Key::Kind::backspace, erase = key.kind == Key::Kind::erase;
        if (backspace || erase) touched_ = true;
        key = with_right_click_as_escape(key);
        std::string letter = letter_for(key);
        if (letter.empty()) {
            if (backspace && caret_pos > 0) edit_buffer_.erase(--caret_pos, 1);
            else if (erase && caret_pos < edit_buffer_.size()) edit_buffer_.erase(caret_pos, 1);
            else if (key.is(left) && caret_pos > 0) --caret_pos;
            else if (key.is(right) && caret_pos < edit_buffer_.size()) ++caret_pos;
            else if (key.is(home)) caret_pos = 0;
            else if (key.is(end)) caret_pos = edit_buffer_.size();
            else if (ends_field_input(key)) letter.push_back('A');
            if (touched_) state_.values[{name, index}] = edit_buffer_;
            if (letter.empty()) continue;
        }
        if (letter == "C" || key.is(escape) || !touched_) {
            state_.values[{name, index}] = original;
            return {key.name(), trimmed_right(original)};
        }
        state_.values[{name, index}] = edit_buffer_;
        return {key.name(), edit_buffer_};
    }
}

}  // namespace scrmgr
