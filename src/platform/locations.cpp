#include "platform/locations.hpp"

#include "platform/settings.hpp"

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
    return (*bin / ".." / "share" / shared_data_name).lexically_normal();
}

std::optional<std::filesystem::path> beside_this_program(std::string_view name) {
    std::optional<std::filesystem::path> bin = program_folder();
    if (!bin) return std::nullopt;
    const std::filesystem::path candidate = *bin / name;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(candidate.c_str(), X_OK) != 0)
        return std::nullopt;
    return candidate;
}

}  // namespace platform
