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
    return std::string(width - text.size(), ' ') + std::string(text);
}

std::string right_aligned_or_stars(std::string_view text, std::size_t width) {
    if (text.size() > width) return std::string(width, '*');
    return std::string(width - text.size(), ' ') + std::string(text);
}

}  // namespace shared
