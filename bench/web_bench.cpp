// Key press to repainted screen, the web face against the terminal face, in
// the same run: the planner's main menu behind each, the highlight moved
// right and left 1 000 times; a key counts as repainted once the screen
// shows the new item's description, which the planner writes after its
// answer to the key. The terminal face runs in a pseudo-terminal (xterm,
// 100 x 30) and its screen is what ncurses wrote; the web face runs on
// loopback and its screen is what the WebSocket frames of changed cells
// paint (the browser's own painting of those few cells is not included).
//
//   web_bench [KEYS]
#include "test_support/painted_screen.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <regex>
#include <signal.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

fs::path fresh_company(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("web_bench_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(SAMPLE_DIR, dir, fs::copy_options::recursive);
    return dir;
}

struct Stats {
    double median_us, p99_us;
};

Stats stats_of(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

// The terminal face in a pseudo-terminal.
class TerminalRun {
public:
    TerminalRun() : dir_(fresh_company("terminal")) {
        winsize ws{30, 100, 0, 0};
        pid_ = ::forkpty(&fd_, nullptr, nullptr, &ws);
        if (pid_ < 0) throw std::runtime_error("forkpty failed");
        if (pid_ == 0) {
            if (::chdir(dir_.c_str()) != 0) ::_exit(127);
            ::setenv("TERM", "xterm", 1);
            ::setenv("ESCDELAY", "25", 1);
            ::execl(SCRMGR, "scrmgr", CASHPLAN, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        read_until_text("Press Enter to start");
        key("\r");
        read_until_text("TO CONTINUE MAKE A SELECTION");
    }
    ~TerminalRun() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        ::close(fd_);
        fs::remove_all(dir_);
    }
    void key(const std::string& bytes) {
        if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) throw std::runtime_error("key");
    }
    // Until the repaint that writes `text` (the new item's description) has
    // arrived whole: ncurses ends every repaint by setting the normal
    // attributes again.
    void read_repaint(const std::string& text) {
        std::string got;
        while (got.find(text) == std::string::npos || !got.ends_with("\x1b[40m")) got += read_some();
    }
    void read_until_text(const std::string& text) {
        std::string got;
        while (got.find(text) == std::string::npos) got += read_some();
    }

private:
    std::string read_some() {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) throw std::runtime_error("the terminal face went quiet");
        char buf[65536];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) throw std::runtime_error("the terminal face ended");
        return std::string(buf, static_cast<std::size_t>(n));
    }
    fs::path dir_;
    int fd_ = -1;
    pid_t pid_ = -1;
};

// The web face on loopback, with a WebSocket client for a page.
class WebRun {
public:
    WebRun() : dir_(fresh_company("web")), ws_(io_) {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            if (::chdir(dir_.c_str()) != 0) ::_exit(127);
            ::execl(SCRMGR, "scrmgr", "--web", CASHPLAN, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        std::smatch m;
        if (!std::regex_search(line, m, std::regex(R"(http://(127\.0\.0\.1:(\d+))/([0-9a-f]+)/)")))
            throw std::runtime_error("no address from scrmgr --web");
        const std::string host = m[1];
        ws_.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(std::stoi(m[2]))));
        ws_.next_layer().set_option(tcp::no_delay(true));
        ws_.set_option(websocket::stream_base::decorator(
            [host](websocket::request_type& req) { req.set(beast::http::field::origin, "http://" + host); }));
        ws_.handshake(host, "/" + std::string(m[3]) + "/ws");
        read_until_text("Press Enter to start");
        key("RET");
        read_until_text("TO CONTINUE MAKE A SELECTION");
    }
    ~WebRun() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        fs::remove_all(dir_);
    }
    void key(const std::string& name) { ws_.write(asio::buffer(json({{"key", name}}).dump())); }
    void read_repaint(const std::string& text) { read_until_text(text); }
    void read_until_text(const std::string& text) {
        for (;;) {
            paint();
            if (screen_.text().find(text) != std::string::npos) return;
        }
    }

private:
    std::string paint() {
        beast::flat_buffer b;
        ws_.read(b);
        const json m = json::parse(beast::buffers_to_string(b.data()));
        screen_.paint(m);
        return m["t"];
    }
    fs::path dir_;
    pid_t pid_ = -1;
    asio::io_context io_;
    websocket::stream<tcp::socket> ws_;
    test_support::PaintedScreen screen_;
};

// The main menu's description line of the item the highlight lands on.
constexpr const char* view_text = "View area or Home Office";
constexpr const char* input_text = "Input of assumptions, estimates";

template <typename Run>
Stats measure(Run& run, int keys, const char* right, const char* left) {
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(keys));
    for (int i = 0; i < keys; ++i) {
        const Clock::time_point start = Clock::now();
        run.key(i % 2 == 0 ? right : left);
        run.read_repaint(i % 2 == 0 ? view_text : input_text);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return stats_of(std::move(us));
}

}  // namespace

int main(int argc, char** argv) {
    const int keys = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;
    try {
        TerminalRun terminal;
        WebRun web;
        // Warm both up, then measure them in turns so a busy moment hits both.
        measure(terminal, 20, "\x1bOC", "\x1bOD");
        measure(web, 20, "RIA", "LEA");
        std::vector<double> t_med, t_p99, w_med, w_p99;
        Stats t{}, w{};
        const int rounds = 4;
        for (int r = 0; r < rounds; ++r) {
            t = measure(terminal, keys / rounds, "\x1bOC", "\x1bOD");
            w = measure(web, keys / rounds, "RIA", "LEA");
            t_med.push_back(t.median_us), t_p99.push_back(t.p99_us), w_med.push_back(w.median_us), w_p99.push_back(w.p99_us);
        }
        auto mid = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        const double tm = mid(t_med), tp = mid(t_p99), wm = mid(w_med), wp = mid(w_p99);
        std::printf("key press to repainted screen, %d keys a face (median of %d rounds)\n", keys, rounds);
        std::printf("%-10s %12s %12s\n", "face", "median_us", "p99_us");
        std::printf("%-10s %12.1f %12.1f\n", "terminal", tm, tp);
        std::printf("%-10s %12.1f %12.1f\n", "web", wm, wp);
        std::printf("x_terminal (web / terminal): median %.2f, p99 %.2f\n", wm / tm, wp / tp);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "web_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
