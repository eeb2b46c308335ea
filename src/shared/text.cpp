/*
 * Trims, pads, cuts and splits the texts of fixed-width files. Functions returning std::string own
 * their result, while without_trailing_blanks and lines_of return views that last only as long as
 * the caller's characters. Only the space counts as a blank, so tabs stay.
 */
#include "shared/text.hpp"

#include <algorithm>

namespace shared {

std::string trim_blanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return std::string(text);
}

std::string left_aligned(std::string_view text, std::size_t width) {
    std::string field(text.substr(0, width));
    field.resize(width, ' ');
    return field;
}

std::string_view without_trailing_blanks(std::string_view text) {
    const auto last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

std::string right_aligned(std::string_view text, std::size_t width) {
    text = text.substr(0, std::min(width, text.size()));
    std::string field(width - text.size(), ' ');
    field += text;
    return field;
}

std::string right_aligned_or_stars(std::string_view text, std::size_t width) {
    if (text.size() > width) return std::string(width, '*');
    // The subtraction is unsigned; the length check above keeps it from wrapping.
    std::string field(width - text.size(), ' ');
    field += text;
    return field;
}

// Empty lines are kept, but a final line end adds none: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace shared
