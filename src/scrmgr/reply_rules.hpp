// How many reply lines the screen manager sends after each command: the
// protocol's reply table, shared by the scripted and the interactive manager.
#pragma once

#include <string_view>

namespace scrmgr {

enum class ReplyShape {
    none,
    key_then_value,      // INPUT: key; unless "ESC", the field value
    key,                 // SCREEN,...: key
    value,               // RECOVER: the field value
    one_char,            // SCREEN,RECOVER,...: one character
    name_and_index,      // CURRENT: field name, then index
    row_and_column,      // COORD,CUR,i
    key_then_item,       // ZMENU / MENU: key; unless "ESC", the item number
    one_number,          // YMENU
    key_then_menu_code,  // HSMENU,INPUT: key; after "*M*", the entry's code
    video_mode,          // MODE without argument
};

ReplyShape reply_shape(std::string_view command);

// Whether a second reply follows the first one (`first` is the reply line).
bool second_reply_follows(ReplyShape shape, std::string_view first);
// Whether the shape has a second reply at all (regardless of the first).
bool has_two_replies(ReplyShape shape);

// The command word (before the first comma), and the item after it.
std::string_view command_word(std::string_view command);
std::string_view command_item(std::string_view command, int n);  // n = 0 is the word

}  // namespace scrmgr
