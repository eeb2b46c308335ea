// The command channel to the screen manager: framed text commands out,
// key codes and field values in, one reply line per value.
#pragma once

#include "channel/commands.hpp"
#include "channel/frames.hpp"
#include "channel/keys.hpp"

#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace channel {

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
    // Whether a read that does not follow the reply table is a fault to
    // report (tests) rather than one to let pass (a running program).
    virtual bool checks_reads() const { return false; }
};

// A program read what the reply table does not give, or sent its next
// command before reading all it gives (raised only by checking transports).
struct ReadMismatch : std::logic_error {
    using std::logic_error::logic_error;
};

// Standard output (fd 1) and standard input (fd 0). Replies are read
// through a buffer: standard input belongs to the program alone (every
// program it starts gets its own input), so nothing read ahead is lost.
class StdioTransport : public Transport {
public:
    StdioTransport();
    void write(std::string_view bytes) override;
    void flush() override;
    bool read_line(std::string& line) override;

private:
    std::string out_;
    char in_[4096];
    std::size_t in_begin_ = 0;  // unread replies are in_[in_begin_, in_end_)
    std::size_t in_end_ = 0;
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
    // Every read is checked against the reply table unless this turns it off
    // (for tests of the bare line readers).
    void check_reads(bool on) { checks_ = on; }
    bool checks_reads() const override { return checks_; }

private:
    std::deque<std::string> replies_;
    std::string out_;
    bool checks_ = true;
};

// The replies to one command, read as the reply table gives them.
struct Reply {
    std::string first;                  // the key, or the only value
    std::optional<std::string> second;  // what the table gives after that first line

    std::string key() const;                    // the first line as a key code (3 characters)
    std::string text(std::size_t width) const;  // the second line, blank-padded or cut; blanks when none
    std::optional<double> real() const;         // the second line as a number, if it is one
    std::optional<int> whole() const;           // the second line as a whole number, if it is one
};

class Channel {
public:
    explicit Channel(Transport& transport) : t_(transport) {}

    // Writes one command record.
    void send(std::string_view command);

    // The replies to the last command sent, as many lines as the reply
    // table gives it (after INPUT: the key and, unless Esc, the value).
    Reply read_reply();

    // Readers of a single reply line. Each first ends the current output
    // line and flushes.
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
    void await_replies_of(std::string_view command);
    void note_read(std::string_view line);
    void mismatch(const std::string& what) const;
    Transport& t_;
    ReplyShape awaited_ = ReplyShape::none;  // the replies of the last command still to read
    bool first_read_ = false;                // of those, the first line is read
    bool first_record_ = true;
    bool line_ended_ = false;  // the last line end written still stands for the next one
    std::string frame_buffer_, bytes_buffer_;  // send's working space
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

}  // namespace channel
