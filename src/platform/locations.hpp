// Where an installed program finds its own files. Everything is relative to
// the program's executable, never to where it was built, so an installed
// copy and one run from the build folder follow the same rule:
//   PREFIX/bin/PROGRAM            the programs (HSGRUN.EXE and scrmgr too)
//   PREFIX/share/cashplan/        screen files, sample company
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// The name of the shared data folder under PREFIX/share.
inline constexpr std::string_view shared_data_name = "cashplan";

// The folder of this process's executable, or nullopt when it cannot be told.
std::optional<std::filesystem::path> program_folder();

// The shared data folder: SUITE_SHARE_DIR when set and not empty, else
// ../share/cashplan beside the executable's folder; nullopt when neither
// can be told.
std::optional<std::filesystem::path> shared_data_folder();

// `name` beside this program's executable when such an executable file is
// there, else nullopt (the caller then looks along PATH).
std::optional<std::filesystem::path> beside_this_program(std::string_view name);

// Creates `folder` and the folders above it that are missing; throws
// FileError naming it when it cannot.
void make_folder(const std::filesystem::path& folder);

// Makes `folder` the current folder for the life of the object and goes
// back to the folder current before, so a tool can read several company
// folders by the names the programs use. Throws std::system_error when the
// folder cannot be entered.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& folder);
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    int previous_ = -1;  // an open descriptor of the folder to go back to
};

}  // namespace platform
