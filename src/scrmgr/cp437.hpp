// Code page 437, the character set of the programs' texts, as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace scrmgr {

// The UTF-8 form of one code-page-437 byte (bytes below 0x20 as their glyphs).
std::string_view cp437_glyph(unsigned char byte);
// A whole text; printable ASCII passes through unchanged.
std::string cp437_to_utf8(std::string_view bytes);

}  // namespace scrmgr
