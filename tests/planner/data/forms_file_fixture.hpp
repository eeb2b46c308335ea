// DECFOR.OTH in a folder mapped to drive U:, and its records as the file
// holds them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace forms_test {

inline std::string padded(std::string text, std::size_t width = 50) {
    text.resize(width, ' ');
    return text;
}

// Record 1 of DECFOR.OTH holding N.
inline std::string count_record(int n) {
    std::string digits = std::to_string(n);
    return padded(std::string(10 - digits.size(), ' ') + digits);
}

// Records joined as the file holds them, each blank-padded to 50 and ended by CR LF.
inline std::string forms_bytes(const std::vector<std::string>& records) {
    std::string bytes;
    for (const std::string& r : records) bytes += padded(r) + "\r\n";
    return bytes;
}

class FormsDrive {
public:
    FormsDrive() {
        char pattern[] = "/tmp/others_test_XXXXXX";
        dir_ = ::mkdtemp(pattern);
        ::setenv("SUITE_DRIVE_U", dir_.c_str(), 1);
    }
    ~FormsDrive() {
        ::unsetenv("SUITE_DRIVE_U");
        std::filesystem::remove_all(dir_);
    }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void remove(const std::string& name) const { std::filesystem::remove(dir_ / name); }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

private:
    std::filesystem::path dir_;
};

// DECFOR.OTH on drive U:, written and read back by a test.
class FormsFileTest : public ::testing::Test {
protected:
    void store(const std::vector<std::string>& records) { drive.write("DECFOR.OTH", forms_bytes(records)); }
    std::string file() const { return drive.read("DECFOR.OTH"); }

    FormsDrive drive;
};

}  // namespace forms_test
