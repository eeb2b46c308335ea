/*
 * Interprets the screen commands a program sends and answers with reply lines. Each command enters
 * through execute, which looks up its rule, runs the matching handler from one table and fits the
 * replies to the shape the rule promises. The handlers work on one shared State: a stack of
 * layers, with the full screen at the bottom and windows above it, and a map of field values that
 * outlives the windows showing them. The layer stack is never empty, so the code takes its back
 * without checking. Selection and cursor settings belong to the screen shown last, so a program
 * sends them after it opens that screen.
 */
#include "scrmgr/manager.hpp"

#include "channel/channel.hpp"
#include "channel/commands.hpp"
#include "scrmgr/manager_text.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace scrmgr {

namespace {

// Later commas belong to the text: "X,a,b" gives "a,b". Without a comma the result is empty, which
// blanks the message or error line it is stored in.
std::string after_first_comma(std::string_view command) {
    std::size_t comma = command.find(',');
    return std::string(comma == std::string_view::npos ? std::string_view() : command.substr(comma + 1));
}

// The first reply when a handler gave none: Esc where a key leads two
// replies, a blank for one character, otherwise 0.
std::string first_reply_by_default(channel::ReplyShape shape) {
    using S = channel::ReplyShape;
    switch (shape) {
    case S::key_then_value:
    case S::key_then_item:
    case S::key_then_menu_code: return code_text(channel::Key::escape);
    case S::one_char: return " ";
    default: return "0";
    }
}

// The replies always match the reply table, whatever went wrong inside.
std::vector<std::string> conform(channel::ReplyShape shape, std::vector<std::string> replies) {
    if (shape == channel::ReplyShape::none) return {};
    // The default has to go in before the next step, which reads replies[0] to decide whether a
    // second reply follows.
    if (replies.empty()) replies.push_back(first_reply_by_default(shape));
    std::size_t wanted = channel::second_reply_follows(shape, replies[0]) ? 2 : 1;
    // Cuts surplus replies as well as padding missing ones with "0", so a handler may return too
    // many or too few.
    replies.resize(wanted, "0");
    return replies;
}

// The names of the faces' own events, beside the key codes of the protocol.
constexpr std::pair<Key::Kind, std::string_view> event_names[] = {
    {Key::Kind::backspace, "BSP"},   {Key::Kind::erase, "DEL"},      {Key::Kind::click, "CLICK"},
    {Key::Kind::right_click, "RCLICK"}, {Key::Kind::interrupt, "INT"}, {Key::Kind::resize, "RESIZE"},
};

}  // namespace

// Protocol key codes are tried first, so an event name could never hide one of them. An unknown
// name gives Kind::none, not an error.
Key Key::named(std::string_view name) {
    if (std::optional<channel::Key> k = channel::key_named(name)) return named(*k);
    for (const auto& [kind, event] : event_names)
        if (name == event) return of(kind);
    return of(Kind::none);
}

// The inverse of named for key codes and events. The result is also what letter_for looks up in
// the exit map.
std::string Key::name() const {
    if (kind == Kind::code) return std::string(channel::key_code(code));
    for (const auto& [k, event] : event_names)
        if (kind == k) return std::string(event);
    return {};
}

// Starts with one nameless layer that holds no screens, so commands that arrive before the first
// USE still find a top layer to work on.
Manager::Manager(ScreenLibrary& library, std::string screens_folder)
    : library_(library), folder_(std::move(screens_folder)) {
    state_.layers.push_back(Layer{});
}

