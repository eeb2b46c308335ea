// The key codes of the protocol: what the screen manager answers with after
// a command that waits for the user. Every code is three characters.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace channel {

enum class Key : unsigned char {
    escape, enter, page_up, page_down, home, end, up, down, left, right, tab, back_tab,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10,
    // Codes of the manager's own: the cursor left a field under verification
    // or a ZMENU highlight moved; the arrows pushed past the first or the
    // last filled row of a list; an entry of the menu file was chosen.
    moved, before_first_row, past_last_row, menu_entry,
};

struct KeyName {
    Key key;
    std::string_view code;  // the reply text
};

// The one table of key codes, in the order of the enumeration.
inline constexpr std::array<KeyName, 26> key_names{{
    {Key::escape, "ESC"},   {Key::enter, "RET"},    {Key::page_up, "PGU"},  {Key::page_down, "PGD"},
    {Key::home, "HOM"},     {Key::end, "END"},      {Key::up, "UPA"},       {Key::down, "DNA"},
    {Key::left, "LEA"},     {Key::right, "RIA"},    {Key::tab, "TAB"},      {Key::back_tab, "BAT"},
    {Key::f1, "FK1"},       {Key::f2, "FK2"},       {Key::f3, "FK3"},       {Key::f4, "FK4"},
    {Key::f5, "FK5"},       {Key::f6, "FK6"},       {Key::f7, "FK7"},       {Key::f8, "FK8"},
    {Key::f9, "FK9"},       {Key::f10, "FK0"},      {Key::moved, "XXX"},    {Key::before_first_row, "FST"},
    {Key::past_last_row, "LST"}, {Key::menu_entry, "*M*"},
}};

constexpr std::string_view key_code(Key key) { return key_names[static_cast<std::size_t>(key)].code; }

// The key a code names, if it names one; a button's code ("001", "BAR")
// names none.
std::optional<Key> key_named(std::string_view code);

// F1 ... F10 for n = 1 ... 10.
constexpr Key function_key(int n) { return static_cast<Key>(static_cast<int>(Key::f1) + n - 1); }
constexpr bool is_function_key(Key key) { return key >= Key::f1 && key <= Key::f10; }
// A key of the keyboard, not one of the manager's own codes.
constexpr bool is_keyboard_key(Key key) { return key < Key::moved; }

// A key code as read (`ch.read_key() == Key::escape`) compared with a key.
constexpr bool operator==(std::string_view code, Key key) { return code == key_code(key); }

}  // namespace channel
