// A program's output as the transcript shows it: the commands and the bytes
// outside frames that the channel's frame decoder finds, and the runs of
// empty lines between them, in the order they arrive.
#pragma once

#include "channel/frames.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace scrmgr {

struct StreamEvent {
    enum class Kind { command, outside, empty_lines };
    Kind kind;
    std::string text;  // command text or the raw bytes outside frames
    int count = 0;     // empty lines
};

// Each event goes to the handler the moment it is complete. For a command
// the handler returns how many replies the program will read after it:
// each read ends the current line first, so those line ends are not
// empty lines of the screen.
using EventHandler = std::function<int(const StreamEvent&)>;

class FrameStream : private channel::FrameSink {
public:
    explicit FrameStream(EventHandler handler) : handler_(std::move(handler)) {}
    // Decodes what arrived; a frame split across calls is completed later.
    void feed(std::string_view bytes);
    // End of output: whatever is left (an unterminated frame is a command).
    void finish();

private:
    void command(std::string text) override;
    void outside(std::string_view bytes) override;
    void line_end() override { ++line_ends_; }
    void start_content();
    void flush_line_ends();

    EventHandler handler_;
    channel::FrameDecoder decoder_;
    int line_ends_ = 0;
    int reads_ = 0;
    bool seen_content_ = false;
};

// The stream's events as readable transcript lines ("> CMD", "[56 empty lines]").
std::string describe(const StreamEvent& event);

}  // namespace scrmgr
