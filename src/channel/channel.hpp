// The command channel to the screen manager: framed text commands out,
// key codes and field values in, one reply line per value.
#pragma once

#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace channel {

inline constexpr char frame_suffix = '\x01';
inline constexpr std::string_view frame_prefix = "\x13\xFF\x01";
inline constexpr std::size_t max_line = 79;

// The screen manager went away: standard input ended or standard output
// was closed. Programs stop at once without writing any data file.
struct ChannelClosed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Byte transport under the channel; real programs use the process's
// standard streams, tests use MemoryTransport.
class Transport {
public:
    virtual ~Transport() = default;
    virtual void write(std::string_view bytes) = 0;  // throws ChannelClosed
    virtual void flush() = 0;                        // throws ChannelClosed
    // One reply line without its line end; false at end of input.
    virtual bool read_line(std::string& line) = 0;
};

// Standard output (fd 1) and standard input (fd 0), unbuffered reads so a
// child never swallows bytes meant for someone else.
class StdioTransport : public Transport {
public:
    StdioTransport();
    void write(std::string_view bytes) override;
    void flush() override;
    bool read_line(std::string& line) override;

private:
    std::string out_;
};

// Scripted replies and captured output, for unit tests.
class MemoryTransport : public Transport {
public:
    explicit MemoryTransport(std::vector<std::string> replies = {});
    void write(std::string_view bytes) override { out_ += bytes; }
    void flush() override {}
    bool read_line(std::string& line) override;
    void add_reply(std::string line) { replies_.push_back(std::move(line)); }

    const std::string& output() const { return out_; }
    // The commands written so far, unframed, in order.
    std::vector<std::string> commands() const;
    std::size_t replies_left() const { return replies_.size(); }

private:
    std::deque<std::string> replies_;
    std::string out_;
};

class Channel {
public:
    explicit Channel(Transport& transport) : t_(transport) {}

    // Writes one command record.
    void send(std::string_view command);

    // Reply readers. Each first ends the current output line and flushes.
    std::string read_key();               // first 3 characters, blank-padded
    std::string read_text(std::size_t width);  // first width characters, blank-padded
    std::optional<double> read_real();    // nullopt when the line is not a number
    std::optional<int> read_int();        // nullopt when not a whole number in range
    std::string read_line();              // the raw line

    // Hands the commands written so far to the screen manager now, before
    // the next read (for instance before starting another program).
    void flush() { t_.flush(); }

    // End of the program's conversation: 56 empty lines and the final CR LF.
    // A record sent after them (TRAVONAL's MODE,3) follows on that CR LF.
    void finish_with_empty_lines();
    // Only the final CR LF (the program ends without clearing the screen).
    void finish();

private:
    void begin_read();
    Transport& t_;
    bool first_record_ = true;
    bool line_ended_ = false;  // the last line end written still stands for the next one
};

// finish() for a program stopping on an error: what was sent is still
// handed over, its line ended, and a screen manager already gone is no
// second error.
void finish_if_open(Channel& ch);

// Number layouts inside command texts.
std::string int_field(long long value);   // right-aligned in 11
std::string real_field(double value);     // right-aligned in 24, 15 significant digits

// Free-form number parsing used by the reply readers (exposed for the
// screens that parse field texts themselves). Rejects NaN, infinities
// and values too large for a double.
std::optional<double> parse_real(std::string_view text);
std::optional<int> parse_int(std::string_view text);

// Splits a byte stream into the commands framed in it (line ends inside a
// frame are dropped). Bytes outside frames are returned in `outside` when
// it is given (line ends excluded).
std::vector<std::string> decode_frames(std::string_view bytes, std::string* outside = nullptr);

}  // namespace channel
