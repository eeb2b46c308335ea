/*
 * Runs a program on pipes and connects its output to a screen manager and the terminal. The main
 * loop feeds output to a FrameStream, whose handler executes each command and writes the replies
 * back; a command that needs a key calls into Session, which waits on the program, its errors, the
 * keyboard and the signal pipe together. Signals and a vanished program leave that nested wait as
 * exceptions, caught in run_interactive. There the terminal is restored first, then the child is
 * reaped, and messages are printed last.
 */
#include "scrmgr/interactive.hpp"

#include "scrmgr/child_options.hpp"

#include "platform/process.hpp"
#include "scrmgr/face_support.hpp"
#include "scrmgr/frame_stream.hpp"
#include "scrmgr/manager.hpp"
#include "scrmgr/screen_library.hpp"
#include "scrmgr/terminal.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace scrmgr {

namespace {

// Self-pipe: signal handlers only write the signal number here.
int signal_pipe[2] = {-1, -1};
// Zero means there is no child to signal. It is set once the program runs and cleared after it is
// reaped, because its pid may then be reused.
volatile sig_atomic_t child_pid_for_handler = 0;

// The handler can interrupt code that is about to look at errno, so the value is put back after
// the write.
void on_signal(int sig) {
    int saved = errno;
    unsigned char b = static_cast<unsigned char>(sig);
    ssize_t ignored = ::write(signal_pipe[1], &b, 1);
    (void)ignored;
    errno = saved;
}

// The terminal comes first, since nothing else runs after a crash. With the default action back in
// place, raising the signal again ends this process with the status of the original signal.
void on_fatal_signal(int sig) {
    restore_terminal_in_signal_handler();
    if (child_pid_for_handler > 0) ::kill(child_pid_for_handler, SIGTERM);
    std::signal(sig, SIG_DFL);
    ::raise(sig);
}

void install_signal_handlers() {
    // Non-blocking ends keep the handler from hanging on a full pipe and let handle_signals read
    // until nothing is left. Close-on-exec keeps both ends out of the program that is started.
    if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot create the signal pipe");
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    // Restarting covers plain reads and writes, but poll still returns EINTR; the next poll then
    // finds the signal's byte in the pipe.
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH}) ::sigaction(sig, &sa, nullptr);
    // Writing replies to a program that has gone must fail with an error, not end this process.
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction fatal {};
    fatal.sa_handler = on_fatal_signal;
    sigemptyset(&fatal.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(sig, &fatal, nullptr);
}

struct Interrupted {
    int signal;
};
struct ChildGone {};

// Everything the loop watches: the program's output and errors, the
// keyboard, the signal pipe.
class Session : public KeySource {
public:
    Session(Terminal& terminal, platform::PipedChild child)
        : terminal_(terminal), child_(child), errors_(child.errors_from_child) {}

    // Called from within Manager::execute while a command waits for input. A Ctrl-C key takes the
    // same way out as a real SIGINT, and a resize redraws without ending the wait.
    Key next_key(const Manager& screen) override {
        screen_ = &screen;
        redraw();
        for (;;) {
            if (std::optional<Key> k = terminal_.read_key()) {
                if (k->kind == Key::Kind::interrupt) throw Interrupted{SIGINT};
                if (k->kind == Key::Kind::resize) {
                    redraw();
                    continue;
                }
                if (k->kind == Key::Kind::none) continue;
                return *k;
            }
            wait(true);
        }
    }

    // Reads what the program wrote; empty at its end. While it runs
    // without waiting for us, the terminal is handed to it after a pause.
    std::string read_output() {
        for (;;) {
            // Output can also arrive while next_key waits, so it is collected in pending_output_
            // and handed over here. It is checked before output_closed_, so the last bytes are
            // delivered before the empty string that means the end.
            if (!pending_output_.empty()) return std::exchange(pending_output_, {});
            if (output_closed_) return {};
            // The 100 ms limit applies only while the terminal is held; once it is released, the
            // wait has no limit.
            bool got = wait(false, terminal_.held() ? 100 : -1);
            if (!got && terminal_.held()) terminal_.release();
        }
    }

    void redraw() {
        if (screen_ != nullptr) terminal_.draw(screen_->render(), screen_->caret(), screen_->mouse_enabled());
    }
    void set_screen(const Manager& m) { screen_ = &m; }
    const std::string& errors() const { return errors_.text(); }
    void drain_errors() { errors_.drain(); }

private:
    // Waits for something; true when program output arrived.
    bool wait(bool for_key, int timeout_ms = -1) {
        // Four slots suffice: the signal pipe is always in slot 0, and output, errors and keyboard
        // follow if they are watched. With the output closed, errors move up to slot 1, hence the
        // remembered indexes.
        pollfd fds[4];
        int n = 0;
        fds[n++] = {signal_pipe[0], POLLIN, 0};
        int out_at = -1, err_at = -1, key_at = -1;
        // A pipe at its end would make poll return at once every time, so it is no longer watched.
        if (!output_closed_) {
            out_at = n;
            fds[n++] = {child_.from_child, POLLIN, 0};
        }
        if (errors_.fd() >= 0) {
            err_at = n;
            fds[n++] = {errors_.fd(), POLLIN, 0};
        }
        if (for_key) {
            key_at = n;
            fds[n++] = {0, POLLIN, 0};
        }
        int rc = ::poll(fds, static_cast<nfds_t>(n), timeout_ms);
        if (rc < 0 && errno == EINTR) return false;
        if (rc <= 0) return false;
        if (fds[0].revents & POLLIN) handle_signals();
        if (err_at >= 0 && fds[err_at].revents) errors_.read_some();
        bool got = false;
        // Any event counts, not just POLLIN: a hangup without data must also lead to a read, which
        // is how the end is noticed.
        if (out_at >= 0 && fds[out_at].revents) {
            got = read_child_output(child_.from_child, pending_output_, output_closed_);
            // The program ended (or wrote) while we waited for a key of
            // a read it is no longer making.
            if (for_key && output_closed_) throw ChildGone{};
        }
        (void)key_at;
        return got;
    }

