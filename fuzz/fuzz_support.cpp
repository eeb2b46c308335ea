/*
 * Keeps the process in one temporary folder, which the relative names given to put_file,
 * remove_file and file_bytes depend on. None of these enters it, so enter_scratch_folder has to
 * run first. A failed write or an unreadable sample file aborts the run, while a failed removal or
 * read passes silently.
 */
#include "fuzz_support.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace fuzz_support {

namespace fs = std::filesystem;

namespace {

// An empty path means that no folder has been made yet.
fs::path& scratch() {
    static fs::path folder;
    return folder;
}

void remove_scratch() {
    std::error_code ec;
    if (!scratch().empty()) {
        // Steps out first, so that the current folder is not the one being deleted.
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(scratch(), ec);
    }
}

}  // namespace

void enter_scratch_folder() {
    if (!scratch().empty()) return;
    // mkdtemp replaces the six X in place, hence a writable string.
    std::string pattern = (fs::temp_directory_path() / "suite-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("fuzz: cannot make a scratch folder");
        std::abort();
    }
    scratch() = pattern;
    fs::current_path(scratch());
    // Registered after scratch() built its static path, so it runs before that path is destroyed.
    std::atexit(remove_scratch);
}

// Plain system calls: a harness writes a few files for every input, and
// under the sanitizers a stream object costs more than the write.
void put_file(const char* name, std::string_view bytes) {
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool written = fd >= 0;
    // A write may be partial: 4 of 10 bytes taken leaves 6 for the next round.
    while (written && !bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    if (fd >= 0 && ::close(fd) != 0) written = false;
    if (!written) {
        std::fprintf(stderr, "fuzz: cannot write %s in the scratch folder\n", name);
        std::abort();
    }
}

void remove_file(const char* name) { (void)::unlink(name); }

std::string file_bytes(const char* name) {
    std::string bytes;
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // Zero is the end of the file; an error also stops here, keeping the bytes read so far.
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// Read once per process: every input starts from the same bytes.
const std::string& sample_file(const char* name) {
    // Map entries stay put when others are added, so returned references remain valid.
    static std::map<std::string, std::string, std::less<>> loaded;
    if (const auto known = loaded.find(std::string_view(name)); known != loaded.end()) return known->second;
    const fs::path path = fs::path(SUITE_SAMPLE_DIR) / name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "fuzz: the sample company file %s is missing (build the target sample_company)\n",
                     path.c_str());
        std::abort();
    }
    return loaded[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace fuzz_support
