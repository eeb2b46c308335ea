#include "scrmgr/headless.hpp"

#include "channel/commands.hpp"
#include "platform/process.hpp"
#include "scrmgr/face_support.hpp"
#include "scrmgr/frame_stream.hpp"
#include "scrmgr/reply_script.hpp"

#include <cerrno>
#include <csignal>
#include <ostream>
#include <unistd.h>

namespace scrmgr {

void decode_output(std::string_view bytes, std::ostream& out) {
    FrameStream stream([&](const StreamEvent& e) {
        out << describe(e) << '\n';
        if (e.kind != StreamEvent::Kind::command) return 0;
        // Without the replies we cannot tell whether a second read follows.
        channel::ReplyShape shape = channel::reply_shape(e.text);
        return shape == channel::ReplyShape::none ? 0 : 1;
    });
    stream.feed(bytes);
    stream.finish();
}

namespace {

class ScriptedReplies {
public:
    ScriptedReplies(ReplyScript script, int to_child, std::ostream& out)
        : script_(std::move(script)), to_child_(to_child), out_(out) {}

    // Answers one command as the reply table says; the number of replies sent.
    // Both replies of a command go in one write, so that the program reads
    // them with one wake-up instead of one each.
    int answer(std::string_view command) {
        channel::ReplyShape shape = channel::reply_shape(command);
        if (shape == channel::ReplyShape::none) return 0;
        std::string replies;
        int sent = 0;
        if (std::optional<std::string> first = next_reply(replies)) {
            sent = 1;
            if (channel::second_reply_follows(shape, *first) && next_reply(replies)) sent = 2;
        }
        // A child that has already gone away simply misses the replies.
        if (!replies.empty() && to_child_ >= 0) write_all(to_child_, replies);
        if (script_ended_) close_input();
        return sent;
    }

    void close_input() {
        if (to_child_ < 0) return;
        ::close(to_child_);
        to_child_ = -1;
    }

private:
    // The script's next line, added to `replies`; nullopt once it has ended.
    std::optional<std::string> next_reply(std::string& replies) {
        if (to_child_ < 0 || script_ended_) return std::nullopt;
        std::optional<std::string> line = script_.next();
        if (!line) {
            out_ << "[script ended: the program's input is closed]" << '\n';
            script_ended_ = true;
            return std::nullopt;
        }
        out_ << "< " << *line << '\n';
        replies += *line;
        replies += '\n';
        return line;
    }

    ReplyScript script_;
    bool script_ended_ = false;
    int to_child_;
    std::ostream& out_;
};

void describe_exit(int status, std::ostream& out) {
    if (status > 128 && status < 128 + 65)
        out << "[ended by signal " << status - 128 << "]" << '\n';
    else
        out << "[exit status " << status << "]" << '\n';
}

}  // namespace

int run_script(const Options& options, std::ostream& out) {
    ReplyScript script = ReplyScript::load(options.script_path);
    std::signal(SIGPIPE, SIG_IGN);
    std::optional<platform::PipedChild> child =
        platform::start_on_pipes(options.program, options.args, options.environment);
    if (!child) {
        out << "[cannot start " << options.program << "]" << '\n';
        return 127;
    }
    ScriptedReplies replies(std::move(script), child->to_child, out);
    FrameStream stream([&](const StreamEvent& e) {
        out << describe(e) << '\n';
        return e.kind == StreamEvent::Kind::command ? replies.answer(e.text) : 0;
    });

    char buffer[4096];
    for (;;) {
        // The transcript is handed on whenever we wait for the program, so
        // it stays in step with what the program writes on its own.
        out.flush();
        ssize_t n = ::read(child->from_child, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        stream.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    stream.finish();
    ::close(child->from_child);
    replies.close_input();
    int status = platform::wait_for_child(child->pid);
    describe_exit(status, out);
    out.flush();
    return status;
}

}  // namespace scrmgr
