// Helpers for the other parties' forms tests: DECFOR.OTH and DECFOR.FUT in a
// folder mapped to drive U:, a model of company 5 in period 8, and a
// scripted screen manager.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "channel/channel.hpp"
#include "forms_file_fixture.hpp"
#include "planner/screens/planner_model.hpp"

namespace forms_test {

// A record of DECFOR.FUT (190 characters): code, P1, P2 blank, V1..V15 as F12.2.
inline std::string future_record(const std::string& code, const std::vector<double>& v) {
    std::string r = padded(code, 10);
    for (double x : v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%12.2f", x);
        r += buf;
    }
    return padded(r, 190);
}

inline std::string future_file(const std::vector<std::string>& records) {
    std::string bytes = padded(std::string(9, ' ') + std::to_string(records.size() + 1), 190) + "\r\n";
    for (const std::string& r : records) bytes += r + "\r\n";
    return bytes;
}

inline void set_up_model(planner::PlannerModel& m) {
    m.files.other_forms.assign("U:DECFOR.OTH");
    m.files.future_transactions.assign("U:DECFOR.FUT");
    m.calc.forms_company = 5;
    m.calc.forms_period = 8;
    const char* areas[] = {"North", "South", "East", "Head"};
    for (int a = 1; a <= 4; ++a) {
        m.names.area_name(a).assign(areas[a - 1]);
        m.names.area_name_length(a) = static_cast<int>(std::string(areas[a - 1]).size());
    }
    const char* currencies[] = {"Crown", "Peso", "Rand", "Dollar", "Euro"};
    for (int c = 1; c <= 5; ++c) {
        m.names.currency_name(c).assign(currencies[c - 1]);
        m.names.currency_name_length(c) = static_cast<int>(std::string(currencies[c - 1]).size());
    }
    m.names.product_name(1).assign("Xeno");
    m.names.product_name_length(1) = 4;
    m.names.product_name(2).assign("Yaro");
    m.names.product_name_length(2) = 4;
}

// The index of the first command equal to `command` at or after `from`, or -1.
inline int find_command(const std::vector<std::string>& commands, const std::string& command, int from = 0) {
    auto it = std::find(commands.begin() + from, commands.end(), command);
    return it == commands.end() ? -1 : static_cast<int>(it - commands.begin());
}

inline std::string error_command(const std::string& message) { return "ERROR,ERROR: " + padded(message, 70); }

// A model of company 5, period 8, forms files on drive U:, a scripted screen.
class FormsTest : public FormsFileTest {
protected:
    void SetUp() override { set_up_model(m); }
    void script(const std::vector<std::string>& replies) {
        for (const std::string& r : replies) t.add_reply(r);
    }
    std::vector<std::string> commands() const { return t.commands(); }

    planner::PlannerModel m;
    channel::MemoryTransport t;
    channel::Channel ch{t};
};

}  // namespace forms_test
