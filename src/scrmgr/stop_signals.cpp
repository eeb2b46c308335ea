/*
 * Carries stop signals out of the handler through a pipe, so that ordinary code can wait for them
 * with poll. The pipe is made before the handlers are installed, and later calls reuse it.
 */
#include "scrmgr/stop_signals.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace scrmgr {

namespace {

// The handler can reach nothing else; written once, before any handler runs.
int stop_pipe[2] = {-1, -1};

void on_stop_signal(int sig) {
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    // The write end is non-blocking, so a full pipe drops the byte instead of hanging the handler.
    ssize_t ignored = ::write(stop_pipe[1], &b, 1);
    (void)ignored;
    // The interrupted code may be about to read errno, which write can change.
    errno = saved;
}

}  // namespace

int install_stop_signals() {
    if (stop_pipe[0] < 0 && ::pipe2(stop_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("cannot create the signal pipe");
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    return stop_pipe[0];
}

int wait_for_stop_signal(int fd) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, -1) < 0 && errno != EINTR) return 0;
        unsigned char b = 0;
        const ssize_t n = ::read(fd, &b, 1);
        if (n == 1) return b;
        // An interrupted poll reaches the read with nothing waiting; EAGAIN then leads back to
        // another wait.
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) return 0;
    }
}

}  // namespace scrmgr
