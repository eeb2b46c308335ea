/*
 * Starts a class server as a child process and drives it over loopback as a browser would.
 * ServerProcess writes nothing itself: a reader thread copies the child's error output into a log
 * guarded by a mutex, and the port is taken from that log. log_in and start_program send plain
 * HTTP requests and fill a Login, whose cookie and app path a Page then needs for its WebSocket
 * handshake, so the calls go in that order. A Page has no thread; its screen advances only while
 * one of its wait methods reads frames. The last two functions read /proc, so they work on Linux
 * only.
 */
#include "class_client.hpp"

#include "platform/process.hpp"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <csignal>
#include <fstream>
#include <poll.h>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace class_client {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using nlohmann::json;

std::string class_file_text(const std::vector<TeamEntry>& teams, int session_minutes) {
    std::string text = "listen = \"127.0.0.1:0\"\nsession_minutes = " + std::to_string(session_minutes) + "\n";
    // Values go between the quotes unescaped, so a name, folder or hash must hold no quote or
    // backslash.
    for (const TeamEntry& t : teams)
        text += "[[team]]\nname = \"" + t.name + "\"\nfolder = \"" + t.folder.string() + "\"\npassword_hash = \"" +
                t.password_hash + "\"\n";
    return text;
}

// ---------------------------------------------------------- ServerProcess

ServerProcess::ServerProcess(const std::string& scrmgr, const std::filesystem::path& class_file, int descriptor_limit) {
    std::vector<std::string> args = {"--serve", class_file.string()};
    std::string program = scrmgr;
    if (descriptor_limit > 0) {
        // The shell lowers the limit and becomes the server: the same process.
        args.insert(args.begin(), {"-c", "ulimit -n " + std::to_string(descriptor_limit) + R"( && exec "$0" "$@")", scrmgr});
        program = "/bin/sh";
    }
    std::optional<platform::PipedChild> child = platform::start_on_pipes(program, args, {}, true);
    if (!child) throw std::runtime_error("cannot start " + scrmgr);
    pid_ = child->pid;
    ::close(child->to_child);
    ::close(child->from_child);
    log_fd_ = child->errors_from_child;
    reader_ = std::thread([this] { read_log(); });
    if (!wait_for_log(" teams on 127.0.0.1:", std::chrono::seconds(60))) {
        // A constructor that throws gets no destructor call, and destroying a thread that is still
        // joinable ends the program, so the child and the reader are finished here first.
        stop();
        throw std::runtime_error("the class server did not start: " + log());
    }
    std::smatch m;
    const std::string text = log();
    if (!std::regex_search(text, m, std::regex(R"(teams on 127\.0\.0\.1:(\d+))"))) throw std::runtime_error("no port: " + text);
    port_ = static_cast<unsigned short>(std::stoi(m[1]));
}

ServerProcess::~ServerProcess() { stop(); }

// Runs on reader_ until the pipe reports end of file or an error. The read itself is done without
// the mutex, so log() and wait_for_log() are not held up while the server is silent.
void ServerProcess::read_log() {
    char buf[4096];
    for (ssize_t n; (n = ::read(log_fd_, buf, sizeof buf)) > 0;) {
        std::lock_guard lock(mutex_);
        log_.append(buf, static_cast<std::size_t>(n));
        grew_.notify_all();
    }
}

// May be called again: pid_, reader_ and log_fd_ are each checked, and a second call returns -1.
int ServerProcess::stop() {
    int status = -1;
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        status = platform::wait_for_child(pid_);
        pid_ = -1;
    }
    // Join before closing: the reader still uses log_fd_, and a closed number could be reused for
    // another file. It ends once the write end of the pipe is closed, which is why the child is
    // stopped first.
    if (reader_.joinable()) reader_.join();
    if (log_fd_ >= 0) ::close(log_fd_);
    log_fd_ = -1;
    return status;
}

bool ServerProcess::running() const { return pid_ > 0 && ::kill(pid_, 0) == 0; }

std::string ServerProcess::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

bool ServerProcess::wait_for_log(const std::string& text, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    // Searches the whole log from its start, so text logged before the call succeeds at once.
    return grew_.wait_for(lock, limit, [&] { return log_.find(text) != std::string::npos; });
}

// Opens a new connection for each request and follows no redirect, so callers see a 303 and its
// location themselves. Connection and transfer errors throw; headers missing from the answer come
// back as empty strings.
Reply ServerProcess::request(http::verb verb, const std::string& target, const std::string& cookie,
                             const std::string& body) const {
    asio::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
    stream.expires_after(std::chrono::seconds(60));
    http::request<http::string_body> req{verb, target, 11};
    req.set(http::field::host, host());
    if (!cookie.empty()) req.set(http::field::cookie, cookie);
    if (verb == http::verb::post) req.set(http::field::content_type, "application/x-www-form-urlencoded");
    req.body() = body;
    // Sets Content-Length from the body, so it must follow the assignment of the body.
    req.prepare_payload();
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(stream, buffer, res);
    return Reply{res.result_int(), std::string(res[http::field::location]), std::string(res[http::field::set_cookie]),
                 res.body()};
}

// ------------------------------------------------------------------ logins

