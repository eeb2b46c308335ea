/*
 * Looks each setting up in the environment anew, with no cache, and builds the drive map on that
 * lookup.
 */
#include "platform/settings.hpp"

#include <cctype>
#include <cstdlib>
#include <utility>

namespace platform {

std::optional<std::string> setting(const std::string& name) {
    const char* value = std::getenv(("SUITE_" + name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::string setting_or(const std::string& name, const std::string& fallback) {
    // A variable set but empty gives the empty string, not the fallback.
    return setting(name).value_or(fallback);
}

std::optional<std::string> drive_folder_text(char letter) {
    const auto byte = static_cast<unsigned char>(letter);
    // Bytes from 0x80 up could pass isalpha in some locales.
    if (byte >= 0x80 || !std::isalpha(byte)) return std::nullopt;
    // Both 'a' and 'A' read SUITE_DRIVE_A.
    auto folder = setting(std::string("DRIVE_") + static_cast<char>(std::toupper(byte)));
    // Here a variable set but empty counts as unmapped.
    if (!folder || folder->empty()) return std::nullopt;
    return folder;
}

std::optional<std::filesystem::path> drive_folder(char letter) {
    auto folder = drive_folder_text(letter);
    if (!folder) return std::nullopt;
    return std::filesystem::path(std::move(*folder));
}

}  // namespace platform
