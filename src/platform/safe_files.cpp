#include "platform/safe_files.hpp"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <thread>

#include "platform/fault_injection.hpp"

namespace platform {

namespace fs = std::filesystem;

namespace {

fs::path resolve_or_throw(std::string_view dos_name) {
    auto path = resolve_dos_name(dos_name);
    if (!path) throw FileError(shown_name(dos_name) + ": not a usable file name or drive");
    return *path;
}

std::string reason(int err) { return std::strerror(err); }

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        if (fault_injection::step_fails()) return false;
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Everything left to read of `from` onto `to`: by the kernel where it can
// (copy_file_range), else through a buffer.
bool copy_all(int from, int to) {
    bool by_kernel = true;
    char block[65536];
    for (;;) {
        if (fault_injection::step_fails()) return false;
        ssize_t n = -1;
        if (by_kernel) {
            n = ::copy_file_range(from, nullptr, to, nullptr, std::size_t{1} << 30, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
                by_kernel = false;
                continue;
            }
        } else {
            n = ::read(from, block, sizeof block);
            if (n > 0 && !write_all(to, {block, static_cast<std::size_t>(n)})) return false;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
    }
}

// The fuzzing build (and only it: a compile definition, no setting) saves
// thousands of times a second into a scratch folder nobody keeps, where
// waiting for the disk buys nothing and took most of each run.
#ifdef SUITE_FUZZ_NO_SYNC
int flush_to_disk(int) { return 0; }
#else
int flush_to_disk(int fd) { return ::fsync(fd); }
#endif

void sync_folder(const fs::path& folder) {
#ifdef SUITE_FUZZ_NO_SYNC
    (void)folder;
#else
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: the rename itself has already happened
    ::close(fd);
#endif
}

std::string user_name(uid_t uid) {
    if (const passwd* p = ::getpwuid(uid)) return p->pw_name;
    return std::to_string(uid);
}

std::string group_name(gid_t gid) {
    if (const group* g = ::getgrgid(gid)) return g->gr_name;
    return std::to_string(gid);
}

// A link at a name we write leads to the file to replace only when the
// link and that file both belong to us; anybody else's link may have been
// planted to make us overwrite a file elsewhere.
fs::path follow_own_link(const fs::path& path, const std::string& shown, Links links) {
    if (links == Links::refuse) throw FileRefused(shown + " is a symbolic link: not followed, nothing written");
    struct stat link_stat {};
    if (::lstat(path.c_str(), &link_stat) != 0 || link_stat.st_uid != ::geteuid())
        throw FileRefused(shown + " is a symbolic link of another user (" + user_name(link_stat.st_uid) +
                          "): not followed, nothing written");
    char real[PATH_MAX];
    if (::realpath(path.c_str(), real) == nullptr)
        throw FileRefused(shown + " is a symbolic link to no file: not followed, nothing written");
    struct stat target_stat {};
    if (::stat(real, &target_stat) != 0 || target_stat.st_uid != ::geteuid())
        throw FileRefused(shown + " is a symbolic link to a file of another user (" + user_name(target_stat.st_uid) +
                          "): not followed, nothing written");
    return real;
}

// A new empty file ".<name>.<pid>.<n>.tmp" beside `target`, never through a link.
int create_temporary(const fs::path& target, fs::path& temp) {
    const fs::path folder = target.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = folder / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                         std::to_string(attempt) + ".tmp");
        const int fd = fault_injection::step_fails()
                           ? -1
                           : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    return -1;
}

// The old file's owner and group on the new one where the system lets us;
// otherwise at least its group, or the folder's. The note says what changed.
std::string keep_owner_and_group(int fd, const struct stat& old, const fs::path& folder, const std::string& shown) {
    if (::fchown(fd, old.st_uid, old.st_gid) == 0) return {};
    if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        struct stat folder_stat {};
        if (::stat(folder.empty() ? "." : folder.c_str(), &folder_stat) == 0)
            (void)::fchown(fd, static_cast<uid_t>(-1), folder_stat.st_gid);
    }
    struct stat now {};
    if (::fstat(fd, &now) != 0 || (now.st_uid == old.st_uid && now.st_gid == old.st_gid)) return {};
    return shown + " now belongs to " + user_name(now.st_uid) + ":" + group_name(now.st_gid) + " (it was " +
           user_name(old.st_uid) + ":" + group_name(old.st_gid) + ")";
}

}  // namespace

PendingReplace::PendingReplace(std::string_view dos_name, std::string_view bytes, Links links)
    : PendingReplace(Named{resolve_or_throw(dos_name), shown_name(dos_name)}, bytes, links) {}

