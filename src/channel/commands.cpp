#include "channel/commands.hpp"

#include "channel/keys.hpp"

namespace channel {

namespace {

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool nothing_after_word(std::string_view command) {
    std::size_t comma = command.find(',');
    return comma == std::string_view::npos || trim_blanks(command.substr(comma + 1)).empty();
}

bool fits(const CommandRule& rule, std::string_view word, std::string_view command) {
    if (word != rule.word) return false;
    switch (rule.test) {
    case ItemTest::any: return true;
    case ItemTest::equals: return command_item(command, 1) == rule.item;
    case ItemTest::starts_with: return command_item(command, 1).starts_with(rule.item);
    case ItemTest::nothing_after: return nothing_after_word(command);
    }
    return false;
}

}  // namespace

std::string_view command_item(std::string_view command, int n) {
    for (int i = 0; i < n; ++i) {
        std::size_t comma = command.find(',');
        if (comma == std::string_view::npos) return {};
        command.remove_prefix(comma + 1);
    }
    return trim_blanks(command.substr(0, command.find(',')));
}

std::string_view command_word(std::string_view command) { return command_item(command, 0); }

const CommandRule* command_rule(std::string_view command) {
    std::string_view word = command_word(command);
    // "EXIT=RET=V,..." is the EXIT command it was meant to be.
    if (word.starts_with("EXIT=")) word = "EXIT";
    if (word.empty()) return nullptr;
    // Every command sent and carried out passes here: the rules are tried
    // only from the first one of the word's initial, in the table's order.
    static constexpr std::array<unsigned char, 26> first_of_initial = [] {
        std::array<unsigned char, 26> first{};
        first.fill(static_cast<unsigned char>(command_rules.size()));
        for (std::size_t i = command_rules.size(); i-- > 0;)
            first[static_cast<std::size_t>(command_rules[i].word[0] - 'A')] = static_cast<unsigned char>(i);
        return first;
    }();
    if (word[0] < 'A' || word[0] > 'Z') return nullptr;
    for (std::size_t i = first_of_initial[static_cast<std::size_t>(word[0] - 'A')]; i < command_rules.size(); ++i)
        if (command_rules[i].word[0] == word[0] && fits(command_rules[i], word, command)) return &command_rules[i];
    return nullptr;
}

Command command_of(std::string_view command) {
    const CommandRule* rule = command_rule(command);
    return rule ? rule->command : Command::unknown;
}

ReplyShape reply_shape(std::string_view command) {
    const CommandRule* rule = command_rule(command);
    return rule ? rule->reply : ReplyShape::none;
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
    std::string_view key = first.substr(0, 3);
    switch (shape) {
    case ReplyShape::key_then_value:
    case ReplyShape::key_then_item:
        return key != Key::escape;
    case ReplyShape::key_then_menu_code:
        return key == Key::menu_entry;
    case ReplyShape::name_and_index:
    case ReplyShape::row_and_column:
        return true;
    default:
        return false;
    }
}

}  // namespace channel
