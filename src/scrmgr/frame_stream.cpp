/*
 * Turns the decoder's callbacks into events for the handler. feed and finish drive the decoder,
 * which calls back into command, outside and line_end. Line ends are only counted until content or
 * the end of output arrives; flush_line_ends then reports the run. start_content must come before
 * the handler call for the content, so that empty lines are reported ahead of what follows them.
 */
#include "scrmgr/frame_stream.hpp"

#include "platform/cp437.hpp"

#include <cstdio>

namespace scrmgr {

void FrameStream::outside(std::string_view bytes) {
    start_content();
    handler_({StreamEvent::Kind::outside, std::string(bytes), 0});
}

void FrameStream::command(std::string text) {
    start_content();
    // Added after start_content has cleared reads_, so the count belongs to this command alone.
    reads_ += handler_({StreamEvent::Kind::command, std::move(text), 0});
}

void FrameStream::flush_line_ends() {
    // The first line end closes the line that held the last record; the
    // ones the program wrote before each of its reads are no screen lines.
    int empty = line_ends_ - (seen_content_ ? 1 : 0) - reads_;
    // Four line ends after a command with one reply leave 4 - 1 - 1 = 2 and are reported; three
    // leave 1 and are dropped.
    if (empty >= 2) handler_({StreamEvent::Kind::empty_lines, {}, empty});
    line_ends_ = 0;
    reads_ = 0;
}

void FrameStream::start_content() {
    if (line_ends_ > 0) flush_line_ends();
    reads_ = 0;
    seen_content_ = true;
}

void FrameStream::feed(std::string_view bytes) { decoder_.feed(bytes, *this); }

void FrameStream::finish() {
    decoder_.finish(*this);
    if (line_ends_ > 0) flush_line_ends();
}

namespace {

std::string escaped_outside(std::string_view bytes) {
    std::string r;
    for (char c : bytes) {
        unsigned char b = static_cast<unsigned char>(c);
        // The backslash is escaped too, so that a literal one can't be mistaken for the start of
        // an escape.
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
        return "> " + platform::cp437_to_utf8(event.text);
    case StreamEvent::Kind::outside:
        return "[outside a frame: " + escaped_outside(event.text) + "]";
    case StreamEvent::Kind::empty_lines:
        return "[" + std::to_string(event.count) + " empty lines]";
    }
    return {};
}

}  // namespace scrmgr