PendingReplace::PendingReplace(Named named, std::string_view bytes, Links links, int earlier)
    : shown_(std::move(named.shown)) {
    target_ = std::move(named.path);
    struct stat link_stat {};
    if (::lstat(target_.c_str(), &link_stat) == 0 && S_ISLNK(link_stat.st_mode))
        target_ = follow_own_link(target_, shown_, links);
    const fs::path folder = target_.parent_path();

    struct stat old {};
    had_file_ = ::stat(target_.c_str(), &old) == 0;
    if (had_file_) {
        if (!S_ISREG(old.st_mode)) throw FileRefused(shown_ + " is not a regular file: not replaced");
        // A file made read-only stays as it is, also for a user (root) whom
        // the system would let replace it.
        if ((old.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
            throw FileRefused(shown_ + " is read-only for you: not replaced");
    }

    int fd = create_temporary(target_, temp_);
    if (fd < 0) throw FileError(shown_ + ": cannot create a temporary file beside it: " + reason(errno));

    auto fail = [&](const std::string& what, int err) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp_.c_str());
        temp_.clear();
        throw FileError(shown_ + ": " + what + ": " + reason(err) +
                        (had_file_ ? " (the old file is unchanged)" : " (no file written)"));
    };
    if (earlier >= 0 && !copy_all(earlier, fd)) fail("cannot copy what it held", errno);
    if (!write_all(fd, bytes)) fail("cannot write", errno);
    if (had_file_) {
        note_ = keep_owner_and_group(fd, old, folder, shown_);
        // After the owner: changing it clears the set-id bits.
        if (fault_injection::step_fails() || ::fchmod(fd, old.st_mode & 07777) != 0)
            fail("cannot keep permissions", errno);
    }
    if (fault_injection::step_fails() || flush_to_disk(fd) != 0) fail("cannot flush", errno);
    if (fault_injection::step_fails()) {
        const int err = errno;
        ::close(fd);
        fd = -1;
        fail("cannot close", err);
    }
    if (::close(fd) != 0) {
        fd = -1;
        fail("cannot close", errno);
    }
}

PendingReplace PendingReplace::at_path(const fs::path& path, std::string_view bytes, Links links) {
    return PendingReplace(Named{path, path.filename().string()}, bytes, links);
}

PendingReplace PendingReplace::at_path_after(const fs::path& path, int earlier, std::string_view bytes, Links links) {
    return PendingReplace(Named{path, path.filename().string()}, bytes, links, earlier);
}

PendingReplace::~PendingReplace() {
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

PendingReplace::PendingReplace(PendingReplace&& other) noexcept
    : shown_(std::move(other.shown_)),
      target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      note_(std::move(other.note_)),
      had_file_(other.had_file_) {
    other.temp_.clear();
}

std::string PendingReplace::commit() {
    if (temp_.empty()) throw FileError(shown_ + ": nothing to replace it with");
    if (fault_injection::step_fails() || ::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp_.c_str());
        temp_.clear();
        throw FileError(shown_ + ": cannot replace: " + reason(err) +
                        (had_file_ ? " (the old file is unchanged)" : " (no file written)"));
    }
    temp_.clear();
    sync_folder(target_.parent_path());
    return note_;
}

std::string replace_file_atomically(std::string_view dos_name, std::string_view bytes, Links links) {
    return PendingReplace(dos_name, bytes, links).commit();
}

