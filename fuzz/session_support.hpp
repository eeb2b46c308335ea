// The session harnesses: a whole program run on the sample company with
// the screen manager's replies taken from the input, one per line.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.hpp"

namespace fuzz_support {

inline std::vector<std::string> reply_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size() && lines.size() < 4000) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The sample company's files, put back before every run; no graph program
// along PATH and no settings that would send reports or files elsewhere.
inline void fresh_sample_company(std::initializer_list<const char*> files) {
    enter_scratch_folder();
    static const bool environment_set = [] {
        ::setenv("PATH", "", 1);
        for (const char* name : {"SUITE_SCREEN", "SUITE_PRINTER", "SUITE_DRIVE_A", "SUITE_DRIVE_B", "SUITE_DRIVE_C"})
            ::unsetenv(name);
        return true;
    }();
    (void)environment_set;
    for (const char* f : {"COMPANY.DAT", "COMPANY.EST", "DECFOR.TXT", "DECFOR.FUT", "COMPANY.DBK", "DECFOR.OTH",
                          "PRN", "G.TMP", "G1.HSD"})
        remove_file(f);
    for (const char* f : files) put_file(f, sample_file(f));
}

}  // namespace fuzz_support