// Searches the table for the command's handler. Handlers that only change state return empty
// Replies through the comma operator, and conform then supplies a default reply where the rule
// wants one. The entry for unknown must stay last, because the fallback after the loop takes the
// last entry for a command the table lacks.
Manager::Handler Manager::handler_for(channel::Command command) {
    using C = channel::Command;
    using K = KeySource;
    using V = std::string_view;
    static constexpr std::pair<C, Handler> handlers[] = {
        {C::use, [](Manager& m, V c, K&) { return m.use_screen(c, false), Replies{}; }},
        {C::open, [](Manager& m, V c, K&) { return m.use_screen(c, true), Replies{}; }},
        {C::merge, [](Manager& m, V c, K&) { return m.merge_screen(c), Replies{}; }},
        {C::close, [](Manager& m, V, K&) { return m.close_window(), Replies{}; }},
        {C::display, [](Manager& m, V c, K&) { return m.display(c), Replies{}; }},
        {C::message, [](Manager& m, V c, K&) {
             m.state_.message = after_first_comma(c);
             m.message_fresh_ = true;
             return Replies{};
         }},
        {C::error, [](Manager& m, V c, K&) { return m.state_.error = after_first_comma(c), Replies{}; }},
        {C::exit, [](Manager& m, V c, K&) { return m.set_exit_map(c), Replies{}; }},
        {C::select, [](Manager& m, V c, K&) { return m.select(c), Replies{}; }},
        {C::verify, [](Manager& m, V c, K&) { return m.verify(c), Replies{}; }},
        {C::first, [](Manager& m, V c, K&) { return m.first(c), Replies{}; }},
        {C::scroll_up, [](Manager& m, V c, K&) { return m.scroll(c, +1), Replies{}; }},
        {C::scroll_down, [](Manager& m, V c, K&) { return m.scroll(c, -1), Replies{}; }},
        {C::input, [](Manager& m, V c, K& k) { return m.field_input(c, k); }},
        {C::screen_recover, [](Manager& m, V c, K&) { return m.recover_first_char(c); }},
        {C::screen, [](Manager& m, V c, K& k) { return m.screen_input(c, k); }},
        {C::recover, [](Manager& m, V c, K&) { return m.recover(c); }},
        {C::current, [](Manager& m, V, K&) {
             return Replies{padded(m.state_.cursor.field, 10), std::to_string(m.state_.cursor.index)};
         }},
        {C::coord, [](Manager& m, V c, K&) { return m.coordinates(c); }},
        {C::zmenu, [](Manager& m, V c, K& k) { return m.menu(c, k); }},
        {C::menu, [](Manager& m, V c, K& k) { return m.menu(c, k); }},
        // Only equality with the chosen entry matters to the programs; 0 never equals one.
        {C::ymenu, [](Manager&, V, K&) { return Replies{"0"}; }},
        {C::hsmenu_input, [](Manager& m, V c, K& k) { return m.hsmenu(c, k); }},
        {C::hsmenu, [](Manager& m, V c, K& k) { return m.hsmenu(c, k); }},
        {C::save, [](Manager& m, V, K&) {
             // Copies the whole State: layers, values, both message lines, cursor and menu
             // position. The exit map, field selection, verified fields and mouse settings lie
             // outside State, so RESTORE does not bring them back.
             m.saved_.push_back(m.state_);
             // With max_saved at 16, a seventeenth save drops the oldest copy, so repeated saves
             // cannot grow without limit.
             if (m.saved_.size() > max_saved) m.saved_.pop_front();
             return Replies{};
         }},
        // The saved screen stays saved: a menu saves once and restores after
        // every choice. Nothing saved: the screen is simply drawn again.
        {C::restore, [](Manager& m, V, K&) {
             if (!m.saved_.empty()) m.state_ = m.saved_.back();
             return Replies{};
         }},
        {C::mode_query, [](Manager& m, V, K&) { return Replies{std::to_string(m.video_mode_)}; }},
        {C::mode, [](Manager& m, V c, K&) { return m.video_mode_ = item_number(c, 1, m.video_mode_), Replies{}; }},
        {C::library, [](Manager& m, V c, K&) { return m.library(c), Replies{}; }},
        {C::memo, [](Manager& m, V c, K&) { return m.memo_library_ = command_item(c, 1), Replies{}; }},
        {C::mouse, [](Manager& m, V c, K&) {
             // RIGHT sets only whether a right click counts as Esc and leaves the mouse itself on
             // or off as it was. Any other word changes nothing.
             std::string_view what = command_item(c, 1);
             if (what == "YES") m.mouse_ = true;
             else if (what == "NO") m.mouse_ = false;
             else if (what == "RIGHT") m.right_escape_ = command_item(c, 2) == channel::Key::escape;
             return Replies{};
         }},
        {C::option_vertical, [](Manager& m, V c, K&) { return m.vertical_ = command_item(c, 2) == "YES", Replies{}; }},
        {C::vertical, [](Manager& m, V c, K&) { return m.vertical_ = command_item(c, 1) == "YES", Replies{}; }},
        // Menu arming, colours and layout options change nothing on our screens.
        {C::option, [](Manager&, V, K&) { return Replies{}; }},
        {C::imenu, [](Manager&, V, K&) { return Replies{}; }},
        {C::color, [](Manager&, V, K&) { return Replies{}; }},
        {C::unknown, [](Manager& m, V c, K&) {
             m.status("Unknown screen command: " + std::string(c.substr(0, 40)));
             return Replies{};
         }},
    };
    for (const auto& [kind, handle] : handlers)
        if (kind == command) return handle;
    return handlers[std::size(handlers) - 1].second;
}