namespace {

// Keeps what a browser would send back: "a=b; Path=/" gives "a=b". Without a semicolon find
// returns npos and the whole text is kept.
std::string cookie_pair(const std::string& set_cookie) { return set_cookie.substr(0, set_cookie.find(';')); }

std::string csrf_in(const std::string& page) {
    std::smatch m;
    // The backslash before the last quote keeps )" from ending the raw string too early; the regex
    // still matches a plain quote. A page without the field gives an empty token.
    return std::regex_search(page, m, std::regex(R"(name="csrf" value="([0-9a-f]+)\")")) ? m[1].str() : "";
}

std::string form_encoded(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            // Four bytes hold the percent sign, two digits and the terminating zero: '&' becomes
            // %26. The unsigned loop variable keeps bytes above 127 to two digits.
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace

std::optional<Login> log_in(const ServerProcess& server, const std::string& team, const std::string& password,
                            Reply* refused) {
    // The form is fetched first because the post must carry both the cookie and the token that
    // came with it.
    const Reply form = server.request(http::verb::get, "/login");
    const Reply r = server.request(http::verb::post, "/login", cookie_pair(form.set_cookie),
                                   "csrf=" + csrf_in(form.body) + "&team=" + form_encoded(team) +
                                       "&password=" + form_encoded(password));
    if (r.status != 303) {
        if (refused) *refused = r;
        return std::nullopt;
    }
    Login login{cookie_pair(r.set_cookie), "", ""};
    // The token is read again from the home page under the new session cookie; start_program sends
    // this one.
    login.csrf = csrf_in(server.request(http::verb::get, "/", login.cookie).body);
    return login;
}

bool start_program(const ServerProcess& server, Login& login, const std::string& program, Reply* refused) {
    const Reply r = server.request(http::verb::post, "/start", login.cookie, "csrf=" + login.csrf + "&program=" + program);
    // The status alone is not enough, since a 303 may also lead elsewhere, such as back to /login.
    if (r.status != 303 || !r.location.starts_with("/app/")) {
        if (refused) *refused = r;
        return false;
    }
    login.app = r.location;
    return true;
}

// -------------------------------------------------------------------- Page

Page::Page(const ServerProcess& server, const Login& login, bool keep_seen) : ws_(io_), keep_seen_(keep_seen) {
    ws_.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server.port()));
    ws_.next_layer().set_option(tcp::no_delay(true));
    timeval tv{30, 0};
    ::setsockopt(ws_.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    const std::string host = server.host();
    // The decorator runs inside the handshake below, while the caller's login is still alive;
    // capturing it by reference relies on that.
    ws_.set_option(websocket::stream_base::decorator([&login, host](websocket::request_type& req) {
        req.set(http::field::cookie, login.cookie);
        req.set(http::field::origin, "http://" + host);
    }));
    // The app path must end in a slash: /app/x/ becomes /app/x/ws.
    ws_.handshake(host, login.app + "ws");
}

void Page::key(const std::string& name) { ws_.write(asio::buffer(json({{"key", name}}).dump())); }

void Page::type(const std::string& text) {
    // Sends one message per byte, so text must be ASCII: dump() throws on a lone byte of a longer
    // UTF-8 character.
    for (char c : text) ws_.write(asio::buffer(json({{"char", std::string(1, c)}}).dump()));
}

// Takes in one message for the wait methods. True means a message was consumed, not that the
// screen changed; false means that no more should be read for this deadline.
bool Page::read_frame(Clock::time_point deadline) {
    if (closed_) return false;
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
    // To SO_RCVTIMEO a zero timeval means no timeout at all, so nothing left must return here.
    // Otherwise 2.5 s is split into 2 and 500000.
    if (left.count() <= 0) return false;
    timeval tv{static_cast<time_t>(left.count() / 1000000), static_cast<suseconds_t>(left.count() % 1000000)};
    ::setsockopt(ws_.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    beast::flat_buffer b;
    beast::error_code ec;
    ws_.read(b, ec);
    if (ec) {
        // A timeout leaves the stream unusable: the page counts as closed.
        closed_ = true;
        return false;
    }
    // Parsing without exceptions yields a discarded value for bad JSON; such a message is skipped
    // and the caller's loop goes on.
    const json m = json::parse(beast::buffers_to_string(b.data()), nullptr, false);
    if (m.is_discarded() || !m.is_object()) return true;
    painted_.paint(m);
    if (m.value("t", "") == "ended") ended_ = m.value("text", "") + "\n" + m.value("details", "");
    screen_ = painted_.text();
    if (keep_seen_) seen_ += screen_;
    return true;
}

bool Page::wait_for(const std::string& text, std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    // The current screen is checked before any read, so text already shown succeeds without
    // waiting for a new frame.
    while (screen_.find(text) == std::string::npos && !(ended_ && ended_->find(text) != std::string::npos))
        if (!read_frame(deadline)) return false;
    return true;
}

bool Page::wait_until_gone(const std::string& text, std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    // Also true at once if the text was never shown, as on a page that has read no frame yet; wait
    // for the text to appear first.
    while (screen_.find(text) != std::string::npos)
        if (!read_frame(deadline)) return false;
    return true;
}

std::optional<std::string> Page::wait_for_end(std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    // ended_ is never cleared, so later calls return the same message at once; nullopt means
    // reading stopped before it came.
    while (!ended_)
        if (!read_frame(deadline)) break;
    return ended_;
}

// ------------------------------------------------------------------ memory

std::optional<Memory> memory_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    if (!in) return std::nullopt;
    Memory m;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        long kib = 0;
        // "VmRSS:   5120 kB" gives the name "VmRSS:" and 5120. Where no number follows, kib is 0,
        // which does no harm because only two names are used.
        fields >> name >> kib;
        if (name == "VmRSS:") m.rss_kib = kib;
        if (name == "RssAnon:") m.anon_kib = kib;
    }
    return m;
}

std::vector<pid_t> children_of(pid_t pid) {
    std::vector<pid_t> out;
    std::error_code ec;
    // Linux lists children under the thread that started them, so each task is visited. If the
    // process is gone, ec takes the error and the list stays empty.
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "children");
        for (pid_t child; in >> child;) out.push_back(child);
    }
    return out;
}

}  // namespace class_client
