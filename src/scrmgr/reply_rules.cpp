/*
 * Derives from a command's text how many reply lines belong to it and what they hold. reply_shape
 * classifies the command by its first item and sometimes its second; the caller then passes that
 * shape, with the first reply, to second_reply_follows to learn whether to expect another line.
 * The string views returned here point into the caller's text, which must outlive them.
 */
#include "scrmgr/reply_rules.hpp"

namespace scrmgr {

namespace {

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Only the first three characters count, so text after the key does not disturb the comparison; a
// shorter reply is taken whole.
std::string_view key_of(std::string_view reply) { return reply.substr(0, 3); }

}  // namespace

// Skips n commas, then takes the text up to the next one: "SCREEN, RECOVER,X" with n = 1 gives
// "RECOVER". Too few commas give an empty view, the same as an empty item.
std::string_view command_item(std::string_view command, int n) {
    for (int i = 0; i < n; ++i) {
        std::size_t comma = command.find(',');
        if (comma == std::string_view::npos) return {};
        command.remove_prefix(comma + 1);
    }
    return trim_blanks(command.substr(0, command.find(',')));
}

std::string_view command_word(std::string_view command) { return command_item(command, 0); }

ReplyShape reply_shape(std::string_view command) {
    std::string_view word = command_word(command);
    if (word == "INPUT") return ReplyShape::key_then_value;
    if (word == "SCREEN") return command_item(command, 1) == "RECOVER" ? ReplyShape::one_char : ReplyShape::key;
    if (word == "RECOVER") return ReplyShape::value;
    if (word == "CURRENT") return ReplyShape::name_and_index;
    if (word == "COORD") return ReplyShape::row_and_column;
    if (word == "ZMENU" || word == "MENU") return ReplyShape::key_then_item;
    if (word == "YMENU") return ReplyShape::one_number;
    if (word == "HSMENU")
        return command_item(command, 1).starts_with("INPUT") ? ReplyShape::key_then_menu_code : ReplyShape::none;
    if (word == "MODE") {
        std::size_t comma = command.find(',');
        // "MODE" and "MODE, " both count as having no argument, while "MODE,3" has one and gets no
        // reply.
        bool no_argument = comma == std::string_view::npos || trim_blanks(command.substr(comma + 1)).empty();
        return no_argument ? ReplyShape::video_mode : ReplyShape::none;
    }
    return ReplyShape::none;
}

bool has_two_replies(ReplyShape shape) {
    switch (shape) {
    case ReplyShape::key_then_value:
    case ReplyShape::name_and_index:
    case ReplyShape::row_and_column:
    case ReplyShape::key_then_item:
    case ReplyShape::key_then_menu_code:
        return true;
    default:
        return false;
    }
}

bool second_reply_follows(ReplyShape shape, std::string_view first) {
    switch (shape) {
    case ReplyShape::key_then_value:
    case ReplyShape::key_then_item:
        return key_of(first) != "ESC";
    case ReplyShape::key_then_menu_code:
        // The test is the reverse of the one above: here a second reply needs one particular key,
        // there one key rules it out.
        return key_of(first) == "*M*";
    case ReplyShape::name_and_index:
    case ReplyShape::row_and_column:
        return true;
    default:
        return false;
    }
}

}  // namespace scrmgr
