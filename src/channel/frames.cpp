/*
 * Splits a byte stream into framed commands and the text around them, handing both to a FrameSink
 * in stream order. The decoder is inside a frame, partway through a prefix or outside, and keeps
 * that state in members, so the input may be cut at any byte. finish has to follow the last feed,
 * or a command or text still held is not reported.
 */
#include "channel/frames.hpp"

#include <algorithm>
#include <utility>

namespace channel {

void FrameDecoder::flush_outside(FrameSink& sink) {
    if (outside_.empty()) return;
    sink.outside(outside_);
    outside_.clear();
}

void FrameDecoder::feed(std::string_view bytes, FrameSink& sink) {
    // What ends a command's run of text: the frame's end, or a line end
    // (a long command continues on the next line).
    static constexpr std::string_view command_stops{"\x01\r\n", 3};
    static_assert(command_stops[0] == frame_suffix);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (in_frame_) {
            // The command's text up to its next stop, at once.
            const std::size_t stop = std::min(bytes.find_first_of(command_stops, i), bytes.size());
            command_.append(bytes.substr(i, stop - i));
            // The loop's own step then passes over the stop, which is how line ends inside a frame
            // are dropped.
            i = stop;
            if (i < bytes.size() && bytes[i] == frame_suffix) {
                in_frame_ = false;
                sink.command(std::exchange(command_, {}));
            }
            continue;
        }
        const char c = bytes[i];
        if (prefix_seen_ > 0) {
            if (c == frame_prefix[prefix_seen_]) {
                in_frame_ = ++prefix_seen_ == frame_prefix.size();
                if (in_frame_) prefix_seen_ = 0;
                continue;
            }
            // Not a frame after all: the bytes of the prefix so far are text.
            outside_ += frame_prefix.substr(0, prefix_seen_);
            // The current byte is still judged below: of two \x13 in a row the first is text and
            // the second starts a new prefix.
            prefix_seen_ = 0;
        }
        if (c == '\r') continue;
        if (c == '\n') {
            flush_outside(sink);
            sink.line_end();
            continue;
        }
        if (c == frame_prefix[0]) {
            flush_outside(sink);
            prefix_seen_ = 1;
            continue;
        }
        outside_ += c;
    }
}

void FrameDecoder::finish(FrameSink& sink) {
    // Adds nothing inside a frame, where prefix_seen_ is 0.
    outside_ += frame_prefix.substr(0, prefix_seen_);
    prefix_seen_ = 0;
    if (in_frame_) {
        in_frame_ = false;
        sink.command(std::exchange(command_, {}));
    }
    flush_outside(sink);
}

std::vector<std::string> decode_frames(std::string_view bytes, std::string* outside) {
    struct Collect : FrameSink {
        std::vector<std::string> commands;
        std::string* outside_bytes = nullptr;
        void command(std::string text) override { commands.push_back(std::move(text)); }
        void outside(std::string_view b) override {
            if (outside_bytes) *outside_bytes += b;
        }
        void line_end() override {}
    } collect;
    collect.outside_bytes = outside;
    FrameDecoder decoder;
    decoder.feed(bytes, collect);
    decoder.finish(collect);
    // A member of a local is not moved on return by itself; without std::move the vector would be
    // copied.
    return std::move(collect.commands);
}

}  // namespace channel
