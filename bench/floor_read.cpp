/*
 * Counts the line feeds of a file through one static buffer, so calls must not overlap; a last
 * line without a line feed is not counted, and a failed read ends the count.
 */
#include "floor_read.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace bench {

std::size_t read_lines_floor(const char* path) {
    static char buffer[1 << 16];
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    std::size_t lines = 0;
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        const char* at = buffer;
        const char* const end = buffer + n;
        while (const void* nl = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
            ++lines;
            at = static_cast<const char*>(nl) + 1;
        }
    }
    ::close(fd);
    return lines;
}

}  // namespace bench
