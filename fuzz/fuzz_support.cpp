#include "fuzz_support.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fuzz_support {

namespace fs = std::filesystem;

namespace {

fs::path& scratch() {
    static fs::path folder;
    return folder;
}

void remove_scratch() {
    std::error_code ec;
    if (!scratch().empty()) {
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(scratch(), ec);
    }
}

}  // namespace

void enter_scratch_folder() {
    if (!scratch().empty()) return;
    std::string pattern = (fs::temp_directory_path() / "suite-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("fuzz: cannot make a scratch folder");
        std::abort();
    }
    scratch() = pattern;
    fs::current_path(scratch());
    std::atexit(remove_scratch);
}

void put_file(const char* name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s in the scratch folder\n", name);
        std::abort();
    }
}

void remove_file(const char* name) {
    std::error_code ec;
    fs::remove(name, ec);
}

std::string file_bytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string sample_file(const char* name) {
    const fs::path path = fs::path(SUITE_SAMPLE_DIR) / name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "fuzz: the sample company file %s is missing (build the target sample_company)\n",
                     path.c_str());
        std::abort();
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace fuzz_support
