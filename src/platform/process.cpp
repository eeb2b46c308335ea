/*
 * Finds executables by name and starts them through posix_spawn or execv with an argument vector,
 * so no shell parses the words. A start first turns the name into a path with one of the lookup
 * functions, then builds strings, and then pointers into those strings that must stay valid until
 * the spawn. One way of starting waits for the child itself; the other hands pipe ends and a pid
 * to the caller, who later collects the exit status with wait_for_child. Failures come back as
 * nullopt or a status number, not as exceptions thrown here.
 */
#include "platform/process.hpp"

#include "platform/locations.hpp"
#include "platform/settings.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// The regular-file test matters because a folder also passes the X_OK check. stat follows links,
// so a link to an executable counts.
bool is_executable_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> find_program(const std::string& program) {
    if (program.empty()) return std::nullopt;
    // The "./" marks a hit in the current folder: "tool" comes back as "./tool", while a PATH hit
    // carries its folder. relaunch_under_screen_manager_if_terminal relies on this mark to turn
    // such a hit down.
    if (is_executable_file(program)) return program.find('/') == std::string::npos ? "./" + program : program;
    if (program.find('/') != std::string::npos) return std::nullopt;
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    std::string_view rest(path);
    while (true) {
        std::size_t colon = rest.find(':');
        // Without a further colon the count is npos and substr takes all that is left, so
        // "/usr/bin:/bin" yields "/usr/bin", then "/bin". The loop may therefore end only after
        // this entry has been tried.
        std::string_view dir = rest.substr(0, colon);
        // An empty PATH entry means the current folder, already tried above.
        if (!dir.empty()) {
            std::string candidate = std::string(dir) + "/" + program;
            if (is_executable_file(candidate)) return candidate;
        }
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

std::optional<std::string> find_companion_program(const std::string& program, const std::string& setting_name) {
    if (const auto named = setting(setting_name); named && !named->empty()) {
        // A setting that names no executable ends the search here instead of falling back to
        // another copy; an empty setting counts as unset.
        if (!is_executable_file(*named)) return std::nullopt;
        return named->find('/') == std::string::npos ? "./" + *named : *named;
    }
    if (const auto beside = beside_this_program(program)) return beside->string();
    return find_on_absolute_path(program);
}

std::optional<std::string> find_on_absolute_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    std::string_view rest(path);
    for (;;) {
        const std::size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        // Relative entries ("", ".", "bin") would mean the data folder again.
        if (!dir.empty() && dir.front() == '/') {
            const std::string candidate = std::string(dir) + "/" + program;
            if (is_executable_file(candidate)) return candidate;
        }
        if (colon == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(colon + 1);
    }
}

std::optional<int> run_program_detached(const std::string& program, const std::vector<std::string>& args,
                                        bool quiet_stderr) {
    std::optional<std::string> path = find_program(program);
    if (!path) return std::nullopt;

    std::vector<std::string> argv_text;
    // The child sees the name as the caller gave it as its argv[0], not the path that was found.
    argv_text.push_back(program);
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into argv_text, so it must be complete before this loop and unchanged
    // until the spawn; growing it could move the strings.
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (quiet_stderr) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    pid_t pid = 0;
    int rc = posix_spawn(&pid, path->c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return std::nullopt;

    int status = 0;
    // A signal handled here can interrupt the wait; giving up then would leave the child
    // uncollected.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    if (!WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

namespace {

// Copies our environment without the variables that `extra` sets, then appends `extra`. The
// comparison includes the "=", so "A=1" replaces "A=0" but leaves "AB=2" alone. An entry without
// "=" replaces nothing and is still appended.
std::vector<std::string> environment_with(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string_view entry(*e);
        bool replaced = false;
        for (const std::string& x : extra) {
            std::size_t eq = x.find('=');
            if (eq != std::string::npos && entry.substr(0, eq + 1) == std::string_view(x).substr(0, eq + 1))
                replaced = true;
        }
        if (!replaced) env.emplace_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// The result borrows from `texts`, which must outlive it and not be changed meanwhile. The closing
// null is what exec expects at the end of both argv and envp.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> p;
    for (std::string& t : texts) p.push_back(t.data());
    p.push_back(nullptr);
    return p;
}

void close_all(std::initializer_list<int> fds) {
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
}

}  // namespace

std::optional<PipedChild> start_on_pipes(const std::string& program, const std::vector<std::string>& args,
                                         const std::vector<std::string>& extra_environment, bool capture_stderr,
                                         const std::string& folder) {
    std::optional<std::string> path = find_program(program);
    if (!path) return std::nullopt;

    // The -1 values let close_all pass over the error pipe when it was never made.
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    if (::pipe2(in, O_CLOEXEC) != 0) return std::nullopt;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        close_all({in[0], in[1]});
        return std::nullopt;
    }
    if (capture_stderr && ::pipe2(err, O_CLOEXEC) != 0) {
        close_all({in[0], in[1], out[0], out[1]});
        return std::nullopt;
    }

    std::vector<std::string> argv_text{program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<std::string> env_text = environment_with(extra_environment);
    std::vector<char*> argv = pointers_to(argv_text);
    std::vector<char*> envp = pointers_to(env_text);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the child's copies.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (capture_stderr) posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    // The child starts with default signal handling whatever we ignore.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGHUP);
    sigaddset(&defaults, SIGWINCH);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // A child inherits the blocked signals of the thread that starts it, so an empty mask is set
    // explicitly.
    sigset_t no_mask;
    sigemptyset(&no_mask);
    posix_spawnattr_setsigmask(&attr, &no_mask);
    // Without these flags the spawn ignores the signal set and mask stored above.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    int rc = posix_spawn(&pid, path->c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The child's ends must be closed here: while we held out[1] or err[1], reading the child's
    // output would never reach end of file.
    close_all({in[0], out[1], err[1]});
    if (rc != 0) {
        close_all({in[1], out[0], err[0]});
        return std::nullopt;
    }
    // The caller now owns the descriptors and the pid: it closes the first and passes the second
    // to wait_for_child, or the ended child stays a zombie.
    return PipedChild{pid, in[1], out[0], capture_stderr ? err[0] : -1};
}

// A child killed by signal 9 gives 137. 127 stands for a wait that failed, so it can't be told
// from a child that itself exited with 127.
int wait_for_child(int pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 127;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 127;
}

void relaunch_under_screen_manager_if_terminal(int argc, char** argv) {
    if (argc < 1 || !::isatty(1)) return;
    // Already under a screen manager (its pipe is not a terminal anyway,
    // but a manager that hands us its terminal must not start another).
    if (setting("SCREEN").has_value()) return;

    std::error_code ec;
    // argv[0] may be a bare name that was found along PATH, so the kernel's link to the running
    // executable is preferred; argv[0] serves only when the link can't be read.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::optional<std::string> manager;
    if (std::optional<std::filesystem::path> beside = beside_this_program("scrmgr")) manager = beside->string();
    if (!manager) {
        std::optional<std::string> on_path = find_program("scrmgr");
        // Only along PATH: never a file of that name in the current folder.
        if (on_path && on_path->find('/') != std::string::npos && !on_path->starts_with("./")) manager = on_path;
    }
    if (!manager) return;

    std::string program = ec ? std::string(argv[0]) : self.string();
    // The manager's own argv[0] comes first, then the program to run, then the user's arguments
    // from argv[1] on.
    std::vector<std::string> args{*manager, program};
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    std::vector<char*> p = pointers_to(args);
    ::execv(manager->c_str(), p.data());
    // execv failed: go on without the screen manager.
}

}  // namespace platform
