// DECFOR.OTH in a folder mapped to drive U:, and its records as the file
// holds them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support/temp_folder.hpp"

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

// Files on drive U:, by name.
class FormsDrive {
public:
    void write(const std::string& name, const std::string& bytes) const {
        test_support::TempFolder::write(folder_ / name, bytes);
    }
    std::string read(const std::string& name) const { return test_support::TempFolder::read(folder_ / name); }
    void remove(const std::string& name) const { std::filesystem::remove(folder_ / name); }
    bool exists(const std::string& name) const { return std::filesystem::exists(folder_ / name); }

private:
    test_support::TempFolder folder_{'U'};
};

// DECFOR.OTH on drive U:, written and read back by a test.
class FormsFileTest : public ::testing::Test {
protected:
    void store(const std::vector<std::string>& records) { drive.write("DECFOR.OTH", forms_bytes(records)); }
    std::string file() const { return drive.read("DECFOR.OTH"); }

    FormsDrive drive;
};

}  // namespace forms_test
