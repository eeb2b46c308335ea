// The one temporary folder of the tests: made fresh for each test, removed
// at its end, and while it lives the current folder, a mapped drive, or both.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "test_support/scoped_env.hpp"

namespace test_support {

class TempFolder {
public:
    enum class Enter { yes, no };

    // A fresh folder, made the current folder unless `enter` says no.
    explicit TempFolder(Enter enter = Enter::yes);
    // A fresh folder mapped to `drive` (SUITE_DRIVE_<drive>), which is all
    // the programs need to find files named "<drive>:NAME" there.
    explicit TempFolder(char drive, Enter enter = Enter::no);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
    // Leaves the folder in place at the end, for looking at after a failure.
    void keep() { keep_ = true; }

    // Whole files as bytes; a file that cannot be read reads as "".
    static void write(const std::filesystem::path& file, const std::string& bytes);
    static std::string read(const std::filesystem::path& file);

private:
    std::filesystem::path path_;
    std::optional<std::filesystem::path> entered_from_;
    std::optional<ScopedEnv> drive_;
    bool keep_ = false;
};

}  // namespace test_support
