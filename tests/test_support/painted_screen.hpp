// The screen a browser page shows, painted from the web face's frames as
// the page's script paints it: a "full" frame sets every cell, a "cells"
// frame the ones it names. A cell outside the 80 x 25 screen is passed
// over, so a wrong frame shows as a wrong screen, never as a crash.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace test_support {

class PaintedScreen {
public:
    // Any message of the page's socket; only "full" and "cells" paint.
    void paint(const nlohmann::json& frame) {
        if (!frame.is_object() || !frame.contains("t")) return;
        if (frame["t"] == "full") {
            const nlohmann::json& glyphs = frame.at("g");
            for (std::size_t i = 0; i < cells_.size() && i < glyphs.size(); ++i) cells_[i] = glyphs[i];
        } else if (frame["t"] == "cells") {
            for (const nlohmann::json& c : frame.at("c")) {
                const std::size_t at = c.at(0).get<std::size_t>();
                if (at < cells_.size()) cells_[at] = c.at(1);
            }
        }
    }
    // The 25 rows of 80 cells, one after another.
    std::string text() const {
        std::string screen;
        for (const std::string& c : cells_) screen += c;
        return screen;
    }

private:
    std::vector<std::string> cells_ = std::vector<std::string>(80 * 25, " ");
};

}  // namespace test_support
