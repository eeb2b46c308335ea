/*
 * Finds folders and neighbouring programs from the running executable's own path, and switches the
 * current folder for a limited time. The lookups answer nullopt when a place cannot be told, while
 * failing to create or enter a folder throws. The current folder belongs to the whole process, so
 * nested WorkingFolder objects must end in reverse order of creation.
 */
#include "platform/locations.hpp"

#include "platform/files.hpp"
#include "platform/settings.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

std::optional<std::filesystem::path> program_folder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return std::nullopt;
    return self.parent_path();
}

std::optional<std::filesystem::path> shared_data_folder() {
    if (std::optional<std::string> chosen = setting("SHARE_DIR"); chosen && !chosen->empty())
        return std::filesystem::path(*chosen);
    std::optional<std::filesystem::path> bin = program_folder();
    if (!bin) return std::nullopt;
    // For /opt/x/bin this gives /opt/x/share/cashplan. It is worked out as text, so the folder
    // need not exist.
    return (*bin / ".." / "share" / shared_data_name).lexically_normal();
}

std::optional<std::filesystem::path> beside_this_program(std::string_view name) {
    std::optional<std::filesystem::path> bin = program_folder();
    if (!bin) return std::nullopt;
    const std::filesystem::path candidate = *bin / name;
    struct stat st {};
    // Folders usually carry execute permission too, hence the test for a regular file.
    if (::stat(candidate.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(candidate.c_str(), X_OK) != 0)
        return std::nullopt;
    return candidate;
}

void make_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw FileError(folder.string() + ": cannot create the folder: " + ec.message());
    if (!std::filesystem::is_directory(folder, ec)) throw FileError(folder.string() + ": not a folder");
}

WorkingFolder::WorkingFolder(const std::filesystem::path& folder) {
    // A descriptor still leads back if the folder is renamed meanwhile; a saved path would not.
    previous_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (previous_ < 0) throw std::system_error(errno, std::generic_category(), "the current folder");
    if (::chdir(folder.c_str()) != 0) {
        // Saved first because close may change errno. The destructor does not run when a
        // constructor throws, so the descriptor is closed here.
        const int error = errno;
        ::close(previous_);
        throw std::system_error(error, std::generic_category(), folder.string());
    }
}

WorkingFolder::~WorkingFolder() {
    // Going back cannot fail short of the old folder being removed; then the
    // next folder given relative to it is not found and says so.
    [[maybe_unused]] const int ignored = ::fchdir(previous_);
    ::close(previous_);
}

}  // namespace platform
