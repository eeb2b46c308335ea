// Small fixtures for the TRAVONAL tests: a private current folder, history
// and company files written record by record, and scripted screen replies.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "channel/channel.hpp"
#include "grapher/graph_model.hpp"
#include "test_support/company.hpp"
#include "test_support/temp_folder.hpp"

namespace graph_test {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& p) { return test_support::TempFolder::read(p); }
// Lines without their CR LF.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

// Runs the test in a fresh current folder, removed afterwards.
class InTempFolder : public ::testing::Test {
protected:
    const fs::path& dir() const { return folder_.path(); }
    // A stand-in graph program in the data folder, used because the setting
    // names it (a copy there is never run otherwise).
    void install_graph_program_here(const std::string& body) {
        std::ofstream("HSGRUN.EXE") << "#!/bin/sh\n" << body << "\n";
        fs::permissions("HSGRUN.EXE", fs::perms::owner_all);
        graph_program_.emplace("SUITE_GRAPH_PROGRAM", (dir() / "HSGRUN.EXE").string());
    }

private:
    test_support::TempFolder folder_;
    std::optional<test_support::ScopedEnv> graph_program_;
};

// A history file: record 1 holds N; every other value comes from `values`
// keyed by (period, K, place), 0 when absent.
struct History {
    int periods = 0;
    std::map<std::tuple<int, int, int>, double> values;

    void set(int period, int k, int product, int area, double v) { values[{period, k, 3 * (product - 1) + area}] = v; }
    void set_place(int period, int k, int place, double v) { values[{period, k, place}] = v; }

    std::string bytes(int record_limit = -1) const {
        const int records = 1 + 39 * std::max(0, periods);
        std::string out(static_cast<std::size_t>(48 * records), '\0');
        const std::int32_t n = periods;
        std::memcpy(out.data(), &n, 4);
        for (const auto& [key, v] : values) {
            const auto [p, k, place] = key;
            const std::size_t record = static_cast<std::size_t>(39 * (p - 1) + 1 + k);
            std::memcpy(out.data() + 48 * (record - 1) + 8 * static_cast<std::size_t>(place - 1), &v, 8);
        }
        if (record_limit >= 0) out.resize(static_cast<std::size_t>(48 * record_limit));
        return out;
    }
    void write(const fs::path& p, int record_limit = -1) const {
        std::ofstream(p, std::ios::binary) << bytes(record_limit);
    }
};

// The company of the TRAVONAL tests, in `folder`: the names are what the
// program reads of it.
inline void write_company(const fs::path& folder) {
    test_support::write_company(folder, {.company = R"(
        1  "HOME CORP"/48
        2  "NORTHLAND"/16 "SOUTHLAND"/16 "EASTLAND"/16   # area names
        3  "HOMECUR"/12
        4  "CROWN"/12 "MARK"/12 "TAEL"/12                # currencies 1 to 3
        5  "WIDGET"/16 "GADGET"/16                       # products
        9  0                                             # currency 5 not in use
    )"});
}

inline shared::NameTable names_for_test() {
    shared::NameTable t;
    const char* areas[] = {"NORTHLAND", "SOUTHLAND", "EASTLAND", "HOME CORP"};
    for (int a = 1; a <= 4; ++a) {
        t.area_name(a).assign(areas[a - 1]);
        t.area_name_length(a) = static_cast<int>(std::strlen(areas[a - 1]));
    }
    t.product_name(1).assign("WIDGET");
    t.product_name_length(1) = 6;
    t.product_name(2).assign("GADGET");
    t.product_name_length(2) = 6;
    return t;
}

// A channel over scripted replies; `commands()` gives what was sent.
struct Screen {
    channel::MemoryTransport transport;
    channel::Channel ch{transport};
    explicit Screen(std::vector<std::string> replies = {}) : transport(std::move(replies)) {}
    std::vector<std::string> commands() const { return transport.commands(); }
};

// Scripted replies that also note, at every flush, the commands handed to
// the screen manager so far and whether the file `marker` exists by then.
struct FlushWatcher : channel::MemoryTransport {
    using channel::MemoryTransport::MemoryTransport;
    struct Flush {
        std::vector<std::string> commands;
        bool marker_seen;
    };
    std::string marker;
    std::vector<Flush> flushes;
    void flush() override { flushes.push_back({commands(), !marker.empty() && fs::exists(marker)}); }
};

}  // namespace graph_test
