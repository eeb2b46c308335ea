// The terminal under the screen manager: ncursesw drawing of the in-memory
// screen (80 x 25, centred), keys and mouse, resize, release and restore.
#pragma once

#include "scrmgr/canvas.hpp"
#include "scrmgr/manager.hpp"

#include <optional>
#include <string>

namespace scrmgr {

class Terminal {
public:
    Terminal();   // takes the terminal over (throws when it cannot)
    ~Terminal();  // gives it back, whatever happened
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void draw(const Canvas& canvas, std::optional<std::pair<int, int>> caret, bool mouse);
    // Gives the terminal to the program for a while (e.g. a chart shown on
    // it); the next draw takes it back and redraws everything.
    void release();
    bool held() const { return held_; }
    // The key waiting on the keyboard, if any (call when stdin is readable).
    std::optional<Key> read_key();
    void resized();
    // Ends curses for good (idempotent); the destructor calls it too.
    void restore();

private:
    bool active_ = false;
    bool held_ = false;
    int top_ = 0, left_ = 0;
    bool too_small_ = false;
    bool resize_pending_ = false;
    void apply_resize();
};

// For fatal signals: put the terminal back with async-signal-safe calls only.
void restore_terminal_in_signal_handler();

}  // namespace scrmgr
