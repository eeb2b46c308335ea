// Screen libraries (.LBR) and menu files (.MNU) in our readable text format
// (described in screens/README.md), parsed into screen definitions.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "scrmgr/glyph.hpp"

namespace scrmgr {

inline constexpr int screen_rows = 25;
inline constexpr int screen_cols = 80;
inline constexpr int help_row = 23;  // the keys of the screen; the error and message lines are below it

struct FieldDef {
    std::string name;
    int row = 1, col = 1, width = 1;  // of instance 1, relative to the screen
    int count = 1;                    // instances 1..count
    int step = 1;                     // rows between instances (columns when across)
    bool across = false;              // instances side by side on one row
    int per_row = 0;                  // a grid: this many instances per row ...
    int col_step = 1;                 // ... this many columns apart
    bool tick = false;                // a check box: space toggles "X"
    bool list = false;                // rows of a scrolling list (SUP, SDOWN, FST, LST)
    bool input = false;               // takes input before any SELECT names the fields
    bool output = false;              // shown only: never takes input, not even after SELECT,+,*
    int decimals = -1;                // a number field: values shown right-aligned, rounded
    // Filled by the manager itself when its window opens: "folder" (where
    // the program looks for its files), "drives" (the drive letters set,
    // one instance a line), "drive_note" (what became of the letter typed
    // in this window the last time).
    std::string fill;

    int row_of(int i) const {
        if (per_row > 0) return row + (i - 1) / per_row * step;
        return across ? row : row + (i - 1) * step;
    }
    int col_of(int i) const {
        if (per_row > 0) return col + (i - 1) % per_row * col_step;
        return across ? col + (i - 1) * step : col;
    }
};

// A region the user can choose: a menu item (numbered in order) or a
// button that returns its own key code.
struct ChoiceDef {
    std::string code;  // empty for a menu item
    int row = 1, col = 1, width = 1;
};

struct ScreenDef {
    std::string name;
    int rows = screen_rows, cols = screen_cols;  // a window when smaller
    std::vector<std::string> lines;              // UTF-8 layout, row 1 first
    std::vector<DrawnLine> drawn_lines;          // the same, as the cells they fill
    std::vector<FieldDef> fields;
    std::vector<ChoiceDef> items;
    std::vector<ChoiceDef> buttons;
    std::string items_field;                     // menu items are this field's instances
    std::string source;                          // the file that defines it
    std::string help;                            // a window's keys, for the help line while it has the keyboard
    bool clear_of_fields = false;                // a window opened centred moves off the fields it would cover

    const FieldDef* field(const std::string& name) const;
    bool is_window() const { return rows < screen_rows || cols < screen_cols; }
    // A full screen whose help row holds its keys ("─ [Enter] ...").
    bool has_help_row() const;
};

struct MenuEntry {
    std::string code;  // up to 4 characters
    std::string label;
};

struct MenuDef {
    std::string name;
    std::string title;
    std::vector<MenuEntry> entries;
    std::string source;  // the file that defines it
};

class ScreenLibrary {
public:
    // Parses a library or menu text; throws std::runtime_error naming
    // `source` and the line for a malformed definition, and for a screen or
    // menu that another source, or this one twice, defines: every name has
    // one definition. The same source added again replaces its definitions.
    void add_text(const std::string& text, const std::string& source);
    // Reads a file; false when it does not exist.
    bool add_file(const std::string& path);

    const ScreenDef* screen(const std::string& name) const;
    const MenuDef* menu(const std::string& name) const;
    std::size_t screen_count() const { return screens_.size(); }

private:
    std::map<std::string, ScreenDef> screens_;
    std::map<std::string, MenuDef> menus_;
};

// Upper-case DOS form of a name, trailing blanks dropped.
std::string dos_name(std::string_view name);

}  // namespace scrmgr
