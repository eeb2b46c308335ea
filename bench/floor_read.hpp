// The floor of reading a file: its bytes in 64 KiB `read` calls, its line
// ends found with memchr, nothing else.
#pragma once

#include <cstddef>

namespace bench {

// The number of lines of the file (0 when it cannot be opened).
std::size_t read_lines_floor(const char* path);

}  // namespace bench
