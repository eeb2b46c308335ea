#include "scrmgr/frame_stream.hpp"

#include "channel/channel.hpp"
#include "scrmgr/cp437.hpp"

#include <cstdio>

namespace scrmgr {

namespace {

constexpr char prefix0 = channel::frame_prefix[0];
constexpr char prefix1 = channel::frame_prefix[1];
constexpr char prefix2 = channel::frame_prefix[2];

}  // namespace

void FrameStream::flush_outside() {
    if (outside_.empty()) return;
    handler_({StreamEvent::Kind::outside, std::move(outside_), 0});
    outside_.clear();
}

void FrameStream::flush_line_ends() {
    // The first line end closes the line that held the last record; the
    // ones the program wrote before each of its reads are no screen lines.
    int empty = line_ends_ - (seen_content_ ? 1 : 0) - reads_;
    if (empty >= 2) handler_({StreamEvent::Kind::empty_lines, {}, empty});
    line_ends_ = 0;
    reads_ = 0;
}

void FrameStream::start_content() {
    if (line_ends_ > 0) flush_line_ends();
    reads_ = 0;
    seen_content_ = true;
}

void FrameStream::emit_command() {
    StreamEvent event{StreamEvent::Kind::command, std::move(command_), 0};
    command_.clear();
    reads_ += handler_(event);
}

void FrameStream::feed(std::string_view bytes) {
    for (char c : bytes) {
        switch (state_) {
        case State::in_frame:
            if (c == channel::frame_suffix) {
                state_ = State::outside;
                emit_command();
            } else if (c != '\r' && c != '\n') {
                command_ += c;
            }
            continue;
        case State::prefix1:
            if (c == prefix1) {
                state_ = State::prefix2;
                continue;
            }
            outside_ += prefix0;
            state_ = State::outside;
            break;
        case State::prefix2:
            if (c == prefix2) {
                state_ = State::in_frame;
                continue;
            }
            outside_ += prefix0;
            outside_ += prefix1;
            state_ = State::outside;
            break;
        case State::outside:
            break;
        }
        // Outside a frame.
        if (c == '\r') continue;
        if (c == '\n') {
            flush_outside();
            ++line_ends_;
            continue;
        }
        if (c == prefix0) {
            start_content();
            flush_outside();
            state_ = State::prefix1;
            continue;
        }
        if (outside_.empty()) start_content();
        outside_ += c;
    }
}

void FrameStream::finish() {
    if (state_ == State::prefix1) outside_ += prefix0;
    if (state_ == State::prefix2) {
        outside_ += prefix0;
        outside_ += prefix1;
    }
    bool unterminated = state_ == State::in_frame;
    state_ = State::outside;
    if (unterminated) emit_command();
    flush_outside();
    if (line_ends_ > 0) flush_line_ends();
}

namespace {

std::string escaped_outside(std::string_view bytes) {
    std::string r;
    for (char c : bytes) {
        unsigned char b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7f && c != '\\') {
            r += c;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", b);
            r += buf;
        }
    }
    return r;
}

}  // namespace

std::string describe(const StreamEvent& event) {
    switch (event.kind) {
    case StreamEvent::Kind::command:
        return "> " + cp437_to_utf8(event.text);
    case StreamEvent::Kind::outside:
        return "[outside a frame: " + escaped_outside(event.text) + "]";
    case StreamEvent::Kind::empty_lines:
        return "[" + std::to_string(event.count) + " empty lines]";
    }
    return {};
}

}  // namespace scrmgr
