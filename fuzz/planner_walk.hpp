// Whole cashplan runs over outside files: the sample company with some of
// its files replaced by the input, driven through a fixed walk (reports of
// everything, the home office's views, the other parties' forms list), and
// everything the run showed and printed checked.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "channel/channel.hpp"
#include "fuzz_support.hpp"
#include "layout_mutator.hpp"
#include "planner/app/session.hpp"
#include "planner/app/startup.hpp"
#include "platform/files.hpp"
#include "planner_fixture.hpp"
#include "screen_check.hpp"
#include "session_support.hpp"

namespace fuzz_support {

// The replies of three walks, one line each: print all; the home office's
// views of every currency and kind; the other parties' forms, listed.
inline const std::vector<std::string>& planner_walk(std::size_t which) {
    static const std::vector<std::string> walks[] = {
        reply_lines("RET\nC\nRET\n3\nRET\n5\nESC\nESC\n"),
        reply_lines("RET\nC\nRET\n2\nRET\n4\n5\n30\nRET\n0\nRET\n1\n0\nESC\nRET\n2\n0\nESC\nESC\n5\n30\nESC\nESC\nESC\n"),
        reply_lines("RET\nC\nRET\n1\nRET\n4\nRET\n2\nRET\n1\nESC\nESC\nESC\nESC\nESC\n"),
    };
    return walks[which % 3];
}

// The input split at the file separator: part i, or "" when it has fewer parts.
inline std::vector<std::string> input_parts(std::string_view input, std::size_t count) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (parts.size() + 1 < count) {
        const std::size_t at = input.find(file_separator, start);
        if (at == std::string_view::npos) break;
        parts.emplace_back(input.substr(start, at - start));
        start = at + file_separator.size();
    }
    parts.emplace_back(input.substr(std::min(start, input.size())));
    parts.resize(count);
    return parts;
}

// One run of the walk on the files now in the scratch folder; the run may
// refuse a file (FileError) or end at the walk's end (ChannelClosed).
inline void walk_planner_and_check(std::size_t which) {
    static planner::PlannerModel model;
    model = planner::PlannerModel{};
    channel::MemoryTransport transport(planner_walk(which));
    transport.check_reads(false);  // the walk's replies need not fit the screens a hostile file leads to
    channel::Channel ch(transport);
    bool loaded = true;
    try {
        planner::run_planner(model, ch, planner::run_session);
    } catch (const channel::ChannelClosed&) {
    } catch (const platform::FileError&) {
        loaded = false;
    }
    if (loaded) require_finite_results(model.calc);
    require_printable_screens(transport.commands());
    require_print_width(file_bytes("PRN"));
}

}  // namespace fuzz_support