// A command without a rule runs the unknown handler with reply shape none, so the program gets no
// reply line and the user sees a status message.
std::vector<std::string> Manager::execute(std::string_view command, KeySource& keys) {
    const channel::CommandRule* rule = channel::command_rule(command);
    const channel::Command kind = rule != nullptr ? rule->command : channel::Command::unknown;
    const channel::ReplyShape shape = rule != nullptr ? rule->reply : channel::ReplyShape::none;
    std::vector<std::string> replies = conform(shape, handler_for(kind)(*this, command, keys));
    using C = channel::Command;
    // These commands hand over to the user, so a message sent earlier is now old. Commands outside
    // this list leave the flag alone: after MESSAGE, DISPLAY and USE in that order, the new screen
    // still shows the message.
    if (kind == C::input || kind == C::screen || kind == C::menu || kind == C::zmenu || kind == C::hsmenu_input)
        message_fresh_ = false;
    return replies;
}

// Asks the loaded libraries first and reads the folder only when the name is not there. A file
// found that way is added to the library, so the next request for its screen needs no disk access.
// Returns null when the screen cannot be had, and callers must handle that.
const ScreenDef* Manager::find_screen(const std::string& name) {
    if (const ScreenDef* s = library_.screen(name)) return s;
    // A screen file of its own beside the libraries.
    if (!folder_.empty()) {
        // Both names go through dos_name, so the requested screen and the file on disk are
        // compared in the same form.
        std::string wanted = dos_name(name);
        std::error_code ec;
        // With the error code passed in, a folder that cannot be opened gives an empty range
        // instead of an exception.
        for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
            if (dos_name(entry.path().filename().string()) == wanted) {
                try {
                    library_.add_file(entry.path().string());
                } catch (const std::exception& e) {
                    status(e.what());
                    return nullptr;
                }
                // The file's name matched, but the screen is still looked up by name, so a file
                // that does not hold it yields null.
                return library_.screen(name);
            }
        }
    }
    return nullptr;
}

// MEMO as the first item names the memo library and loads nothing. Any other name is looked for in
// the screens folder, and the first matching file is added to the library. A load error goes to
// the message line, and the search ends there too.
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

