#include "platform/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/settings.hpp"

namespace platform {

namespace fs = std::filesystem;

std::string shown_name(std::string_view dos_name) {
    const auto first = dos_name.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = dos_name.find_last_not_of(' ');
    return std::string(dos_name.substr(first, last - first + 1));
}

namespace {

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool usable_file_part(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

// An entry found for a name, and its status (following links) when it has one.
struct FoundEntry {
    std::string name;
    std::optional<struct stat> status;
};

std::optional<struct stat> status_of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return st;
}

// `name` inside `folder` ("" for the current folder), as a plain string:
// a lookup is done on every file access, so it builds no path objects.
std::string inside(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The names in `folder` that match `name` ignoring case. The folder is
// read straight from its descriptor: a missing file is looked for on every
// calculation, and the status opendir asks for first would be one more
// system call each time.
std::vector<std::string> names_matching(const std::string& folder, const std::string& name) {
    std::vector<std::string> matches;
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return matches;
    alignas(dirent64) char entries[16384];
    ssize_t n;
    while ((n = ::getdents64(fd, entries, sizeof entries)) > 0) {
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            if (entry->d_reclen == 0) break;  // never from the kernel; no endless loop if it were
            if (same_ignoring_case(entry->d_name, name)) matches.emplace_back(entry->d_name);
            at += entry->d_reclen;
        }
    }
    ::close(fd);
    return matches;
}

// The entry of `folder` whose name matches `name` ignoring case, when `name`
// itself is not there: the upper-case spelling wins, then the first in
// order, so the choice never depends on the order of the directory.
std::optional<FoundEntry> find_other_spelling(const std::string& folder, const std::string& name) {
    std::vector<std::string> matches = names_matching(folder, name);
    if (matches.empty()) return std::nullopt;
    const std::string up = upper(name);
    std::string found;
    if (std::find(matches.begin(), matches.end(), up) != matches.end()) {
        found = up;
    } else {
        std::sort(matches.begin(), matches.end());
        found = matches.front();
    }
    return FoundEntry{found, status_of(inside(folder, found))};
}

// The existing entry of `folder` whose name matches `name` ignoring case;
// the exact spelling wins, then the other spellings as above.
std::optional<FoundEntry> find_ignoring_case(const std::string& folder, const std::string& name) {
    if (auto st = status_of(inside(folder, name))) return FoundEntry{name, st};
    return find_other_spelling(folder, name);
}

// The folder ("" for the current one) and the file name a DOS name gives;
// nullopt when the drive has no mapping or the name is unusable.
struct Place {
    std::string folder;
    std::string name;
};

std::optional<Place> place_of(std::string_view dos_name) {
    Place place{{}, shown_name(dos_name)};
    if (place.name.size() >= 2 && place.name[1] == ':') {
        auto mapped = drive_folder_text(place.name[0]);
        if (!mapped) return std::nullopt;
        place.folder = std::move(*mapped);
        place.name = shown_name(std::string_view(place.name).substr(2));
    }
    if (!usable_file_part(place.name)) return std::nullopt;
    return place;
}

// Where a DOS name points, and the status of what is there (none for a new
// file): one look at the folder serves both.
struct Resolved {
    fs::path path;
    std::optional<struct stat> status;
};

std::optional<Resolved> resolve_with_status(std::string_view dos_name) {
    const std::optional<Place> place = place_of(dos_name);
    if (!place) return std::nullopt;
    std::optional<FoundEntry> found = find_ignoring_case(place->folder, place->name);
    if (!found) found = FoundEntry{upper(place->name), std::nullopt};
    return Resolved{place->folder.empty() ? fs::path(found->name) : fs::path(place->folder) / found->name,
                    found->status};
}

std::string errno_text(int err) { return std::strerror(err); }

// Opened without blocking, so that a named pipe is never waited on (it is
// refused once its status shows); a regular file reads as without the flag.
int open_to_read(const char* path) { return ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK); }

// `fd` when it is a regular file; otherwise it is closed and -1 returned.
int regular_or_closed(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
    ::close(fd);
    return -1;
}

// The path resolve_with_status gives, opened: -1 when no regular file is
// there; throws when one is there but cannot be opened.
int open_resolved(std::string_view dos_name, const std::optional<Resolved>& resolved) {
    if (!resolved || !resolved->status || !S_ISREG(resolved->status->st_mode)) return -1;
    const int fd = open_to_read(resolved->path.c_str());
    if (fd < 0) {
        const int err = errno;
        throw FileError(shown_name(dos_name) + ": cannot open: " + errno_text(err));
    }
    return regular_or_closed(fd);
}

fs::path resolve_or_throw(std::string_view dos_name) {
    auto path = resolve_dos_name(dos_name);
    if (!path) throw FileError(shown_name(dos_name) + ": not a usable file name or drive");
    return *path;
}

}  // namespace

