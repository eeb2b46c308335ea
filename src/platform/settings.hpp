// Installation settings of the Linux stand-ins (drive map, printer, report
// headings, interactive screen). They all come from environment variables
// named SUITE_*, documented in the README; nothing else reads the environment.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// SUITE_<NAME>, or nullopt when unset.
std::optional<std::string> setting(const std::string& name);
// setting(name), or `fallback` when unset.
std::string setting_or(const std::string& name, const std::string& fallback);

// Drive map: SUITE_DRIVE_A=/some/folder maps "A:" to that folder. A letter
// without a mapping (or any character that is not a letter) has no folder.
std::optional<std::filesystem::path> drive_folder(char letter);
// The same folder as its text, for building file names without parsing a path.
std::optional<std::string> drive_folder_text(char letter);

}  // namespace platform
