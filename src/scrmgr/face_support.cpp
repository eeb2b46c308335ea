/*
 * Supports a parent that runs a child program: it locates and loads screen files, moves bytes over
 * the child's descriptors, ends the child and provides a temporary folder. Output is read one
 * chunk per call, so a poll loop can serve several descriptors. ChildErrors owns its descriptor
 * and sets it to -1 on closing, which keeps drain and the destructor from closing it twice.
 */
#include "scrmgr/face_support.hpp"

#include "platform/locations.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

namespace scrmgr {

// The screen files installed with the programs (PREFIX/share/cashplan/screens;
// the build folder has the same layout), unless --screens names others.
std::string screens_folder(const Options& options) {
    if (!options.screens_folder.empty()) return options.screens_folder;
    std::optional<std::filesystem::path> data = platform::shared_data_folder();
    if (!data) throw std::runtime_error("cannot tell where this program is installed; use --screens DIR or SUITE_SHARE_DIR");
    return (*data / "screens").string();
}

void load_libraries(ScreenLibrary& library, const std::string& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) throw std::runtime_error("screen folder " + folder + " not found (--screens DIR or SUITE_SHARE_DIR names another)");
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string ext = dos_name(entry.path().extension().string());
        if (ext == ".LBR" || ext == ".MNU" || ext == ".AID") library.add_file(entry.path().string());
    }
}

bool write_all(int fd, std::string_view bytes) {
    // A pipe may accept only part of the bytes, so the accepted part is cut off and the rest is
    // tried again.
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool read_child_output(int fd, std::string& pending, bool& closed) {
    char buf[4096];
    const ssize_t r = ::read(fd, buf, sizeof buf);
    if (r > 0) {
        pending.append(buf, static_cast<std::size_t>(r));
        return true;
    }
    // An interrupted read leaves closed untouched, so the caller can simply poll again.
    if (r == 0 || errno != EINTR) closed = true;
    return false;
}

ChildErrors::~ChildErrors() {
    if (fd_ >= 0) ::close(fd_);
}

void ChildErrors::keep(const char* bytes, ssize_t n) {
    // The size is tested before appending: 65535 bytes plus a full 4096-byte read gives 69631 at
    // most. Later output is still read but dropped, so the program does not block on a full pipe.
    if (text_.size() < 65536) text_.append(bytes, static_cast<std::size_t>(n));
}

void ChildErrors::read_some() {
    char buf[4096];
    const ssize_t r = ::read(fd_, buf, sizeof buf);
    if (r > 0) {
        keep(buf, r);
    } else if (r == 0 || errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
    }
}

void ChildErrors::drain() {
    if (fd_ < 0) return;
    ::fcntl(fd_, F_SETFL, O_NONBLOCK);
    char buf[4096];
    for (;;) {
        const ssize_t r = ::read(fd_, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        // With O_NONBLOCK set, an empty pipe gives EAGAIN and ends the loop here, as end of file
        // does.
        if (r <= 0) break;
        keep(buf, r);
    }
    ::close(fd_);
    fd_ = -1;
}

void stop_child(int pid) {
    ::kill(pid, SIGTERM);
    // 200 rounds of 10 ms make the two seconds.
    for (int i = 0; i < 200; ++i) {
        // Only look: the exit status is collected by the caller.
        siginfo_t info {};
        // WNOWAIT leaves an ended child uncollected; si_pid stays 0 while it is still running.
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0) return;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
}

PrivateFolder::PrivateFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the six X's in place, so pattern then holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a private temporary folder");
    path_ = pattern;
}

PrivateFolder::~PrivateFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace scrmgr