std::optional<fs::path> resolve_dos_name(std::string_view dos_name) {
    auto resolved = resolve_with_status(dos_name);
    if (!resolved) return std::nullopt;
    return std::move(resolved->path);
}

int open_existing_regular_file(std::string_view dos_name) {
    const std::optional<Place> place = place_of(dos_name);
    if (!place) return -1;
    // The name as spelled is the common case: opening it is the only look.
    const std::string exact = inside(place->folder, place->name);
    const int fd = open_to_read(exact.c_str());
    if (fd >= 0) return regular_or_closed(fd);
    if (errno != ENOENT) return open_resolved(dos_name, resolve_with_status(dos_name));
    const std::optional<FoundEntry> other = find_other_spelling(place->folder, place->name);
    if (!other) return -1;
    return open_resolved(dos_name, Resolved{inside(place->folder, other->name), other->status});
}

bool file_exists(std::string_view dos_name) {
    const auto resolved = resolve_with_status(dos_name);
    return resolved && resolved->status && S_ISREG(resolved->status->st_mode);
}

bool delete_file(std::string_view dos_name) {
    const auto path = resolve_dos_name(dos_name);
    if (!path) return false;
    std::error_code ec;
    if (!fs::is_regular_file(*path, ec)) return false;
    if (!fs::remove(*path, ec))
        throw FileError(shown_name(dos_name) + ": cannot delete: " + ec.message());
    return true;
}

fs::path path_to_read(std::string_view dos_name) {
    auto resolved = resolve_with_status(dos_name);
    if (!resolved) throw FileError(shown_name(dos_name) + ": not a usable file name or drive");
    // Opening a folder for reading succeeds on Linux and then reads nothing;
    // refuse it instead of taking it for an empty file.
    if (resolved->status && !S_ISREG(resolved->status->st_mode))
        throw FileError(shown_name(dos_name) + ": not a regular file");
    return std::move(resolved->path);
}

std::string read_whole_file(std::string_view dos_name) {
    const fs::path path = resolve_or_throw(dos_name);
    // Not blocking on a named pipe: only a regular file is read, and the
    // check is made on what was opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw FileError(shown_name(dos_name) + ": cannot open: " + errno_text(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw FileError(shown_name(dos_name) + ": not a regular file");
    }
    // Sized from the file, one more byte so that the end shows in one read;
    // a file that grows meanwhile is still read whole.
    std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            throw FileError(shown_name(dos_name) + ": read error");
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

// ---- binary record files ----

BinaryRecordFile::BinaryRecordFile(std::string_view dos_name)
    : name_(shown_name(dos_name)), bytes_(read_whole_file(dos_name)) {}

std::string_view BinaryRecordFile::record(std::size_t n) const {
    if (n < 1 || n > record_count())
        throw FileError(name_ + ": record " + std::to_string(n) + " missing (the file has " +
                        std::to_string(record_count()) + " records)");
    return std::string_view(bytes_).substr(record_size * (n - 1), record_size);
}

// ---- values inside a record ----

namespace {
void check_span(std::size_t record_size, std::size_t offset, std::size_t width) {
    if (offset > record_size || width > record_size - offset)
        throw std::out_of_range("field at " + std::to_string(offset) + " width " + std::to_string(width) +
                                " outside a record of " + std::to_string(record_size) + " bytes");
}
}  // namespace

double get_double(std::string_view record, std::size_t index0) {
    check_span(record.size(), 8 * index0, 8);
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(record[8 * index0 + static_cast<std::size_t>(i)]);
    return std::bit_cast<double>(bits);
}

void put_double(std::string& record, std::size_t index0, double value) {
    check_span(record.size(), 8 * index0, 8);
    auto bits = std::bit_cast<std::uint64_t>(value);
    for (std::size_t i = 0; i < 8; ++i) {
        record[8 * index0 + i] = static_cast<char>(bits & 0xFF);
        bits >>= 8;
    }
}

std::string get_text(std::string_view record, std::size_t offset, std::size_t width) {
    check_span(record.size(), offset, width);
    return std::string(record.substr(offset, width));
}

void put_text(std::string& record, std::size_t offset, std::size_t width, std::string_view text) {
    check_span(record.size(), offset, width);
    for (std::size_t i = 0; i < width; ++i) record[offset + i] = i < text.size() ? text[i] : ' ';
}

}  // namespace platform
