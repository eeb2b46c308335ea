// A reply file for the scripted screen manager: one reply per line, in the
// order the program reads them; lines starting with '#' are comments.
#pragma once

#include <deque>
#include <optional>
#include <string>

namespace scrmgr {

class ReplyScript {
public:
    // Throws std::runtime_error naming the file when it cannot be read.
    static ReplyScript load(const std::string& path);
    static ReplyScript from_text(const std::string& text);

    std::optional<std::string> next();
    bool empty() const { return lines_.empty(); }

private:
    std::deque<std::string> lines_;
};

}  // namespace scrmgr
