#include "channel/frames.hpp"

#include <utility>

namespace channel {

namespace {

constexpr char prefix0 = frame_prefix[0];
constexpr char prefix1 = frame_prefix[1];
constexpr char prefix2 = frame_prefix[2];

}  // namespace

void FrameDecoder::flush_outside(FrameSink& sink) {
    if (outside_.empty()) return;
    sink.outside(outside_);
    outside_.clear();
}

void FrameDecoder::feed(std::string_view bytes, FrameSink& sink) {
    for (char c : bytes) {
        switch (state_) {
        case State::in_frame:
            if (c == frame_suffix) {
                state_ = State::outside;
                sink.command(std::exchange(command_, {}));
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
        // Outside a frame (the byte that broke off a prefix included).
        if (c == '\r') continue;
        if (c == '\n') {
            flush_outside(sink);
            sink.line_end();
            continue;
        }
        if (c == prefix0) {
            flush_outside(sink);
            state_ = State::prefix1;
            continue;
        }
        outside_ += c;
    }
}

void FrameDecoder::finish(FrameSink& sink) {
    if (state_ == State::prefix1) outside_ += prefix0;
    if (state_ == State::prefix2) {
        outside_ += prefix0;
        outside_ += prefix1;
    }
    const bool unterminated = state_ == State::in_frame;
    state_ = State::outside;
    if (unterminated) sink.command(std::exchange(command_, {}));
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
    return std::move(collect.commands);
}

}  // namespace channel
