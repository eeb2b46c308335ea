// Files in a folder that others share: saves that cannot be half-done or
// misdirected, locks, and the checks that a file is still the one we read.
//
// Temporaries are always new files (O_CREAT | O_EXCL, never through a
// link) named ".<NAME>.<pid>.<n>.tmp" beside their file, so that a later
// run can tell its own leftovers and remove them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/files.hpp"

namespace platform {

// The temporary, complete and flushed, of a file about to be replaced.
// Several can be prepared before any is committed, so that a save of
// several files fails before it has changed any of them.
class PendingReplace {
public:
    // Checks that the file may be replaced (throws FileRefused otherwise),
    // writes `bytes` to a new temporary beside it, keeps the old file's
    // mode, owner and group on it where allowed, and flushes it to disk.
    // Throws FileError on any failure, with the temporary removed.
    PendingReplace(std::string_view dos_name, std::string_view bytes, Links links = Links::own_only);
    // The same for a file named by its path (a setting's file name).
    static PendingReplace at_path(const std::filesystem::path& path, std::string_view bytes,
                                  Links links = Links::own_only);
    // The same, the temporary holding first what is left to read of
    // `earlier` (an open file, copied by the kernel) and then `bytes`: a
    // file that grows by appending is not read into memory each time.
    static PendingReplace at_path_after(const std::filesystem::path& path, int earlier, std::string_view bytes,
                                        Links links = Links::own_only);
    // A temporary that was never committed is removed.
    ~PendingReplace();
    PendingReplace(PendingReplace&& other) noexcept;
    PendingReplace& operator=(PendingReplace&&) = delete;
    PendingReplace(const PendingReplace&) = delete;

    // Renames the temporary over the file. Returns the note of the
    // constructor (empty, or what changed about owner or group).
    std::string commit();
    const std::filesystem::path& target() const { return target_; }

private:
    struct Named {
        std::filesystem::path path;
        std::string shown;
    };
    friend PendingReplace mine_copy(std::string_view, std::string_view);
    PendingReplace(Named named, std::string_view bytes, Links links, int earlier = -1);

    std::string shown_;
    std::filesystem::path target_, temp_;
    std::string note_;
    bool had_file_ = false;
};

// Device, inode, size and modification time: a file replaced, rewritten or
// deleted since it was read no longer has the identity it had.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
    bool operator==(const FileIdentity&) const = default;
};
// nullopt when there is no such file.
std::optional<FileIdentity> identity_of(std::string_view dos_name);

// A new, empty file beside the file `dos_name` names, for a program that
// writes the new content by name (gnuplot); the caller removes it.
// Throws FileError.
std::filesystem::path new_temporary_for(std::string_view dos_name);

// Where this session's copy of a file goes when the file itself cannot be
// replaced: the same name with ".mine" added, in the same folder.
std::filesystem::path mine_path(std::string_view dos_name);
// The temporary of that copy, ready to commit (a file of that name is
// replaced; a link there is refused).
PendingReplace mine_copy(std::string_view dos_name, std::string_view bytes);

// An advisory lock on a file for a read-modify-write: held from before the
// read until after the new file has been renamed into place. A file
// replaced while we waited is locked again under its new inode. A missing
// file is not locked (there is nothing to read). Throws FileError when the
// lock is not had within `wait_seconds`.
class UpdateLock {
public:
    explicit UpdateLock(std::string_view dos_name, int wait_seconds = 10);
    struct ByPath {};
    UpdateLock(ByPath, const std::filesystem::path& path, int wait_seconds = 10);
    ~UpdateLock();
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;

private:
    void lock(const std::filesystem::path& file, const std::string& shown, int wait_seconds);
    int fd_ = -1;
};

// Another program holds the folder: what its lock file says about it.
struct FolderBusy : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One program per company folder: an advisory lock (flock) on the lock file
// PLANNER.LCK in the folder, held until the object is destroyed (or the
// process ends, however it ends). The lock file says who holds it and is
// removed when the lock is let go.
class FolderLock {
public:
    static constexpr std::string_view file_name = "PLANNER.LCK";
    // Takes the lock for `program`. Throws FolderBusy ("in use by cashplan,
    // pid 12, user ann, since 2026-12-25 10:00:00") when another process
    // holds it, FileError when the lock file cannot be opened.
    FolderLock(const std::filesystem::path& folder, std::string_view program);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

// The folder a DOS name's file is in ("." for the current one).
std::filesystem::path folder_of(std::string_view dos_name);

// Removes the leftovers of interrupted saves in `folder`: temporaries of
// our naming, owned by this user, whose process is no longer running.
// Returns how many went.
int remove_stale_temporaries(const std::filesystem::path& folder);

// A program that writes files ignores SIGXFSZ, so that a file-size limit
// makes the write fail with EFBIG, which is handled as any write failure,
// instead of killing the program in the middle of a save.
void treat_file_size_limit_as_write_error();

}  // namespace platform
