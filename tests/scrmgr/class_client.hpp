// A class server (scrmgr --serve) on loopback, and clients that use it as a
// browser would: HTTP requests, the login form, a page on a program's
// WebSocket painting the frames it gets. Every wait has a deadline.
#pragma once

#include "test_support/painted_screen.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/verb.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace class_client {

using Clock = std::chrono::steady_clock;

struct TeamEntry {
    std::string name;
    std::filesystem::path folder;
    std::string password_hash;
};
// A class file listening on 127.0.0.1, any free port.
std::string class_file_text(const std::vector<TeamEntry>& teams, int session_minutes = 5);

struct Reply {
    unsigned status = 0;
    std::string location, set_cookie, body;
};

// `scrmgr --serve CLASS_FILE`, its log read as it comes; with a
// `descriptor_limit`, it may open no more files and sockets than that.
class ServerProcess {
public:
    ServerProcess(const std::string& scrmgr, const std::filesystem::path& class_file, int descriptor_limit = 0);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Stops it (as the instructor's Ctrl-C) and returns its exit status.
    int stop();
    bool running() const;
    pid_t pid() const { return pid_; }
    unsigned short port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    // The log so far; `wait_for_log` until it holds `text` or `limit` passed.
    std::string log() const;
    bool wait_for_log(const std::string& text, std::chrono::milliseconds limit) const;

    Reply request(boost::beast::http::verb verb, const std::string& target, const std::string& cookie = "",
                  const std::string& body = "") const;

private:
    void read_log();
    pid_t pid_ = -1;
    int log_fd_ = -1;
    unsigned short port_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable grew_;
    std::string log_;
    std::thread reader_;
};

// A team logged in: its session cookie, its forms' token, and the path of
// its program's page once started.
struct Login {
    std::string cookie, csrf, app;
};
// Logs in through the form; nullopt (with the reply in `refused`) when refused.
std::optional<Login> log_in(const ServerProcess& server, const std::string& team, const std::string& password,
                            Reply* refused = nullptr);
// Starts "planner" or "charts"; false (with the reply) when refused.
bool start_program(const ServerProcess& server, Login& login, const std::string& program, Reply* refused = nullptr);

// A page on the team's program: the screen as the frames painted it.
class Page {
public:
    // `keep_seen`: keep every screen shown (for `seen`); a benchmark's pages do not.
    Page(const ServerProcess& server, const Login& login, bool keep_seen = true);
    void key(const std::string& name);
    void type(const std::string& text);
    // Reads frames until the screen holds `text` (or the program's last
    // message does); false once `limit` passed or the connection closed.
    bool wait_for(const std::string& text, std::chrono::milliseconds limit);
    // Reads frames until the screen no longer holds `text`.
    bool wait_until_gone(const std::string& text, std::chrono::milliseconds limit);
    // Until the program ended and the page got its last message.
    std::optional<std::string> wait_for_end(std::chrono::milliseconds limit);
    const std::string& screen() const { return screen_; }
    // Every screen text this page was shown, one after another.
    const std::string& seen() const { return seen_; }
    bool closed() const { return closed_; }

private:
    bool read_frame(Clock::time_point deadline);
    boost::asio::io_context io_;
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
    test_support::PaintedScreen painted_;
    std::string screen_, seen_;
    std::optional<std::string> ended_;
    bool closed_ = false;
    bool keep_seen_ = true;
};

// Resident memory of a process, in KiB (VmRSS, and RssAnon: its own pages).
struct Memory {
    long rss_kib = 0, anon_kib = 0;
};
std::optional<Memory> memory_of(pid_t pid);
// The processes started by `pid` (by any of its threads).
std::vector<pid_t> children_of(pid_t pid);

}  // namespace class_client
