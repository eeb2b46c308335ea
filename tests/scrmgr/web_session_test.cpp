// Whole web sessions: scrmgr --web running the fake child, driven by a
// WebSocket client of the test's own.
#include "platform/process.hpp"
#include "test_support/painted_screen.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <regex>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// scrmgr --web FAKE_CHILD, the address it printed.
class WebManager {
public:
    // Returns once the address line has been read, so a Page can be built from port and token
    // right away. A failed start or a line without an address throws, which fails the test.
    explicit WebManager(std::vector<std::string> environment) {
        std::optional<platform::PipedChild> child =
            platform::start_on_pipes(SCRMGR, {"--web", FAKE_CHILD}, environment, true);
        if (!child) throw std::runtime_error("cannot start scrmgr");
        child_ = *child;
        // Read byte by byte to stop exactly at the newline. If the output ends early, the loop
        // ends too and the partial line goes into the error text.
        std::string line;
        char c;
        while (::read(child_.from_child, &c, 1) == 1 && c != '\n') line += c;
        std::smatch m;
        // Group 1 is the port, group 2 the token. The match refers into line, so that string has
        // to outlive m.
        if (!std::regex_search(line, m, std::regex(R"(http://127\.0\.0\.1:(\d+)/([0-9a-f]+)/)")))
            throw std::runtime_error("no address printed: " + line);
        port = static_cast<unsigned short>(std::stoi(m[1]));
        token = m[2];
    }
    // Kills a manager that a test left running, then reaps it so that no zombie stays behind.
    ~WebManager() {
        if (child_.pid > 0) {
            ::kill(child_.pid, SIGKILL);
            platform::wait_for_child(child_.pid);
        }
        ::close(child_.to_child);
        ::close(child_.from_child);
        if (child_.errors_from_child >= 0) ::close(child_.errors_from_child);
    }
    // Blocks until the manager exits. Clearing the pid keeps the destructor from signalling a
    // process that is already reaped, so call this once per manager.
    int wait() {
        const int status = platform::wait_for_child(child_.pid);
        child_.pid = -1;
        return status;
    }
    // Asks without blocking and without reaping: WNOWAIT leaves the exit status for wait(). While
    // the child runs, waitid returns 0 and si_pid stays at the zero set here. Of no use after
    // wait(), which clears the pid.
    bool alive() const {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(child_.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    }

    unsigned short port = 0;
    std::string token;

private:
    platform::PipedChild child_;
};

// A page's connection, as a browser would open it.
class Page {
public:
    // Connects and upgrades in one go, and throws if either fails. The token in the path and the
    // matching Origin are both needed to be let in.
    explicit Page(const WebManager& m) : ws_(io_) {
        tcp::socket& s = ws_.next_layer();
        s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), m.port));
        timeval tv{10, 0};
        ::setsockopt(s.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        const std::string host = "127.0.0.1:" + std::to_string(m.port);
        // Has to be set before the handshake, since it edits the upgrade request. The host is
        // captured by value because the stream keeps the function after this scope ends.
        ws_.set_option(websocket::stream_base::decorator(
            [host](websocket::request_type& req) { req.set(beast::http::field::origin, "http://" + host); }));
        ws_.handshake(host, "/" + m.token + "/ws");
    }
    // Takes one whole message and throws when the connection ends, so a loop built on it stops
    // with a failed test.
    json read() {
        beast::flat_buffer b;
        ws_.read(b);
        return json::parse(beast::buffers_to_string(b.data()));
    }
    // Reads until a message of type `t` comes, or the connection ends.
    std::optional<json> read_until(const std::string& t) {
        for (;;) {
            beast::error_code ec;
            beast::flat_buffer b;
            ws_.read(b, ec);
            if (ec) return std::nullopt;
            // Messages of other types are dropped, so whatever came before the wanted one cannot
            // be read again.
            json m = json::parse(beast::buffers_to_string(b.data()));
            if (m["t"] == t) return m;
        }
    }
    // Paints frames as the page does until the screen shows `text`; the
    // first frame of the connection is returned.
    json wait_for_text(const std::string& text) {
        json first;
        test_support::PaintedScreen screen;
        // The text may arrive spread over several frames, so each one is painted onto the same
        // screen before looking. Nothing here gives up on its own; the loop ends with the text or
        // with an exception from read().
        for (;;) {
            json m = read();
            if (first.is_null()) first = m;
            screen.paint(m);
            if (screen.text().find(text) != std::string::npos) return first;
        }
    }
    void send(const std::string& text) { ws_.write(asio::buffer(text)); }
    // Frames already on their way are read and thrown away, up to 100 messages, until a read
    // fails. A timeout or would-block error means that nothing came, not that the peer closed, so
    // it does not count.
    bool closed_by_peer() {
        beast::error_code ec;
        beast::flat_buffer b;
        for (int i = 0; i < 100 && !ec; ++i) ws_.read(b, ec);
        return ec && ec != beast::error::timeout && ec != asio::error::would_block && ec != asio::error::try_again;
    }
    // Closes the TCP socket without the WebSocket closing handshake, as when a page is lost rather
    // than left.
    void drop() {
        beast::error_code ec;
        ws_.next_layer().close(ec);
    }

