// Small helpers for the blank-padded texts of the fixed-width files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shared {

// The text without its leading and trailing blanks ("  A:DECFOR.TXT " -> "A:DECFOR.TXT").
std::string trim_blanks(std::string_view text);

// The text left-aligned in exactly `width` positions: blank-padded or cut.
std::string left_aligned(std::string_view text, std::size_t width);
// The text without its trailing blanks.
std::string_view without_trailing_blanks(std::string_view text);

// The text right-aligned in `width` positions, cut to its first `width` characters.
std::string right_aligned(std::string_view text, std::size_t width);
// The text right-aligned in `width` positions; all asterisks when it is longer.
std::string right_aligned_or_stars(std::string_view text, std::size_t width);

// The lines of a text, each without its line end (LF, or CR LF); views into `text`.
std::vector<std::string_view> lines_of(std::string_view text);

}  // namespace shared