// Shows a screen either in place of everything (a full screen) or as a new layer on top (a
// pop-up). Positions in the command count from 1 and Placed counts from 0. A position counts only
// when both row and column are given; otherwise a window is centred and a full screen starts at
// the corner.
void Manager::use_screen(std::string_view command, bool as_window) {
    std::string name = dos_name(command_item(command, 1));
    std::optional<int> row = channel::parse_int(command_item(command, 2));
    std::optional<int> col = channel::parse_int(command_item(command, 3));
    const ScreenDef* def = find_screen(name);
    Placed placed{def, 0, 0};
    if (def != nullptr) {
        if (row && col) {
            // Keeps the whole screen visible: on 25 rows, a window of 10 rows asked for at row 20
            // would start at offset 19 and is moved up to 15.
            placed.row = std::clamp(*row - 1, 0, screen_rows - def->rows);
            placed.col = std::clamp(*col - 1, 0, screen_cols - def->cols);
        } else if (def->is_window()) {
            placed.row = (screen_rows - def->rows) / 2;
            placed.col = (screen_cols - def->cols) / 2;
        }
    }
    // OPEN makes a pop-up in every case. USE does so only for a window with an explicit position,
    // so USE of a window without one clears the layers below it.
    bool popup = as_window || (row && col && def != nullptr && def->is_window());
    if (!popup) {
        state_.layers.clear();
        state_.values.clear();
        state_.error.clear();
        verified_.clear();
        // A screen starts with an empty message line, unless the program
        // has just said something for it.
        if (!message_fresh_) state_.message.clear();
    } else {
        // A window shown again replaces itself and whatever was opened over
        // it, so what was under it comes back as it was.
        for (std::size_t i = 1; i < state_.layers.size(); ++i)
            if (state_.layers[i].name == name) {
                // Puts back the message from before the earlier opening, so that the new layer
                // saves the message of the screen underneath and not one the old window left.
                state_.message = state_.layers[i].message_below;
                state_.layers.resize(i);
                break;
            }
        if (def != nullptr) {
            // The answer typed last time is still among the values, because closing a window does
            // not erase them. It must be read before the next call wipes them.
            std::string earlier_answer;
            for (const FieldDef& f : def->fields)
                if (f.input && earlier_answer.empty()) earlier_answer = value(f.name, 1);
            forget_values_of_fresh_window(*def);
            fill_from_context(*def, earlier_answer);
        }
        // Only a window the manager placed itself is moved; a position the program gave is kept.
        if (def != nullptr && def->clear_of_fields && !(row && col))
            placed.row = row_clear_of_fields(*def, placed.row);
    }
    // Taken before the message is cleared, so close_window can bring back the line the user saw
    // before the window opened.
    std::string message_below = state_.message;
    if (popup && !message_fresh_) state_.message.clear();
    state_.layers.push_back(Layer{{}, name, popup ? message_below : std::string()});
    if (def != nullptr) state_.layers.back().screens.push_back(placed);
    // Pop-ups opened again and again must not pile up without end.
    if (state_.layers.size() > 8) state_.layers.erase(state_.layers.begin() + 1);
    // These settings refer to the screen that was on top before. Kept, they would highlight or
    // select fields by chance on the new one.
    state_.menu_item = 0;
    state_.cursor = Spot{};
    selection_set_ = false;
    select_all_ = false;
    selected_.clear();
    pending_move_.reset();
    // Comes last, because the steps above may clear the message line and because message_below
    // must not record this note.
    if (def == nullptr) status("Screen " + name + " is not in the screen library");
}

// A window opened again starts blank: the program draws only what changed
// since it opened it (a list's scroll marker, say), so what an earlier
// opening left there would stay on screen as stale marks. Fields that a
// screen under the window also shows keep their values.
void Manager::forget_values_of_fresh_window(const ScreenDef& def) {
    // Runs before the new layer is pushed, so the window's own fields do not count as shown below.
    for (const FieldDef& f : def.fields) {
        bool shown_below = false;
        for (const Layer& layer : state_.layers)
            for (const Placed& p : layer.screens) shown_below = shown_below || p.def->field(f.name) != nullptr;
        if (shown_below) continue;
        for (int i = 1; i <= f.count; ++i) state_.values.erase({f.name, i});
    }
}

// The fields a window asks the manager to fill: the drive question says
// where the program looked, which drive letters are set, and why the letter
// typed last time did not help.
void Manager::fill_from_context(const ScreenDef& def, const std::string& earlier_answer) {
    // Also runs before the window is pushed, and after its old values were wiped, so lines this
    // code does not write stay blank unless a screen below shows the same field.
    for (const FieldDef& f : def.fields) {
        if (f.fill == "folder") {
            state_.values[{f.name, 1}] = folder_searched_.empty() ? std::string("the current folder") : folder_searched_;
        } else if (f.fill == "drives") {
            std::vector<std::string> lines;
            if (drives_.empty()) lines.push_back("none");
            for (const auto& [letter, folder] : drives_) lines.push_back(std::string(1, letter) + ": " + folder);
            // The last line gives way to the marker: five drives in a field of three lines show
            // two drives and "... and more".
            if (static_cast<int>(lines.size()) > f.count) {
                lines.resize(static_cast<std::size_t>(f.count));
                lines.back() = "... and more";
            }
            for (int i = 1; i <= static_cast<int>(lines.size()); ++i)
                state_.values[{f.name, i}] = lines[static_cast<std::size_t>(i - 1)];
        } else if (f.fill == "drive_note") {
            // Only the first character of the answer counts. The upper-case form is used for the
            // lookup, so "d" is searched as D and gives "Drive D: is not set." when drives_ has no
            // D. The casts to unsigned char are needed because toupper and isalpha are undefined
            // for negative values.
            const char typed = earlier_answer.empty() ? ' ' : earlier_answer[0];
            const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(typed)));
            std::string note;
            if (typed == ' ') note.clear();
            else if (!std::isalpha(static_cast<unsigned char>(typed))) note = std::string("\"") + typed + "\" is not a drive letter.";
            else if (auto d = drives_.find(letter); d == drives_.end()) note = std::string("Drive ") + letter + ": is not set.";
            else note = std::string("Drive ") + letter + ": is set, but its folder does not hold the file either.";
            state_.values[{f.name, 1}] = note;
        }
    }
}