    void handle_signals() {
        unsigned char b;
        while (::read(signal_pipe[0], &b, 1) == 1) {
            if (b == SIGWINCH) {
                terminal_.resized();
                // While the terminal is released the screen is not drawn over what the program
                // shows.
                if (terminal_.held()) redraw();
            } else {
                // The exception leaves the loop at once, so signal bytes behind this one stay
                // unread.
                throw Interrupted{b};
            }
        }
    }

    Terminal& terminal_;
    platform::PipedChild child_;
    const Manager* screen_ = nullptr;
    std::string pending_output_;
    bool output_closed_ = false;
    ChildErrors errors_;
};

}  // namespace

// What a participant lost when the run was cut short: the planner keeps
// its changes in memory until it ends normally.
static std::string ending_words(int signal, const std::string& program) {
    const std::string why = signal == SIGINT   ? "interrupted (Ctrl-C)"
                            : signal == SIGHUP ? "the terminal was lost"
                                               : "stopped by signal " + std::to_string(signal);
    // Only the last part of the path counts, so the program is recognized from whichever folder it
    // was started.
    const std::string name = std::filesystem::path(program).filename().string();
    if (name == "cashplan")
        return why + ": the planner was stopped; the changes of this run (assumptions, estimates, exchange rates) "
                     "were not saved; other parties' forms already stored are kept";
    if (name == "TRAVONAL")
        return why + ": the chart program was stopped; worksheets and charts written before are kept";
    return why + ": " + name + " was stopped; what it had not saved is lost";
}

int run_interactive(const Options& options) {
    if (!::isatty(0) || !::isatty(1)) throw std::runtime_error("the terminal screen manager needs a terminal; use --script");
    ScreenLibrary library;
    std::string folder = screens_folder(options);
    load_libraries(library, folder);
    // Handlers are in place before the program starts, so a signal during startup is already
    // caught. Screens are loaded earlier still, so a failure there leaves no child behind.
    install_signal_handlers();

    std::vector<std::string> environment = options.environment;
    environment.push_back("SUITE_SCREEN=interactive");
    std::optional<platform::PipedChild> child = platform::start_on_pipes(options.program, options.args, environment, true);
    if (!child) throw std::runtime_error("cannot start " + options.program);
    child_pid_for_handler = child->pid;

    Manager manager(library, folder);
    {
        std::error_code ec;
        manager.set_drive_context(std::filesystem::current_path(ec).string(), drive_map(options));
    }
    std::optional<int> interrupted;
    std::string failure;
    std::string errors;
    int status = 0;
    {
        // This block ends before anything is printed to cerr, so the messages don't land on a
        // drawn screen.
        Terminal terminal;
        Session session(terminal, *child);
        session.set_screen(manager);
        try {
            FrameStream stream([&](const StreamEvent& e) {
                if (e.kind != StreamEvent::Kind::command) return 0;
                std::vector<std::string> replies = manager.execute(e.text, session);
                std::string bytes;
                for (const std::string& r : replies) bytes += r + "\n";
                if (!bytes.empty()) write_all(child->to_child, bytes);
                // The reply count tells the stream how many of the following line ends belong to
                // the program's reads.
                return static_cast<int>(replies.size());
            });
            for (;;) {
                std::string out = session.read_output();
                if (out.empty()) break;
                stream.feed(out);
                session.redraw();
            }
            stream.finish();
        } catch (const Interrupted& i) {
            interrupted = i.signal;
        } catch (const ChildGone&) {
        } catch (const std::exception& e) {
            failure = e.what();
        }
        terminal.restore();
        // A program that ended its own output is not stopped, only waited for.
        if (interrupted || !failure.empty()) stop_child(child->pid);
        ::close(child->to_child);
        ::close(child->from_child);
        // Both pipes are closed by now, so a program still reading or writing meets an end or an
        // error and does not block forever.
        status = platform::wait_for_child(child->pid);
        child_pid_for_handler = 0;
        // Draining after the wait picks up what the program wrote to its error pipe just before it
        // ended.
        session.drain_errors();
        errors = session.errors();
    }
    // The program's own message, now that the terminal is back.
    std::cerr << errors;
    // A failure takes precedence over an interruption and gives status 2; an interruption by
    // SIGINT, signal 2, gives 128 + 2 = 130.
    if (!failure.empty()) {
        std::cerr << "scrmgr: " << failure << '\n';
        return 2;
    }
    if (interrupted) {
        std::cerr << "scrmgr: " << ending_words(*interrupted, options.program) << '\n';
        return 128 + *interrupted;
    }
    return status;
}

}  // namespace scrmgr
