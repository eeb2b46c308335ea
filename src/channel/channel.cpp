#include "channel/channel.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace channel {

namespace {

// The text without the blanks, tabs and carriage returns around it, in a
// buffer of its own that the number readers may change. Every number field
// is drawn and read through here, so a short text (all the programs' are)
// is held on the stack, not on the heap.
class TrimmedCopy {
public:
    explicit TrimmedCopy(std::string_view s) {
        std::size_t b = 0, e = s.size();
        while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
        while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
        size_ = e - b;
        if (size_ < sizeof small_) {
            if (size_ > 0) std::memcpy(small_, s.data() + b, size_);  // an empty view may have no data
            small_[size_] = '\0';  // as a string's: a reader may look one past the end
            data_ = small_;
        } else {
            large_.assign(s.substr(b, size_));
            data_ = large_.data();
        }
    }
    TrimmedCopy(const TrimmedCopy&) = delete;
    TrimmedCopy& operator=(const TrimmedCopy&) = delete;
    char* data() { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    char* begin() { return data_; }
    char* end() { return data_ + size_; }

private:
    char small_[65];
    std::string large_;
    char* data_ = small_;
    std::size_t size_ = 0;
};

// As printf's "%*s": blanks in front up to `width`, a longer text whole.
std::string right_aligned(std::string_view text, std::size_t width) {
    std::string field(text.size() < width ? width - text.size() : 0, ' ');
    field.append(text);
    return field;
}

std::string padded(std::string_view s, std::size_t width) {
    std::string r(s.substr(0, std::min(width, s.size())));
    r.resize(width, ' ');
    return r;
}

}  // namespace

StdioTransport::StdioTransport() {
    // A closed pipe must surface as a write error, not kill us silently.
    std::signal(SIGPIPE, SIG_IGN);
}

void StdioTransport::write(std::string_view bytes) {
    out_ += bytes;
    if (out_.size() > 8192) flush();
}

void StdioTransport::flush() {
    std::size_t done = 0;
    while (done < out_.size()) {
        ssize_t n = ::write(1, out_.data() + done, out_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            out_.clear();
            throw ChannelClosed("standard output to the screen manager is closed");
        }
        done += static_cast<std::size_t>(n);
    }
    out_.clear();
}

bool StdioTransport::read_line(std::string& line) {
    line.clear();
    for (;;) {
        const char* start = in_ + in_begin_;
        const std::size_t available = in_end_ - in_begin_;
        if (const void* end = std::memchr(start, '\n', available)) {
            const auto n = static_cast<std::size_t>(static_cast<const char*>(end) - start);
            line.append(start, n);
            in_begin_ += n + 1;
            break;
        }
        line.append(start, available);
        in_begin_ = in_end_ = 0;
        ssize_t n = ::read(0, in_, sizeof in_);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return !line.empty();
        in_end_ = static_cast<std::size_t>(n);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

MemoryTransport::MemoryTransport(std::vector<std::string> replies)
    : replies_(replies.begin(), replies.end()) {}

bool MemoryTransport::read_line(std::string& line) {
    if (replies_.empty()) return false;
    line = replies_.front();
    replies_.pop_front();
    return true;
}

std::vector<std::string> MemoryTransport::commands() const { return decode_frames(out_); }

void Channel::mismatch(const std::string& what) const {
    if (t_.checks_reads()) throw ReadMismatch(what);
}

void Channel::await_replies_of(std::string_view command) {
    if (awaited_ != ReplyShape::none)
        mismatch("\"" + std::string(command) + "\" sent before the replies to the command before it were read");
    awaited_ = reply_shape(command);
    first_read_ = false;
}

void Channel::note_read(std::string_view line) {
    if (awaited_ == ReplyShape::none) return;
    if (!first_read_ && second_reply_follows(awaited_, line)) {
        first_read_ = true;
        return;
    }
    awaited_ = ReplyShape::none;
}

void Channel::send(std::string_view command) {
    await_replies_of(command);
    // Both buffers are the channel's own, reused: a run sends thousands of
    // commands, and fresh strings for each cost more than the copying.
    std::string& frame = frame_buffer_;
    frame.clear();
    frame += frame_prefix;
    frame += command;
    // A suffix byte inside the text (from a name in a data file, say) would end
    // the frame early and let the rest pass for commands of its own.
    for (std::size_t at = frame.find(frame_suffix, frame_prefix.size()); at != std::string::npos;
         at = frame.find(frame_suffix, at + 1))
        frame[at] = ' ';
    frame += frame_suffix;
    std::string& bytes = bytes_buffer_;
    bytes.clear();
    if (!first_record_ && !line_ended_) bytes += "\r\n";
    first_record_ = false;
    line_ended_ = false;
    // A line carries at most 79 characters; a longer frame continues on the next.
    const std::string_view whole = frame;
    for (std::size_t pos = 0; pos < whole.size(); pos += max_line) {
        if (pos > 0) bytes += "\r\n";
        bytes += whole.substr(pos, max_line);
    }
    t_.write(bytes);
}

void Channel::begin_read() {
    if (!line_ended_) t_.write("\r\n");
    line_ended_ = false;
    t_.flush();
}

std::string Channel::read_line() {
    if (awaited_ == ReplyShape::none) mismatch("a reply read that no command sent gives");
    begin_read();
    std::string line;
    if (!t_.read_line(line)) throw ChannelClosed("input from the screen manager ended");
    note_read(line);
    return line;
}

Reply Channel::read_reply() {
    const ReplyShape shape = awaited_;
    Reply reply{read_line(), std::nullopt};
    if (second_reply_follows(shape, reply.first)) reply.second = read_line();
    return reply;
}

std::string Reply::key() const { return padded(first, 3); }

std::string Reply::text(std::size_t width) const { return padded(second.value_or(std::string()), width); }

std::optional<double> Reply::real() const { return second ? parse_real(*second) : std::nullopt; }

std::optional<int> Reply::whole() const { return second ? parse_int(*second) : std::nullopt; }

std::string Channel::read_key() { return padded(read_line(), 3); }

std::string Channel::read_text(std::size_t width) { return padded(read_line(), width); }

std::optional<double> Channel::read_real() { return parse_real(read_line()); }

std::optional<int> Channel::read_int() { return parse_int(read_line()); }

void Channel::finish() {
    t_.write("\r\n");
    t_.flush();
}

void finish_if_open(Channel& ch) {
    try {
        ch.finish();
    } catch (const ChannelClosed&) {
    }
}

void Channel::finish_with_empty_lines() {
    // 56 empty records, each after its line end, then the line end at exit.
    // When the program still sends a record after them, that last line end
    // is the one before it, not a 57th empty line.
    std::string bytes;
    for (int i = 0; i < 56; ++i) bytes += "\r\n";
    bytes += "\r\n";
    t_.write(bytes);
    t_.flush();
    line_ended_ = true;
}

std::string int_field(long long value) {
    // printf's "%11lld" without its format parsing.
    char buf[32];
    return right_aligned({buf, std::to_chars(buf, buf + sizeof buf, value).ptr}, 11);
}

std::string real_field(double value) {
    if (!std::isfinite(value)) {
        return std::string(24, '*');
    }
    if (value == 0.0) {
        // A negative zero is still shown as zero ("%24.15f" of 0).
        return "       0.000000000000000";
    }
    // printf's "%.14e", "%24.*f" and "%24.14E" (to_chars is as exact), without
    // its format parsing: every value of every table passes here.
    char buf[400];
    // The layout follows the value as rounded to 15 digits, so a carry
    // (9.99...95 -> 10.0...) moves it on instead of showing a 16th digit.
    std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    char* e = static_cast<char*>(std::memchr(buf, 'e', static_cast<std::size_t>(r.ptr - buf)));
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exponent);
    if (exponent >= -1 && exponent < 15) {
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 14 - exponent);
        return right_aligned({buf, r.ptr}, 24);
    }
    *e = 'E';
    return right_aligned({buf, r.ptr}, 24);
}

std::optional<double> parse_real(std::string_view text) {
    TrimmedCopy s(text);
    if (s.empty()) return std::nullopt;
    // Fortran-style exponent letters are accepted as well.
    for (char& c : s)
        if (c == 'd' || c == 'D') c = 'E';
    const char* b = s.data();
    if (*b == '+') ++b;
    if (*b == '-' && b != s.data()) return std::nullopt;  // "+-3" is no number
    double v = 0;
    auto [p, ec] = std::from_chars(b, s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    // Reject the spelled-out specials outright (from_chars accepts "inf"/"nan").
    for (char c : s)
        if (std::isalpha(static_cast<unsigned char>(c)) && c != 'E' && c != 'e') return std::nullopt;
    return v;
}

std::optional<int> parse_int(std::string_view text) {
    TrimmedCopy s(text);
    if (s.empty()) return std::nullopt;
    const char* b = s.data();
    if (*b == '+') ++b;
    if (*b == '-' && b != s.data()) return std::nullopt;
    int v = 0;
    auto [p, ec] = std::from_chars(b, s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace channel
