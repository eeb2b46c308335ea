/*
 * Holds prepared replies in a queue that next empties from the front. load reads the whole file
 * and leaves the line rules to from_text.
 */
#include "scrmgr/reply_script.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace scrmgr {

ReplyScript ReplyScript::from_text(const std::string& text) {
    ReplyScript script;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only a '#' in the first column marks a comment. An empty line is kept and counts as an
        // empty reply.
        if (line.starts_with('#')) continue;
        script.lines_.push_back(line);
    }
    return script;
}

ReplyScript ReplyScript::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the reply script " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return from_text(text.str());
}

std::optional<std::string> ReplyScript::next() {
    if (lines_.empty()) return std::nullopt;
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

}  // namespace scrmgr
