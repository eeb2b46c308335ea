// The commands of the protocol and the replies the screen manager sends
// after each: one table, read by the screen manager to answer and to pick
// the handler, and by the programs' channel to read the answer.
#pragma once

#include <array>
#include <string_view>

namespace channel {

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

enum class Command {
    use, open, merge, close, display, message, error, exit, select, verify, first, scroll_up, scroll_down,
    input, screen_recover, screen, recover, current, coord, zmenu, menu, ymenu, hsmenu_input, hsmenu,
    save, restore, mode_query, mode, library, memo, mouse, option_vertical, option, vertical, imenu, color,
    unknown,
};

// How a rule looks at the item after the command word.
enum class ItemTest {
    any,           // whatever follows
    equals,        // the first item is `item`
    starts_with,   // the first item starts with `item` ("INPUT/RC")
    nothing_after, // nothing but blanks follows the word
};

struct CommandRule {
    Command command;
    std::string_view word;
    ItemTest test;
    std::string_view item;
    ReplyShape reply;
};

// The first rule that fits a command decides; a word with a narrower rule
// lists it before its general one.
inline constexpr std::array<CommandRule, 36> command_rules{{
    {Command::use, "USE", ItemTest::any, {}, ReplyShape::none},
    {Command::open, "OPEN", ItemTest::any, {}, ReplyShape::none},
    {Command::merge, "MERGE", ItemTest::any, {}, ReplyShape::none},
    {Command::close, "CLOSE", ItemTest::any, {}, ReplyShape::none},
    {Command::display, "DISPLAY", ItemTest::any, {}, ReplyShape::none},
    {Command::message, "MESSAGE", ItemTest::any, {}, ReplyShape::none},
    {Command::error, "ERROR", ItemTest::any, {}, ReplyShape::none},
    {Command::exit, "EXIT", ItemTest::any, {}, ReplyShape::none},
    {Command::select, "SELECT", ItemTest::any, {}, ReplyShape::none},
    {Command::verify, "VERIFY", ItemTest::any, {}, ReplyShape::none},
    {Command::first, "FIRST", ItemTest::any, {}, ReplyShape::none},
    {Command::scroll_up, "SUP", ItemTest::any, {}, ReplyShape::none},
    {Command::scroll_down, "SDOWN", ItemTest::any, {}, ReplyShape::none},
    {Command::input, "INPUT", ItemTest::any, {}, ReplyShape::key_then_value},
    {Command::screen_recover, "SCREEN", ItemTest::equals, "RECOVER", ReplyShape::one_char},
    {Command::screen, "SCREEN", ItemTest::any, {}, ReplyShape::key},
    {Command::recover, "RECOVER", ItemTest::any, {}, ReplyShape::value},
    {Command::current, "CURRENT", ItemTest::any, {}, ReplyShape::name_and_index},
    {Command::coord, "COORD", ItemTest::any, {}, ReplyShape::row_and_column},
    {Command::zmenu, "ZMENU", ItemTest::any, {}, ReplyShape::key_then_item},
    {Command::menu, "MENU", ItemTest::any, {}, ReplyShape::key_then_item},
    {Command::ymenu, "YMENU", ItemTest::any, {}, ReplyShape::one_number},
    {Command::hsmenu_input, "HSMENU", ItemTest::starts_with, "INPUT", ReplyShape::key_then_menu_code},
    {Command::hsmenu, "HSMENU", ItemTest::any, {}, ReplyShape::none},
    {Command::save, "SAVE", ItemTest::any, {}, ReplyShape::none},
    {Command::restore, "RESTORE", ItemTest::any, {}, ReplyShape::none},
    {Command::mode_query, "MODE", ItemTest::nothing_after, {}, ReplyShape::video_mode},
    {Command::mode, "MODE", ItemTest::any, {}, ReplyShape::none},
    {Command::library, "LIBRARY", ItemTest::any, {}, ReplyShape::none},
    {Command::memo, "MEMO", ItemTest::any, {}, ReplyShape::none},
    {Command::mouse, "MOUSE", ItemTest::any, {}, ReplyShape::none},
    {Command::option_vertical, "OPTION", ItemTest::equals, "VERTICAL", ReplyShape::none},
    {Command::option, "OPTION", ItemTest::any, {}, ReplyShape::none},
    {Command::vertical, "VERTICAL", ItemTest::any, {}, ReplyShape::none},
    {Command::imenu, "IMENU", ItemTest::any, {}, ReplyShape::none},
    {Command::color, "COLOR", ItemTest::any, {}, ReplyShape::none},
}};

// The rule a command follows; nullptr for a command the table lacks.
const CommandRule* command_rule(std::string_view command);
Command command_of(std::string_view command);  // Command::unknown when the table lacks it
ReplyShape reply_shape(std::string_view command);

// Whether a second reply follows the first one (`first` is the reply line).
bool second_reply_follows(ReplyShape shape, std::string_view first);
// Whether the shape has a second reply at all (regardless of the first).
bool has_two_replies(ReplyShape shape);

// The command word (before the first comma), and the item after it, blanks trimmed.
std::string_view command_word(std::string_view command);
std::string_view command_item(std::string_view command, int n);  // n = 0 is the word

}  // namespace channel
