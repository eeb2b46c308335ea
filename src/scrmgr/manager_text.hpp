// Small text helpers of the screen manager's interpreter.
#pragma once

#include "channel/channel.hpp"
#include "channel/commands.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace scrmgr {

using channel::command_item;
using channel::command_word;

inline std::string padded(std::string s, std::size_t width) {
    s.resize(std::max(width, s.size()), ' ');
    return s;
}

// A key's code as a reply line.
inline std::string code_text(channel::Key key) { return std::string(channel::key_code(key)); }

inline std::string trimmed_right(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Item n of a command as a number, or `fallback` when it is none.
inline int item_number(std::string_view command, int n, int fallback) {
    std::optional<int> v = channel::parse_int(command_item(command, n));
    return v ? *v : fallback;
}

}  // namespace scrmgr
