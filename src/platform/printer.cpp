#include "platform/printer.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

#include "platform/fault_injection.hpp"
#include "platform/safe_files.hpp"
#include "platform/settings.hpp"

extern char** environ;

namespace platform {

namespace {

std::string reason(int err) { return std::strerror(err); }

std::vector<std::string> split_on_blanks(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

using Clock = std::chrono::steady_clock;

int milliseconds_until(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1000));
}

// Writes everything, retrying after interruptions; 0 or the errno.
// SIGPIPE is held back while writing, so a print command that stops
// reading gives EPIPE here instead of killing the planner.
int write_all(int fd, std::string_view bytes, Clock::time_point deadline = Clock::time_point::max()) {
    sigset_t pipe_only, old_mask, pending_before;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    sigpending(&pending_before);
    pthread_sigmask(SIG_BLOCK, &pipe_only, &old_mask);
    int err = 0;
    while (!bytes.empty()) {
        if (fault_injection::step_fails()) {
            err = errno;
            break;
        }
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EAGAIN) {
            // A pipe to a command that does not read: wait, up to the deadline.
            if (Clock::now() >= deadline) {
                err = ETIMEDOUT;
                break;
            }
            pollfd p{fd, POLLOUT, 0};
            (void)::poll(&p, 1, milliseconds_until(deadline));
            continue;
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    sigset_t pending_now;
    sigpending(&pending_now);
    if (sigismember(&pending_now, SIGPIPE) && !sigismember(&pending_before, SIGPIPE)) {
        const timespec no_wait{0, 0};
        sigtimedwait(&pipe_only, nullptr, &no_wait);
    }
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    return err;
}

// The printer file, never through a link that someone else planted: a
// link is followed only when it and its target belong to the running user.
int open_printer_file(const std::string& name) {
    if (fault_injection::step_fails()) return -1;
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK;
    int fd = ::open(name.c_str(), flags | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != ELOOP) return fd;
    struct stat link_stat {}, target_stat {};
    if (::lstat(name.c_str(), &link_stat) != 0 || link_stat.st_uid != ::geteuid())
        throw PrinterError("Printer file " + name + " is a link of another user: not followed, nothing printed");
    fd = ::open(name.c_str(), flags, 0666);
    if (fd < 0) return fd;
    if (::fstat(fd, &target_stat) != 0 || target_stat.st_uid != ::geteuid()) {
        ::close(fd);
        throw PrinterError("Printer file " + name + " is a link to a file of another user: nothing printed");
    }
    return fd;
}

// A printer file that is a regular file gets the job by replacing it with
// its old content and the job: interrupted at any moment, even killed, it
// holds the earlier reports and either all of the new one or nothing of it.
// A device or a pipe is written as it is.
void append_by_replacing(const std::string& name, std::string_view bytes) {
    // Reports that land at once (two planners on one printer file) each
    // keep what the other added.
    const UpdateLock lock(UpdateLock::ByPath{}, name);
    // The reports printed before are copied by the kernel, not read into
    // memory: the file holds every report of the session.
    struct Earlier {
        int fd;
        ~Earlier() {
            if (fd >= 0) ::close(fd);
        }
    } const earlier{::open(name.c_str(), O_RDONLY | O_CLOEXEC)};
    if (earlier.fd < 0) throw PrinterError("Printer file " + name + " cannot be read: " + reason(errno));
    try {
        PendingReplace::at_path_after(name, earlier.fd, bytes).commit();
    } catch (const FileError& e) {
        throw PrinterError("Printer file cannot be written: " + std::string(e.what()));
    }
}

void append_to_file(const std::string& name, std::string_view bytes) {
    const int fd = open_printer_file(name);
    if (fd < 0) throw PrinterError("Printer file " + name + " cannot be opened: " + reason(errno));
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular) {
        ::close(fd);
        append_by_replacing(name, bytes);
        return;
    }
    // Only the open was non-blocking.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int err = write_all(fd, bytes);
    if (fault_injection::step_fails()) {
        if (err == 0) err = errno;
        ::close(fd);
    } else if (::close(fd) != 0 && err == 0) {
        err = errno;
    }
    if (err != 0) throw PrinterError("Printer file " + name + " cannot be written: " + reason(err));
}

// The command's end before the deadline; nullopt when it is still running.
std::optional<int> wait_before(pid_t pid, Clock::time_point deadline) {
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0 && errno != EINTR) return 0;
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Ends the command and whatever it started (its own process group).
void stop_command(pid_t pid) {
    ::kill(-pid, SIGTERM);
    if (!wait_before(pid, Clock::now() + std::chrono::seconds(2))) {
        ::kill(-pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

void pipe_to_command(const std::vector<std::string>& command, std::string_view bytes, int time_limit_seconds) {
    const std::string& program = command.front();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw PrinterError("Printer command " + program + " cannot be started: " + reason(errno));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // A group of its own, so that a command that never ends can be ended
    // with everything it started.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    std::vector<char*> argv;
    for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawn_err = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[0]);
    if (spawn_err != 0) {
        ::close(fds[1]);
        throw PrinterError("Printer command " + program + " cannot be started: " + reason(spawn_err));
    }

    const auto deadline = Clock::now() + std::chrono::seconds(time_limit_seconds);
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    const int write_err = write_all(fds[1], bytes, deadline);
    ::close(fds[1]);
    const std::optional<int> ended = write_err == ETIMEDOUT ? std::nullopt : wait_before(pid, deadline);
    if (!ended) {
        stop_command(pid);
        throw PrinterError("Printer command " + program + " did not finish within " +
                           std::to_string(time_limit_seconds) + " seconds and was stopped");
    }
    const int status = *ended;
    // A command that failed usually stopped reading because it failed: its
    // exit status is the more telling reason.
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        throw PrinterError("Printer command " + program + " ended with status " +
                           std::to_string(WEXITSTATUS(status)));
    if (WIFSIGNALED(status))
        throw PrinterError("Printer command " + program + " was stopped by signal " +
                           std::to_string(WTERMSIG(status)));
    if (write_err != 0)
        throw PrinterError("Printer command " + program + " stopped reading: " + reason(write_err));
}

}  // namespace

PrinterTarget parse_printer_setting(const std::optional<std::string>& value) {
    PrinterTarget target;
    if (!value || value->empty()) return target;
    if ((*value)[0] == '|') {
        target.kind = PrinterTarget::Kind::command;
        target.command = split_on_blanks(std::string_view(*value).substr(1));
        if (target.command.empty()) throw PrinterError("SUITE_PRINTER names no print command after \"|\"");
        return target;
    }
    target.file = *value;
    return target;
}

PrinterTarget printer_target() {
    PrinterTarget target = parse_printer_setting(setting("PRINTER"));
    target.time_limit_seconds = print_time_limit(setting("PRINT_TIME_LIMIT"));
    return target;
}

int print_time_limit(const std::optional<std::string>& value) {
    if (!value || value->empty()) return default_print_time_limit;
    int seconds = 0;
    for (char c : *value) {
        if (c < '0' || c > '9' || seconds > 100000)
            throw PrinterError("SUITE_PRINT_TIME_LIMIT is not a number of seconds: " + *value);
        seconds = seconds * 10 + (c - '0');
    }
    if (seconds < 1) throw PrinterError("SUITE_PRINT_TIME_LIMIT must be at least 1 second");
    return seconds;
}

void print_job(const PrinterTarget& target, std::string_view bytes) {
    if (target.kind == PrinterTarget::Kind::command)
        pipe_to_command(target.command, bytes, target.time_limit_seconds);
    else
        append_to_file(target.file, bytes);
    // The web screen manager offers what was printed as a PDF; its copy
    // failing takes nothing from the print itself.
    if (const std::optional<std::string> copy = setting("PRINT_COPY"); copy && !copy->empty()) {
        try {
            append_to_file(*copy, bytes);
        } catch (const PrinterError&) {
        }
    }
}

}  // namespace platform
