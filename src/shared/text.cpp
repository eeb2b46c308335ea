#include "shared/text.hpp"

namespace shared {

std::string trim_blanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return std::string(text);
}

std::string right_aligned_or_stars(std::string_view text, std::size_t width) {
    if (text.size() > width) return std::string(width, '*');
    return std::string(width - text.size(), ' ') + std::string(text);
}

}  // namespace shared
