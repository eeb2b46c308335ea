// DOS file names, drive letters and record files on Linux.
//
// A program names its files as DOS does: "NAME.EXT" or "d:NAME.EXT",
// blank-padded to 16. A name without a drive is in the current folder; a
// drive letter maps to a folder through the drive map (settings.hpp).
// Existing files are found case-insensitively; new files get the upper-case
// name. Every failure is reported as a FileError naming the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where a DOS name points: the existing file when there is one (matched
// case-insensitively), otherwise the path a new file gets (upper-case).
// nullopt when the name is unusable: a drive that is not a letter or has no
// mapping, an empty name, or one with path separators.
std::optional<std::filesystem::path> resolve_dos_name(std::string_view dos_name);

bool file_exists(std::string_view dos_name);
// The existing regular file a DOS name points at, opened for reading with
// one look at its folder: -1 when there is none (the name is missing,
// unusable or names a folder); throws FileError naming the file when it is
// there but cannot be opened. The caller closes the descriptor.
int open_existing_regular_file(std::string_view dos_name);
// The name without its blank padding, as messages show it.
std::string shown_name(std::string_view dos_name);
// Where an existing file to be read lies; throws FileError naming the file
// when the name is unusable or names a folder (a missing file is left to
// the opening).
std::filesystem::path path_to_read(std::string_view dos_name);
// Removes the file; true when it existed and is gone.
bool delete_file(std::string_view dos_name);

// A file that is there but must not be replaced: a symbolic link the rules
// do not let us follow, something that is not a regular file, or a file the
// user may not write. Nothing has been written when this is thrown.
struct FileRefused : FileError {
    using FileError::FileError;
};

// How a symbolic link found at a name the programs write is treated.
enum class Links {
    // Scratch files of fixed names (G.TMP, G1.HSD, temporaries): a link
    // there is refused, never followed.
    refuse,
    // The participant's own files and the names they give (COMPANY.DAT,
    // worksheets, PRN): a link is followed only when the link and the file
    // it leads to both belong to the user running the program.
    own_only,
};

// Whole-file access.
std::string read_whole_file(std::string_view dos_name);  // throws FileError
// Replaces the file atomically (see PendingReplace in safe_files.hpp):
// temporary file beside it, flush, fsync, rename over the old one, keeping
// its owner, group and permissions where the system allows. On failure the
// old file is untouched, the temporary removed, and FileError thrown
// (FileRefused when the file may not be replaced at all). Returns a note
// for the user, empty unless the owner or group could not be kept.
std::string replace_file_atomically(std::string_view dos_name, std::string_view bytes, Links links = Links::own_only);

// Binary file of fixed 48-byte records, record n at byte 48 * (n - 1).
class BinaryRecordFile {
public:
    static constexpr std::size_t record_size = 48;
    explicit BinaryRecordFile(std::string_view dos_name);  // reads the file; throws FileError
    std::size_t record_count() const { return bytes_.size() / record_size; }
    // Record n (1-based); throws FileError naming the file and record when missing.
    std::string_view record(std::size_t n) const;
    const std::string& bytes() const { return bytes_; }
    const std::string& display_name() const { return name_; }

private:
    std::string name_;
    std::string bytes_;
};

// Little-endian doubles and blank-padded text inside a record.
double get_double(std::string_view record, std::size_t index0);  // index0-th value (0-based)
void put_double(std::string& record, std::size_t index0, double value);
std::string get_text(std::string_view record, std::size_t offset, std::size_t width);
void put_text(std::string& record, std::size_t offset, std::size_t width, std::string_view text);

}  // namespace platform
