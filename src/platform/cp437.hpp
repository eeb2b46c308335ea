// Code page 437, the character set of the programs' texts and data files, as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The UTF-8 form of one code-page-437 byte (bytes below 0x20 as their glyphs).
std::string_view cp437_glyph(unsigned char byte);
// A whole text; printable ASCII passes through unchanged. Every byte comes
// out as a printable character (control bytes as their glyphs), so a text
// from a data file can never act as a terminal control sequence.
std::string cp437_to_utf8(std::string_view bytes);

}  // namespace platform