// The row nearest the centre where a window covers no field the screens
// under it show a value in (it asks about them); the centre when none is.
int Manager::row_clear_of_fields(const ScreenDef& def, int centred_row) const {
    // Tests whole rows and ignores columns, so a value beside the window also counts as covered.
    // Fields that are empty or hold only blanks do not count.
    auto covers_a_field = [&](int top) {
        for (const Layer& layer : state_.layers)
            for (const Placed& p : layer.screens)
                for (const FieldDef& f : p.def->fields)
                    for (int i = 1; i <= f.count; ++i) {
                        auto v = state_.values.find({f.name, i});
                        if (v == state_.values.end() || v->second.find_first_not_of(' ') == std::string::npos) continue;
                        const int r = p.row + f.row_of(i) - 1;  // 0-based screen row
                        if (r >= top && r < top + def.rows) return true;
                    }
        return false;
    };
    // Rows 1 to 23 only: the help and message lines stay in sight.
    const int last_top = help_row - 1 - def.rows;
    // Tries the centre, then one row down, one up, two down, two up and so on; of two equally near
    // places the lower one wins.
    for (int distance = 0; distance <= screen_rows; ++distance)
        for (int top : {centred_row + distance, centred_row - distance})
            if (top >= 1 && top <= last_top && !covers_a_field(top)) return top;
    return centred_row;
}

// Adds a screen to the top layer instead of opening a new one, so its fields and buttons work
// together with those already there. A missing screen changes nothing but the message line.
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
        // Without a position the screen shares the offset of the layer's first screen, so both use
        // the same coordinates.
        placed.row = top.screens.front().row;
        placed.col = top.screens.front().col;
        // A window merged onto a screen at the corner goes to the bottom instead. On 25 rows, a
        // window of 3 rows gets offset 21 and fills rows 22 to 24, leaving the last row for the
        // message.
        if (def->is_window() && placed.row == 0 && placed.col == 0) placed.row = screen_rows - def->rows - 1;
    }
    top.screens.push_back(placed);
}

// The bottom layer is never removed, so an extra CLOSE only resets the cursor and menu. The
// window's values stay in the map, where RECOVER can still read them.
void Manager::close_window() {
    if (state_.layers.size() > 1) {
        state_.message = state_.layers.back().message_below;
        state_.layers.pop_back();
    }
    state_.cursor = Spot{};
    state_.menu_item = 0;
    pending_move_.reset();
}

// Searches from the top window down and, within a layer, from the screen merged last, so the field
// seen uppermost wins when names repeat. The pointers lead into the layer stack and the screen
// definitions; the Placed one is invalid once layers or their screens are changed.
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
    // Stored even when the field is not on screen. The checks below only report it, and the value
    // shows once a screen with that field is drawn.
    state_.values[{name, index}] = std::string(command.substr(eq + 1));
    auto found = find_field(name);
    if (!found)
        status("Field " + name + " is not on screen " + state_.layers.back().name);
    else if (index < 1 || index > found->first->count)
        status("Field " + name + " has no line " + std::to_string(index));
}

// Uses find and not the map's operator[], which would insert an empty entry. draw_layer treats a
// missing value and an empty one differently.
std::string Manager::value(const std::string& field, int index) const {
    auto it = state_.values.find({field, index});
    return it == state_.values.end() ? std::string() : it->second;
}

