// The screen manager's state and its command interpreter: screens and
// windows, field values, menus, input, the SAVE/RESTORE stack. It knows
// nothing of the terminal (keys come from a KeySource, drawing goes to a
// Canvas) and nothing of the program it serves.
#pragma once

#include "channel/commands.hpp"
#include "channel/keys.hpp"
#include "scrmgr/canvas.hpp"
#include "scrmgr/screen_library.hpp"

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scrmgr {

// A key as the manager sees it: a key of the protocol, a typed character,
// or an event of a face of its own (editing keys, mouse buttons, Ctrl-C, a
// resize).
struct Key {
    enum class Kind : unsigned char { none, code, typed, backspace, erase, click, right_click, interrupt, resize };
    Kind kind = Kind::none;
    channel::Key code = channel::Key::escape;  // the key, when kind is Kind::code
    char ch = 0;
    int row = 0, col = 0;  // screen position of a click

    static Key named(channel::Key k) { return Key{Kind::code, k, 0, 0, 0}; }
    static Key typed(char c) { return Key{Kind::typed, channel::Key::escape, c, 0, 0}; }
    static Key of(Kind kind) { return Key{kind, channel::Key::escape, 0, 0, 0}; }
    // By name: a key code ("ESC", "FK0") or "BSP", "DEL", "CLICK", "RCLICK",
    // "INT", "RESIZE"; any other name is no key.
    static Key named(std::string_view name);

    bool is(channel::Key k) const { return kind == Kind::code && code == k; }
    // The name `named` takes; empty for a typed character or no key.
    std::string name() const;
};

class Manager;

class KeySource {
public:
    virtual ~KeySource() = default;
    // Waits for the user's next key; `screen` is drawn before waiting.
    virtual Key next_key(const Manager& screen) = 0;
};

class Manager {
public:
    explicit Manager(ScreenLibrary& library, std::string screens_folder = {});

    // Carries out one command; returns the reply lines the protocol's reply
    // table gives it (none for most commands). Never throws on a bad command:
    // it shows a status message instead.
    std::vector<std::string> execute(std::string_view command, KeySource& keys);

    Canvas render() const;
    // Where the terminal cursor belongs while the user types, if anywhere.
    std::optional<std::pair<int, int>> caret() const { return caret_; }
    bool mouse_enabled() const { return mouse_; }
    const std::string& message() const { return state_.message; }

    static constexpr std::size_t max_saved = 16;

    // What the drive question explains: the folder the program looks in
    // and the folders the drive letters stand for.
    void set_drive_context(std::string folder, std::map<char, std::string> drives) {
        folder_searched_ = std::move(folder);
        drives_ = std::move(drives);
    }

private:
    struct Placed {
        const ScreenDef* def = nullptr;
        int row = 0, col = 0;  // offset of the screen's row 1 / column 1, 0-based
    };
    struct Layer {
        std::vector<Placed> screens;
        std::string name;
        // The message line of the screen below when this window opened: it
        // comes back when the window closes.
        std::string message_below;
    };
    struct Spot {
        std::string field;  // empty: a button
        int index = 1;
        int button = -1;    // index into the placed screen's buttons
        std::size_t screen = 0;
    };
    // Field name and instance, in the order of std::pair; a name can be
    // looked up without a copy of it (every field, every redraw).
    struct FieldKeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            const int c = std::string_view(a.first).compare(std::string_view(b.first));
            return c != 0 ? c < 0 : a.second < b.second;
        }
    };
    struct State {
        std::vector<Layer> layers;
        std::map<std::pair<std::string, int>, std::string, FieldKeyLess> values;
        std::string message, error;
        Spot cursor;
        int menu_item = 0;  // highlighted item while a menu is shown
        bool showing_hsmenu = false;
    };

    using Replies = std::vector<std::string>;
    using Handler = Replies (*)(Manager&, std::string_view command, KeySource& keys);
    // The handler of each command of the protocol's command table.
    static Handler handler_for(channel::Command command);
    class ScreenInput;

    // Commands.
    void use_screen(std::string_view command, bool as_window);
    void merge_screen(std::string_view command);
    void close_window();
    void forget_values_of_fresh_window(const ScreenDef& def);
    void display(std::string_view command);
    void select(std::string_view command);
    void verify(std::string_view command);
    void first(std::string_view command);
    void scroll(std::string_view command, int direction);
    void set_exit_map(std::string_view command);
    void library(std::string_view command);
    std::vector<std::string> screen_input(std::string_view command, KeySource& keys);
    std::vector<std::string> field_input(std::string_view command, KeySource& keys);
    std::vector<std::string> menu(std::string_view command, KeySource& keys);
    std::vector<std::string> hsmenu(std::string_view command, KeySource& keys);
    std::vector<std::string> recover(std::string_view command);
    std::vector<std::string> recover_first_char(std::string_view command);
    std::vector<std::string> coordinates(std::string_view command);

    // Helpers.
    const ScreenDef* find_screen(const std::string& name);
    std::optional<std::pair<const FieldDef*, const Placed*>> find_field(const std::string& name) const;
    std::vector<Spot> input_spots() const;
    struct Region {
        int row, col, width;  // on the screen, 1-based
    };
    Region region_of(const Spot& spot) const;  // a spot of the top window
    std::string value(const std::string& field, int index) const;
    std::string letter_for(const Key& key) const;
    Key with_right_click_as_escape(Key key) const;
    void status(const std::string& text) { state_.message = text; }
    std::vector<ChoiceDef> menu_items() const;
    int item_marked_by(const std::vector<ChoiceDef>& items, char typed) const;
    void draw_layer(Canvas& canvas, const Layer& layer, bool top) const;
    void draw_help_line(Canvas& canvas) const;
    int row_clear_of_fields(const ScreenDef& def, int centred_row) const;

    ScreenLibrary& library_;
    std::string folder_;
    std::string current_library_;
    std::string memo_library_;
    State state_;
    std::deque<State> saved_;
    std::map<std::string, std::string> exit_map_;
    std::set<std::string> selected_;
    bool select_all_ = false;
    bool selection_set_ = false;
    std::set<std::string> verified_;
    std::optional<Spot> pending_move_;
    std::optional<std::pair<int, int>> caret_;
    std::string edit_buffer_;
    bool editing_ = false;
    bool touched_ = false;  // the user changed the field being edited
    const MenuDef* hs_menu_ = nullptr;
    std::string hs_first_;
    int video_mode_ = 3;
    bool mouse_ = false;
    bool right_escape_ = false;
    bool vertical_ = false;  // next/previous field go down the columns
    // A message sent since the user last pressed a key belongs to the
    // screen that comes next; an older one to the screen it was sent on.
    bool message_fresh_ = false;
    std::map<std::string, std::string> last_button_;  // screen name -> code of the button chosen last
    std::string folder_searched_;
    std::map<char, std::string> drives_;
    void fill_from_context(const ScreenDef& def, const std::string& earlier_answer);
};

}  // namespace scrmgr
