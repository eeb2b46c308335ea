#include "scrmgr/manager.hpp"

#include "channel/channel.hpp"
#include "scrmgr/manager_text.hpp"
#include "channel/commands.hpp"

#include <algorithm>
#include <filesystem>

namespace scrmgr {

namespace {

std::string_view after_first_comma(std::string_view command) {
    std::size_t comma = command.find(',');
    return comma == std::string_view::npos ? std::string_view() : command.substr(comma + 1);
}

// The replies always match the reply table, whatever went wrong inside.
std::vector<std::string> conform(std::string_view command, std::vector<std::string> replies) {
    channel::ReplyShape shape = channel::reply_shape(command);
    if (shape == channel::ReplyShape::none) return {};
    if (replies.empty()) replies.push_back(channel::has_two_replies(shape) && shape != channel::ReplyShape::name_and_index &&
                                                   shape != channel::ReplyShape::row_and_column
                                               ? "ESC"
                                               : shape == channel::ReplyShape::one_char ? " " : "0");
    std::size_t wanted = channel::second_reply_follows(shape, replies[0]) ? 2 : 1;
    replies.resize(wanted, "0");
    return replies;
}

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
        // The saved screen stays saved: a menu saves once and restores after
        // every choice. Nothing saved: the screen is simply drawn again.
        if (!saved_.empty()) state_ = saved_.back();
    } else if (word == "MODE") {
        if (channel::reply_shape(command) == channel::ReplyShape::video_mode) replies = {std::to_string(video_mode_)};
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
    } else if (def != nullptr) {
        forget_values_of_fresh_window(*def);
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

// A window opened again starts blank: the program draws only what changed
// since it opened it (a list's scroll marker, say), so what an earlier
// opening left there would stay on screen as stale marks. Fields that a
// screen under the window also shows keep their values.
void Manager::forget_values_of_fresh_window(const ScreenDef& def) {
    for (const FieldDef& f : def.fields) {
        bool shown_below = false;
        for (const Layer& layer : state_.layers)
            for (const Placed& p : layer.screens) shown_below = shown_below || p.def->field(f.name) != nullptr;
        if (shown_below) continue;
        for (int i = 1; i <= f.count; ++i) state_.values.erase({f.name, i});
    }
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
    // A screen the window already holds (brought back by RESTORE, say) is
    // shown again where it is: a second copy would double its fields and buttons.
    auto already = std::find_if(top.screens.begin(), top.screens.end(), [&](const Placed& p) { return p.def == def; });
    if (already != top.screens.end()) {
        if (row && col) {
            already->row = std::clamp(*row - 1, 0, screen_rows - def->rows);
            already->col = std::clamp(*col - 1, 0, screen_cols - def->cols);
        }
        return;
    }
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

}  // namespace scrmgr