std::optional<FileIdentity> identity_of(std::string_view dos_name) {
    const auto path = resolve_dos_name(dos_name);
    struct stat st {};
    if (!path || ::stat(path->c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                        static_cast<std::int64_t>(st.st_size),
                        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

fs::path new_temporary_for(std::string_view dos_name) {
    fs::path temp;
    const int fd = create_temporary(resolve_or_throw(dos_name), temp);
    if (fd < 0) throw FileError(shown_name(dos_name) + ": cannot create a temporary file beside it: " + reason(errno));
    ::close(fd);
    return temp;
}

fs::path mine_path(std::string_view dos_name) {
    const fs::path path = resolve_or_throw(dos_name);
    return path.parent_path() / (path.filename().string() + ".mine");
}

PendingReplace mine_copy(std::string_view dos_name, std::string_view bytes) {
    const fs::path mine = mine_path(dos_name);
    // The name is ours and fixed: as for any scratch file, a link there is refused.
    return PendingReplace(PendingReplace::Named{mine, mine.filename().string()}, bytes, Links::refuse);
}

// ---- locks ----

UpdateLock::UpdateLock(std::string_view dos_name, int wait_seconds) {
    const auto path = resolve_dos_name(dos_name);
    if (path) lock(*path, shown_name(dos_name), wait_seconds);
}

UpdateLock::UpdateLock(ByPath, const fs::path& path, int wait_seconds) { lock(path, path.string(), wait_seconds); }

void UpdateLock::lock(const fs::path& file, const std::string& shown, int wait_seconds) {
    const fs::path* path = &file;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wait_seconds);
    for (;;) {
        const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            if (errno == ENOENT) return;
            throw FileError(shown + ": cannot open: " + reason(errno));
        }
        struct stat locked {};
        if (::fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
            ::close(fd);
            return;  // the read that follows says what is wrong with it
        }
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > deadline) {
                ::close(fd);
                throw FileError(shown + " is being changed by another program: try again");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The holder may have replaced the file: then lock the new one.
        struct stat now {};
        if (::stat(path->c_str(), &now) == 0 && now.st_dev == locked.st_dev && now.st_ino == locked.st_ino) {
            fd_ = fd;
            return;
        }
        ::close(fd);
        if (errno == ENOENT) return;
    }
}

UpdateLock::~UpdateLock() {
    if (fd_ >= 0) ::close(fd_);
}

namespace {

std::string holder_text(std::string_view program) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(program) + ", pid " + std::to_string(::getpid()) + ", user " + user_name(::geteuid()) +
           ", since " + when + "\n";
}

// What the lock file says, as printable text of one line.
std::string read_holder(int fd) {
    std::string text;
    for (int tries = 0; tries < 50 && text.empty(); ++tries) {
        char buf[256];
        const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
        for (ssize_t i = 0; i < n && buf[i] != '\n'; ++i)
            text += static_cast<unsigned char>(buf[i]) >= 0x20 && buf[i] != 0x7f ? buf[i] : '?';
        // The holder writes its line just after taking the lock.
        if (text.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return text.empty() ? "another program" : text;
}

}  // namespace

FolderLock::FolderLock(const fs::path& folder, std::string_view program) : path_(folder / file_name) {
    const std::string shown(file_name);
    for (;;) {
        int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
        const bool writable = fd >= 0;
        // A teammate's lock file we may not write still locks.
        if (fd < 0 && errno == EACCES) fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            if (errno == ELOOP) throw FileError(shown + " is a symbolic link: refused");
            throw FileError(shown + ": cannot open the lock file of this folder: " + reason(errno));
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            throw FileError(shown + " is not a regular file: refused");
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            std::string holder = err == EWOULDBLOCK ? read_holder(fd) : std::string();
            ::close(fd);
            if (err == EWOULDBLOCK) throw FolderBusy("in use by " + holder);
            throw FileError(shown + ": cannot lock: " + reason(err));
        }
        // The holder before us removes the file as it lets go: a lock on a
        // file no longer in the folder holds nothing, so start again.
        struct stat now {};
        if (::stat(path_.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        if (writable) {
            const std::string text = holder_text(program);
            // Who holds the folder is for the message of a second start; the
            // lock itself does not depend on it.
            if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, text.data(), text.size(), 0);
        }
        return;
    }
}

FolderLock::~FolderLock() {
    if (fd_ < 0) return;
    // Removed while still locked, so that nobody takes the lock of a file
    // that is about to go; a lock file left by a killed program is simply
    // taken over by the next start.
    ::unlink(path_.c_str());
    ::close(fd_);
}

fs::path folder_of(std::string_view dos_name) {
    const auto path = resolve_dos_name(dos_name);
    if (!path || path->parent_path().empty()) return ".";
    return path->parent_path();
}

namespace {

// The digits that end `text` (none when it does not end in a digit).
std::string_view trailing_digits(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && text[text.size() - 1 - n] >= '0' && text[text.size() - 1 - n] <= '9') ++n;
    return text.substr(text.size() - n);
}

// The process number in the name of a temporary of ours, ".NAME.PID.N.tmp"
// (PID of 1 to 9 digits, NAME not empty and on one line), read from the
// right; nullopt for any other name. (Not a regular expression: those set
// up the C++ locale, a third of a program's memory.)
std::optional<pid_t> temporary_owner(std::string_view name) {
    if (!name.starts_with('.') || !name.ends_with(".tmp")) return std::nullopt;
    std::string_view rest = name.substr(1, name.size() - 5);
    const std::string_view number = trailing_digits(rest);
    if (number.empty() || number.size() + 1 > rest.size() || rest[rest.size() - number.size() - 1] != '.')
        return std::nullopt;
    rest.remove_suffix(number.size() + 1);
    const std::string_view pid = trailing_digits(rest);
    if (pid.empty() || pid.size() > 9 || pid.size() + 1 > rest.size() || rest[rest.size() - pid.size() - 1] != '.')
        return std::nullopt;
    rest.remove_suffix(pid.size() + 1);
    if (rest.empty() || rest.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    pid_t value = 0;
    for (char c : pid) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

int remove_stale_temporaries(const fs::path& folder) {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::optional<pid_t> owner = temporary_owner(it->path().filename().native());
        if (!owner) continue;
        const pid_t pid = *owner;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || st.st_uid != ::geteuid()) continue;
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) continue;
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

void treat_file_size_limit_as_write_error() { ::signal(SIGXFSZ, SIG_IGN); }

}  // namespace platform
