// Frames on the byte stream: each command travels as prefix, text, suffix,
// over lines of at most 79 characters. The one decoder of that stream, fed
// in pieces as they arrive (the screen manager) or all at once (tests).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace channel {

inline constexpr char frame_suffix = '\x01';
inline constexpr std::string_view frame_prefix = "\x13\xFF\x01";
inline constexpr std::size_t max_line = 79;

// What the decoder finds, in the order of the stream.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void command(std::string text) = 0;        // a frame's text, its line ends dropped
    virtual void outside(std::string_view bytes) = 0;  // bytes outside frames, up to a line end or a frame
    virtual void line_end() = 0;                       // a line feed outside a frame
};

class FrameDecoder {
public:
    // A frame split across calls is completed by a later one.
    void feed(std::string_view bytes, FrameSink& sink);
    // End of the stream: an unterminated frame is still a command, the
    // start of a prefix is bytes outside frames.
    void finish(FrameSink& sink);

private:
    void flush_outside(FrameSink& sink);
    bool in_frame_ = false;
    std::size_t prefix_seen_ = 0;  // bytes of a frame prefix seen so far
    std::string command_;
    std::string outside_;
};

// Splits a byte stream into the commands framed in it. Bytes outside frames
// are returned in `outside` when it is given (line ends excluded).
std::vector<std::string> decode_frames(std::string_view bytes, std::string* outside = nullptr);

}  // namespace channel
