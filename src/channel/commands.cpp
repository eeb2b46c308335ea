/*
 * Finds the first table rule that fits a command text and reads the command's number and reply
 * shape from it. A command is cut at its commas into blank-trimmed items, and item 0, the word,
 * selects the rules to try. The shape and the first reply line together then decide in
 * second_reply_follows whether another line is due. No state is kept between calls, and the items
 * returned are views into the caller's text, valid only as long as that text.
 */
#include "channel/commands.hpp"

#include "channel/keys.hpp"

#include <array>

namespace channel {

namespace {

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// "MODE" and "MODE, " count as the bare word, "MODE,3" does not. Testing item 1 for emptiness
// would not do, since it is empty for "MODE,,3" as well.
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

// An item beyond the last comma comes back empty, just like one that is there but blank. Item 1 of
// "COORD, CUR,2" is "CUR".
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
    // Every command sent and carried out passes here: only the rules of the
    // word's initial are tried, in the table's order.
    static constexpr std::size_t most_of_one_initial = 8, none = 0xff;
    // Each list holds indexes into command_rules in table order, so "SCREEN,RECOVER" still meets
    // its narrow rule before the general SCREEN one.
    static constexpr auto rules_of_initial = [] {
        std::array<std::array<unsigned char, most_of_one_initial + 1>, 26> rules{};
        for (auto& list : rules) list.fill(none);
        for (std::size_t i = 0; i < command_rules.size(); ++i) {
            auto& list = rules[static_cast<std::size_t>(command_rules[i].word[0] - 'A')];
            std::size_t k = 0;
            while (list[k] != none) ++k;
            // The last slot stays none as the end mark. A ninth rule of one initial reaches this
            // throw, which stops the build because the table is a constant expression.
            if (k == most_of_one_initial) throw "more rules of one initial than the table holds";
            list[k] = static_cast<unsigned char>(i);
        }
        return rules;
    }();
    // Other initials would index outside the 26 lists.
    if (word[0] < 'A' || word[0] > 'Z') return nullptr;
    for (unsigned char i : rules_of_initial[static_cast<std::size_t>(word[0] - 'A')]) {
        if (i == none) break;
        if (fits(command_rules[i], word, command)) return &command_rules[i];
    }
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
    // Only the three characters of the code are compared, so anything after them on the line does
    // not matter.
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