void Manager::select(std::string_view command) {
    bool on = command_item(command, 1) == "+";
    std::string target(command_item(command, 2));
    // Set even when a field is taken away: from here on the selection alone decides which fields
    // are drawn as input slots, even if it is empty, and the screen's own input flags no longer
    // count.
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

// Any first item other than "+" removes the field. The set lasts through pop-ups and is emptied
// when a full screen replaces the layers.
void Manager::verify(std::string_view command) {
    std::string target(command_item(command, 2));
    if (command_item(command, 1) == "+") verified_.insert(target);
    else verified_.erase(target);
}

void Manager::first(std::string_view command) {
    std::string name(command_item(command, 1));
    int index = item_number(command, 2, 1);
    auto found = find_field(name);
    // The order matters: found is read only once it is known to hold a field. On a bad name or
    // line the cursor stays where it was.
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
    // A distance beyond the field's length simply blanks all its lines, and a negative one moves
    // nothing.
    n = std::clamp(n, 0, count);
    std::vector<std::string> rows(static_cast<std::size_t>(count));
    // Works from a copy, because writing in place would overwrite lines that are still to be moved
    // when scrolling down.
    for (int i = 1; i <= count; ++i) rows[static_cast<std::size_t>(i - 1)] = value(name, i);
    for (int i = 1; i <= count; ++i) {
        int from = i + direction * n;
        state_.values[{name, i}] = from >= 1 && from <= count ? rows[static_cast<std::size_t>(from - 1)] : std::string();
    }
}

void Manager::set_exit_map(std::string_view command) {
    // Each EXIT command gives the whole key map; keys it leaves out act as by default.
    exit_map_.clear();
    // A copy is needed since the view cannot be written to. Turning the first "=" into a comma
    // makes both spellings split alike: EXIT=FK1=H,ESC=Q maps FK1 to H and ESC to Q.
    std::string text(command);
    if (text.starts_with("EXIT=")) text[4] = ',';
    for (int i = 1;; ++i) {
        std::string_view item = command_item(text, i);
        // The first empty item ends the list, so entries after a doubled comma are not read. An
        // item without "=" is merely skipped.
        if (item.empty()) break;
        std::size_t eq = item.find('=');
        if (eq == std::string_view::npos) continue;
        exit_map_[std::string(item.substr(0, eq))] = std::string(item.substr(eq + 1));
    }
}

// An empty result means the program gave the key no letter of its own.
std::string Manager::letter_for(const Key& key) const {
    auto it = exit_map_.find(key.name());
    return it == exit_map_.end() ? std::string() : it->second;
}

// Changes the key only while MOUSE has set right clicks to Esc; other keys pass through untouched.
Key Manager::with_right_click_as_escape(Key key) const {
    return key.kind == Key::Kind::right_click && right_escape_ ? Key::named(channel::Key::escape) : key;
}

// The field name is item 2 and the line item 3, one place later than in recover. An empty or unset
// field answers with a blank, so the reply has exactly one character.
std::vector<std::string> Manager::recover_first_char(std::string_view command) {
    std::string v = value(std::string(command_item(command, 2)), item_number(command, 3, 1));
    return {v.empty() ? std::string(" ") : v.substr(0, 1)};
}

std::vector<std::string> Manager::recover(std::string_view command) {
    std::string name(command_item(command, 1));
    int index = item_number(command, 2, 1);
    // A field that is not on screen is reported but still answered from the stored values, so the
    // program gets its reply line.
    if (!find_field(name)) status("Field " + name + " is not on screen " + state_.layers.back().name);
    return {trimmed_right(value(name, index))};
}

std::vector<std::string> Manager::coordinates(std::string_view command) {
    std::string name(command_item(command, 1));
    int index = item_number(command, 2, 1);
    auto found = find_field(name);
    if (!found || index < 1 || index > found->first->count) {
        status("Field " + name + " is not on screen " + state_.layers.back().name);
        // The caller expects two numbers even on failure, so the top left corner stands in.
        return {"1", "1"};
    }
    const auto& [f, p] = *found;
    // The offset counts from 0 and the field's place within its screen from 1, so the sum counts
    // from 1: offset 4 and field row 3 give screen row 7.
    return {std::to_string(p->row + f->row_of(index)), std::to_string(p->col + f->col_of(index))};
}

}  // namespace scrmgr
