/*
 * Implements the scoped environment variable and the temporary folder, both of which change
 * process-wide state and put it back in their destructors. TempFolder uses ScopedEnv for its drive
 * mapping.
 */
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "test_support/scoped_env.hpp"
#include "test_support/temp_folder.hpp"

namespace test_support {

namespace fs = std::filesystem;

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    // Copied at once, because setenv may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value) ::setenv(name_.c_str(), value->c_str(), 1);
    else ::unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
    else ::unsetenv(name_.c_str());
}

TempFolder::TempFolder(Enter enter) {
    std::string pattern = (fs::temp_directory_path() / "suite-test-XXXXXX").string();
    // mkdtemp writes the real name over the X's in pattern.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder: " + pattern);
    path_ = pattern;
    if (enter == Enter::yes) {
        entered_from_ = fs::current_path();
        fs::current_path(path_);
    }
}

TempFolder::TempFolder(char drive, Enter enter) : TempFolder(enter) {
    // The delegated constructor has finished by now, so if this throws, the destructor still
    // removes the folder.
    drive_.emplace(std::string("SUITE_DRIVE_") + drive, path_.string());
}

TempFolder::~TempFolder() {
    drive_.reset();
    std::error_code ignored;
    // Leaves the folder before removing it; the error codes keep the destructor from throwing.
    if (entered_from_) fs::current_path(*entered_from_, ignored);
    if (!keep_) fs::remove_all(path_, ignored);
}

void TempFolder::write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string TempFolder::read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace test_support
