#include "platform/printer.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "platform/fault_injection.hpp"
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

// Writes everything, retrying after interruptions; 0 or the errno.
// SIGPIPE is held back while writing, so a print command that stops
// reading gives EPIPE here instead of killing the planner.
int write_all(int fd, std::string_view bytes) {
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

void append_to_file(const std::string& name, std::string_view bytes) {
    const int fd =
        fault_injection::step_fails() ? -1 : ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw PrinterError("Printer file " + name + " cannot be opened: " + reason(errno));
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const off_t size_before = regular ? st.st_size : 0;

    int err = write_all(fd, bytes);
    if (fault_injection::step_fails()) {
        if (err == 0) err = errno;
        ::close(fd);
    } else if (::close(fd) != 0 && err == 0) {
        err = errno;
    }
    if (err != 0) {
        // Leave the file as it was rather than with half a report at its end.
        if (regular) (void)::truncate(name.c_str(), size_before);
        throw PrinterError("Printer file " + name + " cannot be written: " + reason(err));
    }
}

void pipe_to_command(const std::vector<std::string>& command, std::string_view bytes) {
    const std::string& program = command.front();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw PrinterError("Printer command " + program + " cannot be started: " + reason(errno));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawn_err = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (spawn_err != 0) {
        ::close(fds[1]);
        throw PrinterError("Printer command " + program + " cannot be started: " + reason(spawn_err));
    }

    const int write_err = write_all(fds[1], bytes);
    ::close(fds[1]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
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

PrinterTarget printer_target() { return parse_printer_setting(setting("PRINTER")); }

void print_job(const PrinterTarget& target, std::string_view bytes) {
    if (target.kind == PrinterTarget::Kind::command)
        pipe_to_command(target.command, bytes);
    else
        append_to_file(target.file, bytes);
}

}  // namespace platform