private:
    // Must be declared before the stream, which is built on it and has to be destroyed first.
    asio::io_context io_;
    websocket::stream<tcp::socket> ws_;
};

// Joins the glyphs with no break between rows. Needs a full frame, because looking up a missing
// key in a const json object is not allowed.
std::string screen_text(const json& full) {
    std::string text;
    for (const auto& g : full["g"]) text += g.get<std::string>();
    return text;
}

TEST(WebSession, WaitsForTheLostPageThenEndsTheProgramsInput) {
    WebManager manager({"FAKE_CHILD_FAIL=1", "SUITE_RECONNECT_SECONDS=2"});
    {
        Page page(manager);
        page.wait_for_text("C A S H - F L O W");
        page.drop();
    }
    // Within the window the same URL finds the same screen, program alive.
    Page again(manager);
    // Read directly rather than through wait_for_text, which would also accept a screen built up
    // from several frames.
    const json hello = again.read();
    EXPECT_NE(screen_text(hello).find("C A S H - F L O W"), std::string::npos);  // the whole screen at once
    EXPECT_EQ(hello["window"], 2);
    EXPECT_TRUE(manager.alive());
    // Taken before the drop, so the measured time cannot come out shorter than the real wait. The
    // check allows 100 ms less than the two seconds set above.
    const Clock::time_point dropped = Clock::now();
    again.drop();
    // After it, the program reads the end of its input (status 3).
    EXPECT_EQ(manager.wait(), 3);
    EXPECT_GE(Clock::now() - dropped, std::chrono::milliseconds(1900));
}

// One connection stays open while others each send one bad message: too long, not JSON, a refused
// key name, a control character, or a click outside rows 1 to 25 and columns 1 to 80. The raw
// strings keep the backslash, so the JSON parser makes the U+0001.
TEST(WebSession, ABadMessageClosesOnlyItsOwnConnection) {
    WebManager manager({"FAKE_CHILD_FAIL=1"});
    Page good(manager);
    good.wait_for_text("C A S H - F L O W");
    for (const std::string& bad : {std::string(4000, 'x'), std::string("not json"), std::string(R"({"key":"XYZ"})"),
                                  std::string(R"({"key":"XXX"})"), std::string(R"({"key":"RCLICK"})"),
                                  std::string(R"({"char":"<\u0001"})"), std::string(R"({"click":[0,81]})")}) {
        Page page(manager);
        // Takes the first frame, so the connection is known to work before the bad message goes
        // out.
        page.read();
        page.send(bad);
        EXPECT_TRUE(page.closed_by_peer()) << bad;
    }
    // The good page still works: its Enter reaches the program, which
    // gives up with its own message, and the last screen says so.
    good.send(R"({"key":"RET"})");
    std::optional<json> ended = good.read_until("ended");
    ASSERT_TRUE(ended);
    EXPECT_NE((*ended)["text"].get<std::string>().find("exit status 4"), std::string::npos);
    EXPECT_NE((*ended)["details"].get<std::string>().find("fake child: giving up"), std::string::npos);
    // The manager passes on the program's own exit status, the same 4 that the last page shows.
    EXPECT_EQ(manager.wait(), 4);
}

// Uses a bare stream because Page sends the matching origin and throws on refusal. Host, path and
// token are all right here, which leaves the Origin as the reason for the refusal.
TEST(WebSession, AnUpgradeFromAnotherOriginIsRefused) {
    WebManager manager({"FAKE_CHILD_FAIL=1"});
    asio::io_context io;
    websocket::stream<tcp::socket> ws(io);
    ws.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), manager.port));
    ws.set_option(websocket::stream_base::decorator(
        [](websocket::request_type& req) { req.set(beast::http::field::origin, "http://evil.example"); }));
    websocket::response_type res;
    beast::error_code ec;
    ws.handshake(res, "127.0.0.1:" + std::to_string(manager.port), "/" + manager.token + "/ws", ec);
    EXPECT_TRUE(ec);
    // The error alone could come from any failed handshake; the response shows that the server did
    // not switch protocols.
    EXPECT_NE(res.result(), beast::http::status::switching_protocols);
}

}  // namespace
