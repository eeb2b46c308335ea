// scrmgr --serve on loopback, driven as browsers would: the security table
// over HTTP and several teams at once over their WebSockets.
#include "platform/process.hpp"
#include "platform/safe_files.hpp"
#include "scrmgr/class_pages.hpp"
#include "scrmgr/http_answers.hpp"
#include "scrmgr/passwords.hpp"
#include "test_support/company.hpp"
#include "test_support/painted_screen.hpp"
#include "test_support/temp_folder.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/asio/ssl/rfc2818_verification.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <poll.h>
#include <map>
#include <regex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using nlohmann::json;
using test_support::TempFolder;

// Runs the real scrmgr program on loopback and checks its answers, cookies, screens and log. A
// ClassServer writes a class file, starts the program and learns the port from its first log line;
// helpers then log in, start a planner and open its WebSocket, passing cookies and form tokens by
// hand. Each test starts its own server, so sessions, failed attempts and folders do not carry
// over. The log is complete only after stop(), so checks on it come last. The TLS tests also start
// servers that are expected to refuse their settings.
const std::vector<std::string> team_names = {"red", "blue", "green"};
// The space in the passwords makes each login pass through the form encoding, where try_login
// sends it as a plus sign.
std::string password_of(const std::string& team) { return team + "-pass word"; }
const std::string instructor_password = "teacher's pass";

// Redirects are not followed: a 303 comes back as it is, with its target in `location`. A header
// the answer lacks is an empty string.
struct Reply {
    unsigned status = 0;
    std::string location, set_cookie, body;
};

// The class server with its teams, each a copy of the sample company.
// `settings`: more lines for the top of the class file; `certificate`: the
// server's certificate when it speaks HTTPS, the one the client trusts.
class ClassServer {
public:
    enum class Instructor { page, none };
    // Returns only once the server has logged its address, so a test can send requests straight
    // away. The folders and the class file must exist before the program starts, as it reads them
    // then.
    explicit ClassServer(const std::string& settings = "", std::string certificate = "", Instructor instructor = Instructor::page)
        : dir_(TempFolder::Enter::no), certificate_(std::move(certificate)) {
        // Port 0 lets the system choose a free one, so servers of several tests can run side by
        // side. `settings` must go before the first [[team]], where TOML still takes keys for the
        // whole file. The five minutes come back as Max-Age=300 in the cookie test.
        std::string text = "listen = \"127.0.0.1:0\"\nsession_minutes = 5\n" + settings;
        // Without this line the server has no instructor's page at all, which is what
        // Instructor::none is for.
        if (instructor == Instructor::page)
            text += "admin_password_hash = \"" + scrmgr::hash_password(instructor_password) + "\"\n";
        for (const std::string& team : team_names) {
            std::filesystem::create_directory(dir_ / team);
            test_support::copy_sample_company(dir_ / team);
            text += "[[team]]\nname = \"" + team + "\"\nfolder = \"" + (dir_ / team).string() + "\"\npassword_hash = \"" +
                    scrmgr::hash_password(password_of(team)) + "\"\n";
        }
        TempFolder::write(dir_ / "class.toml", text);
        std::optional<platform::PipedChild> child =
            platform::start_on_pipes(SCRMGR, {"--serve", (dir_ / "class.toml").string()}, {}, true);
        if (!child) throw std::runtime_error("cannot start scrmgr");
        child_ = *child;
        std::smatch m;
        const std::string first = read_log_line();
        // The first log line has to name the address. Any other line, such as a complaint about
        // the class file, goes into the exception so that the failure explains itself.
        if (!std::regex_search(first, m, std::regex(R"(on 127\.0\.0\.1:(\d+))"))) throw std::runtime_error("no address: " + first);
        port = static_cast<unsigned short>(std::stoi(m[1]));
    }
    ~ClassServer() { stop(); }
    // Stops it (as the instructor's Ctrl-C) and returns its whole log.
    std::string stop() {
        // Tests call this to get the log and the destructor calls it again. Once the pid is -1 a
        // further call signals nobody and returns the log already gathered.
        if (child_.pid > 0) {
            ::kill(child_.pid, SIGTERM);
            status = platform::wait_for_child(child_.pid);
            child_.pid = -1;
            char buf[4096];
            // Reads up to the end of the pipe, which comes when the writers have closed it. That
            // is why the child is waited for first: lines logged while shutting down, such as the
            // end of a planner, are then included.
            for (ssize_t n; (n = ::read(child_.errors_from_child, buf, sizeof buf)) > 0;) log_.append(buf, static_cast<std::size_t>(n));
            for (int fd : {child_.to_child, child_.from_child, child_.errors_from_child}) ::close(fd);
        }
        return log_;
    }
    std::filesystem::path folder(const std::string& team) const { return dir_ / team; }

    // Each call opens its own connection and keeps nothing, so cookies and tokens are sent only
    // when given. As no member changes, two threads may call it on one server.
    Reply request(http::verb verb, const std::string& target, const std::string& cookie = "", const std::string& body = "",
                  const std::string& origin = "", bool upgrade = false) const {
        http::request<http::string_body> req{verb, target, 11};
        req.set(http::field::host, host());
        if (!cookie.empty()) req.set(http::field::cookie, cookie);
        if (!origin.empty()) req.set(http::field::origin, origin);
        // The handshake is written out by hand so that a refusal is an ordinary answer whose
        // status can be compared. After a 101 the connection is dropped when this returns.
        if (upgrade) {
            req.set(http::field::connection, "Upgrade");
            req.set(http::field::upgrade, "websocket");
            req.set(http::field::sec_websocket_version, "13");
            req.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
        }
        if (verb == http::verb::post) req.set(http::field::content_type, "application/x-www-form-urlencoded");
        req.body() = body;
        // Sets Content-Length from the body, so it has to come after the body is filled in.
        req.prepare_payload();
        asio::io_context io;
        beast::tcp_stream tcp(io);
        tcp.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        tcp.expires_after(std::chrono::seconds(30));
        if (certificate_.empty()) return exchange(tcp, req);
        asio::ssl::context tls = client_tls();
        beast::ssl_stream<beast::tcp_stream&> stream(tcp, tls);
        // Checks that the certificate is made out for this address, on top of the check that it
        // leads back to the one loaded in client_tls.
        stream.set_verify_callback(asio::ssl::rfc2818_verification("127.0.0.1"));
        stream.handshake(asio::ssl::stream_base::client);
        return exchange(stream, req);
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(port); }
    // The origin a browser would send for a page of this server. The scheme has to follow the
    // certificate, since the server compares the origin when a WebSocket opens.
    std::string origin() const { return (certificate_.empty() ? "http://" : "https://") + host(); }
    // What a client trusting only the server's certificate uses.
    asio::ssl::context client_tls() const {
        asio::ssl::context tls(asio::ssl::context::tls_client);
        // Without this a TLS client accepts whatever certificate it is shown, and the HTTPS test
        // would prove little. The server's certificate is self-signed, so loading it makes it its
        // own root.
        tls.set_verify_mode(asio::ssl::verify_peer);
        tls.load_verify_file(certificate_);
        return tls;
    }

    unsigned short port = 0;
    // The exit status, known only after stop(); -1 until then.
    int status = -1;

private:
    // A template, because the plain and the TLS connection are different types that take the same
    // write and read.
    template <typename Stream>
    static Reply exchange(Stream& stream, const http::request<http::string_body>& req) {
        http::write(stream, req);
        beast::flat_buffer buffer;
        http::response<http::string_body> res;
        http::read(stream, buffer, res);
        return Reply{res.result_int(), std::string(res[http::field::location]), std::string(res[http::field::set_cookie]),
                     res.body()};
    }
    // Reads one byte at a time so as not to swallow anything past the line end; what follows stays
    // in the pipe for stop(). The line also goes into `log_`, or the log stop() returns would lack
    // its beginning.
    std::string read_log_line() {
        std::string line;
        char c;
        while (::read(child_.errors_from_child, &c, 1) == 1 && c != '\n') line += c;
        log_ += line + "\n";
        return line;
    }
    // The folder outlives the server: the destructor's stop() runs before any member is destroyed,
    // so the program has ended when its files are removed.
    TempFolder dir_;
    std::string certificate_;
    platform::PipedChild child_;
    std::string log_;
};

// Keeps "name=value" and drops the attributes, as a browser does when it sends a cookie back.
// Without a semicolon, or with no cookie at all, the text comes back unchanged.
std::string cookie_pair(const std::string& set_cookie) { return set_cookie.substr(0, set_cookie.find(';')); }
// Gives an empty string when the page has no form token, for instance when the answer was a
// redirect; a post made with it is then refused.
std::string csrf_in(const std::string& page) {
    std::smatch m;
    return std::regex_search(page, m, std::regex(R"(name="csrf" value="([0-9a-f]+)\")")) ? m[1].str() : "";
}

// A team logged in: its session cookie and the token of its forms.
struct Team {
    // The path ends in a slash, so "ws" or a file name can be appended to it directly.
    std::string cookie, csrf, app;  // app: the path of its program's page once started
};

// `next`: the page the login form was asked to come back to (already escaped).
Reply try_login(const ClassServer& s, const std::string& team, const std::string& password, const std::string& next = "") {
    // The form is fetched first because it brings a cookie and a token that belong together; a
    // login posted without them gets 403. Every attempt fetches its own pair, so attempts do not
    // depend on each other.
    const Reply form = s.request(http::verb::get, "/login");
    return s.request(http::verb::post, "/login", cookie_pair(form.set_cookie),
                     "csrf=" + csrf_in(form.body) + "&team=" + team + "&password=" + std::regex_replace(password, std::regex(" "), "+") +
                         (next.empty() ? "" : "&next=" + next));
}

// Takes two requests: the login gives the session cookie, and the home page fetched with it gives
// the token for the forms of that session. The login form's token is not reused.
Team log_in(const ClassServer& s, const std::string& team) {
    const Reply r = try_login(s, team, password_of(team));
    EXPECT_EQ(r.status, 303u) << r.body;
    Team t{cookie_pair(r.set_cookie), "", ""};
    t.csrf = csrf_in(s.request(http::verb::get, "/", t.cookie).body);
    return t;
}

// Stores the program's path in `t.app`. A failed ASSERT leaves only this function, so the caller
// goes on with the path unset.
void start_planner(const ClassServer& s, Team& t) {
    const Reply r = s.request(http::verb::post, "/start", t.cookie, "csrf=" + t.csrf + "&program=planner");
    ASSERT_EQ(r.status, 303u) << r.body;
    ASSERT_TRUE(r.location.starts_with("/app/")) << r.location;
    t.app = r.location;
}

// A WebSocket handshake's answer: 101 when the session took the page.
unsigned upgrade_status(const ClassServer& s, const std::string& target, const std::string& cookie, const std::string& origin) {
    return s.request(http::verb::get, target, cookie, "", origin, true).status;
}

TEST(ClassServer, RefusesWhatATeamMayNotDo) {
    ClassServer s;
    Team red = log_in(s, "red"), blue = log_in(s, "blue");
    start_planner(s, red);
    const std::string origin = s.origin();
    // Cuts the token out of the path: "/app/" is five characters and the closing slash one, so
    // from "/app/abc/" (nine characters) three are taken, starting at 5.
    const std::string red_token = red.app.substr(5, red.app.size() - 6);

    struct Case {
        const char* what;
        http::verb verb;
        std::string target, cookie, body;
        unsigned status;
    };
    // Requests without a valid session are mostly sent to the login with 303, but a post to the
    // program gets 403. A missing or foreign form token is 403, a program that is not offered 400,
    // and a path outside the served names 404. The escaped program name decodes to "../bin/sh" and
    // must be compared with the offered ones, not run.
    const std::vector<Case> cases = {
        {"no cookie: the home page sends to the login", http::verb::get, "/", "", "", 303},
        {"no cookie: the program's page sends to the login", http::verb::get, red.app, "", "", 303},
        {"no cookie: the program's script", http::verb::get, red.app + "page.js", "", "", 303},
        {"no cookie: a post to the program", http::verb::post, red.app, "", "", 403},
        {"no cookie: a start", http::verb::post, "/start", "", "program=planner", 303},
        {"a made-up cookie", http::verb::get, red.app, "scrmgr_session=" + std::string(64, 'a'), "", 303},
        {"a made-up cookie on a file", http::verb::get, red.app + "chart.svg", "scrmgr_session=" + std::string(64, 'a'), "", 303},
        {"the browser's icon", http::verb::get, "/favicon.ico", "", "", 204},
        {"a login without the form's token", http::verb::post, "/login", "", "team=red&password=red-pass+word", 403},
        {"a start without the form's token", http::verb::post, "/start", blue.cookie, "program=planner", 403},
        {"a start with another team's form token", http::verb::post, "/start", blue.cookie, "csrf=" + red.csrf + "&program=planner", 403},
        {"a program that is not offered", http::verb::post, "/start", blue.cookie, "csrf=" + blue.csrf + "&program=..%2Fbin%2Fsh", 400},
        {"a folder in the path", http::verb::get, "/app/" + red_token + "/../../red/COMPANY.DAT", red.cookie, "", 404},
        {"a file of the folder by name", http::verb::get, red.app + "COMPANY.DAT", red.cookie, "", 404},
        {"an unknown route", http::verb::get, "/red/COMPANY.DAT", red.cookie, "", 404},
    };
    for (const Case& c : cases) EXPECT_EQ(s.request(c.verb, c.target, c.cookie, c.body).status, c.status) << c.what;
    // Another team's program through every route of it.
    for (const char* route : {"", "index.html", "page.js", "page.css", "ws", "chart.svg", "chart.png", "printout.pdf"})
        EXPECT_EQ(s.request(http::verb::get, red.app + route, blue.cookie).status, 403u) << route;
    EXPECT_EQ(upgrade_status(s, red.app + "ws", "", origin), 403u);  // a socket cannot follow a redirect
    EXPECT_EQ(upgrade_status(s, red.app + "ws", blue.cookie, origin), 403u);
    EXPECT_EQ(upgrade_status(s, red.app + "ws", red.cookie, "http://evil.example"), 403u);
    // The same request with red's cookie and the right origin is accepted, which shows that the
    // refusals above came from the cookie or the origin and not from the path.
    EXPECT_EQ(upgrade_status(s, red.app + "ws", red.cookie, origin), 101u);
    const Reply page = s.request(http::verb::get, red.app, red.cookie);
    EXPECT_EQ(page.status, 200u);
    EXPECT_NE(page.body.find("<title>Cash planner</title>"), std::string::npos) << page.body;

    // After logout the old cookie is worth nothing, the program's page too.
    EXPECT_EQ(s.request(http::verb::post, "/logout", red.cookie, "csrf=" + red.csrf).location, "/login");
    EXPECT_EQ(s.request(http::verb::get, "/", red.cookie).location, "/login");
    EXPECT_EQ(s.request(http::verb::get, red.app, red.cookie).location, "/login?next=" + red.app);
    // Here the socket's address is asked for as a plain page, so it does get a redirect, but
    // without `next`: only the program's page is a place to come back to.
    EXPECT_EQ(s.request(http::verb::get, red.app + "ws", red.cookie).location, "/login");

    // A second login of the team finds its program still running.
    Team again = log_in(s, "red");
    // Charts is asked for, yet the answer is the path of the planner: a team has one program at a
    // time, and logging out did not end it.
    const Reply start = s.request(http::verb::post, "/start", again.cookie, "csrf=" + again.csrf + "&program=charts");
    EXPECT_EQ(start.location, red.app);

    const std::string log = s.stop();
    EXPECT_NE(log.find("login of team red from 127.0.0.1"), std::string::npos) << log;
    EXPECT_NE(log.find("start of cashplan for team red"), std::string::npos) << log;
    EXPECT_NE(log.find("end of cashplan for team red"), std::string::npos) << log;
    // Neither passwords nor tokens may reach the log. "scrmgr_session=" is 15 characters long, so
    // substr(15) leaves just the token's value to search for.
    for (const std::string& secret : {password_of("red"), cookie_pair(red.cookie).substr(15), red.csrf, red_token})
        EXPECT_EQ(log.find(secret), std::string::npos) << "the log holds " << secret;
}

TEST(ClassServer, ALoginAskedForByAProgramsPageLandsBackOnItAndNowhereElse) {
    ClassServer s;
    Team red = log_in(s, "red");
    // The planner has to be running, because a page to come back to is accepted only when it
    // belongs to a running program of the team that logs in.
    start_planner(s, red);
    const Reply sent = s.request(http::verb::get, red.app);
    ASSERT_EQ(sent.status, 303u);
    ASSERT_EQ(sent.location, "/login?next=" + red.app);
    const Reply form = s.request(http::verb::get, sent.location);
    EXPECT_NE(form.body.find("name=\"next\" value=\"" + red.app + "\""), std::string::npos) << form.body;

    EXPECT_EQ(try_login(s, "red", password_of("red"), red.app).location, red.app);
    struct Case {
        const char* what;
        std::string team, next;
    };
    // Each of these logins succeeds but lands on the home page. "%2F%2Fevil.example%2F" decodes to
    // "//evil.example/", which a browser reads as another host although it starts with a slash.
    // The script beside the page is refused too: only the page's own path will do.
    const std::vector<Case> elsewhere = {
        {"another team's page", "blue", red.app},
        {"a page of no running program", "red", "/app/" + std::string(48, 'b') + "/"},
        {"another site", "red", "%2F%2Fevil.example%2F"},
        {"a full address", "red", "https%3A%2F%2Fevil.example%2Fapp%2F"},
        {"a file beside the page", "red", red.app + "page.js"},
    };
    for (const Case& c : elsewhere) EXPECT_EQ(try_login(s, c.team, password_of(c.team), c.next).location, "/") << c.what;
    // A wrong password keeps the page to come back to in the form.
    EXPECT_NE(try_login(s, "red", "guess", red.app).body.find("name=\"next\" value=\"" + red.app + "\""), std::string::npos);
    // Already logged in, the login's address goes straight on.
    EXPECT_EQ(s.request(http::verb::get, sent.location, red.cookie).location, red.app);
}

TEST(ClassServer, AWrongPasswordGetsNoSessionAndAFloodIsDelayed) {
    ClassServer s;
    // The three refusals in a row are for red, an unknown name and red again, so the address has
    // three failures and red two. The unknown name gets the same 401 as a wrong password and so
    // does not reveal which teams exist.
    const Reply wrong = try_login(s, "red", "guess");
    EXPECT_EQ(wrong.status, 401u);
    EXPECT_EQ(wrong.set_cookie.find("scrmgr_session"), std::string::npos);
    EXPECT_EQ(try_login(s, "nobody", "guess").status, 401u);
    EXPECT_EQ(try_login(s, "red", "guess").status, 401u);
    // Attempts beyond the free ones are refused or, on a slow machine, past
    // their wait already; either way each makes the next wait longer.
    for (int i = 0; i < 2; ++i) {
        const unsigned status = try_login(s, "red", "guess").status;
        EXPECT_TRUE(status == 401u || status == 429u) << status;
    }
    // Past the free attempts even the right password has to wait.
    const Reply delayed = try_login(s, "red", password_of("red"));
    EXPECT_EQ(delayed.status, 429u);
    EXPECT_NE(delayed.body.find("Try again in"), std::string::npos);
    // The address is held back too, whichever team it tries.
    EXPECT_EQ(try_login(s, "blue", password_of("blue")).status, 429u);
    const std::string log = s.stop();
    EXPECT_NE(log.find("login failed for an unknown team from 127.0.0.1"), std::string::npos) << log;
    EXPECT_NE(log.find("too many attempts"), std::string::npos) << log;
    // The log says "an unknown team" instead of the name that was typed, since people may type a
    // password into the wrong field.
    EXPECT_EQ(log.find("nobody"), std::string::npos) << "text from a request in the log";
    EXPECT_EQ(log.find("guess"), std::string::npos);
}

TEST(ClassServer, SetsASessionCookieOnlyScriptsOfNoOtherSiteSee) {
    ClassServer s;
    const Reply r = try_login(s, "red", password_of("red"));
    ASSERT_EQ(r.status, 303u);
    EXPECT_TRUE(std::regex_search(r.set_cookie, std::regex("^scrmgr_session=[0-9a-f]{64}; ")));
    EXPECT_NE(r.set_cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(r.set_cookie.find("SameSite=Strict"), std::string::npos);
    // The five minutes of the class file in seconds: 5 x 60 = 300.
    EXPECT_NE(r.set_cookie.find("Max-Age=300"), std::string::npos);
    // A browser does not store a Secure cookie from an ordinary plain HTTP site, so marking it
    // here would break logins. The HTTPS test expects the opposite.
    EXPECT_EQ(r.set_cookie.find("Secure"), std::string::npos);  // plain HTTP here
}

// The frames on a page's WebSocket, painted until the screen shows `wanted`;
// `key` (a key's name) pressed first when given.
template <typename Socket>
std::string paint_until(websocket::stream<Socket>& ws, const std::string& wanted, const std::string& key = "") {
    // The key goes out before any frame is read, so the frames that follow may still show the
    // screen from before it; the loop reads on until the wanted text is there.
    if (!key.empty()) ws.write(asio::buffer(json{{"key", key}}.dump()));
    // Frames build on each other, so the text is looked for on the whole painted screen and not in
    // a single frame. The loop ends by finding it, or by the exception read throws when the
    // connection closes.
    test_support::PaintedScreen screen;
    for (;;) {
        beast::flat_buffer b;
        ws.read(b);
        screen.paint(json::parse(beast::buffers_to_string(b.data())));
        if (std::string text = screen.text(); text.find(wanted) != std::string::npos) return text;
    }
}

// A team's page on its program's WebSocket, over HTTPS when the server speaks it.
std::string screen_after_frames(const ClassServer& s, const Team& t, const std::string& wanted, const std::string& key = "") {
    asio::io_context io;
    tcp::socket socket(io);
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), s.port));
    timeval tv{20, 0};
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    // The WebSocket handshake builds its own request, so the cookie and origin are added through a
    // decorator. It must be set before the handshake, or the server sees neither and refuses.
    const auto page_headers = [&](websocket::request_type& req) {
        req.set(http::field::cookie, t.cookie);
        req.set(http::field::origin, s.origin());
    };
    if (s.origin().starts_with("http:")) {
        websocket::stream<tcp::socket&> ws(socket);
        ws.set_option(websocket::stream_base::decorator(page_headers));
        ws.handshake(s.host(), t.app + "ws");
        return paint_until(ws, wanted, key);
    }
    asio::ssl::context tls = s.client_tls();
    websocket::stream<beast::ssl_stream<tcp::socket&>> ws(socket, tls);
    // The TLS handshake comes first, as the WebSocket handshake already travels inside the
    // encrypted connection.
    ws.next_layer().handshake(asio::ssl::stream_base::client);
    ws.set_option(websocket::stream_base::decorator(page_headers));
    ws.handshake(s.host(), t.app + "ws");
    return paint_until(ws, wanted, key);
}

TEST(ClassServer, TeamsLoggedInAtOnceEachGetTheirOwnPlanner) {
    ClassServer s;
    std::vector<Team> teams;
    // All three planners are started before any screen is read, so they run side by side when the
    // pages connect.
    for (const std::string& name : team_names) {
        teams.push_back(log_in(s, name));
        start_planner(s, teams.back());
    }
    EXPECT_NE(teams[0].app, teams[1].app);
    for (const Team& t : teams) EXPECT_NE(screen_after_frames(s, t, "C A S H - F L O W"), "");
    const std::string log = s.stop();
    for (const std::string& name : team_names)
        EXPECT_NE(log.find("start of cashplan for team " + name), std::string::npos) << log;
}

// ------------------------------------------------------- the instructor's page

// The instructor logged in: the cookie and the token of the page's forms.
struct Instructor {
    std::string cookie, csrf;
};

// The instructor's counterpart of try_login: a separate form with its own cookie and token, and no
// team name.
Reply try_instructor_login(const ClassServer& s, const std::string& password) {
    const Reply form = s.request(http::verb::get, "/admin/login");
    return s.request(http::verb::post, "/admin/login", cookie_pair(form.set_cookie),
                     "csrf=" + csrf_in(form.body) + "&password=" + std::regex_replace(password, std::regex(" "), "+"));
}

// As with log_in, the token for later posts is read from the page behind the login, not from the
// login form.
Instructor instructor_login(const ClassServer& s) {
    const Reply r = try_instructor_login(s, instructor_password);
    EXPECT_EQ(r.status, 303u) << r.body;
    EXPECT_EQ(r.location, "/admin");
    Instructor i{cookie_pair(r.set_cookie), ""};
    i.csrf = csrf_in(s.request(http::verb::get, "/admin", i.cookie).body);
    return i;
}

// A team's row of the instructor's page, once `until` holds for it (the
// figures are taken in the background), or the last one seen.
std::string team_row(const ClassServer& s, const Instructor& i, const std::string& team,
                     const std::function<bool(const std::string&)>& until = [](const std::string&) { return true; }) {
    std::string row;
    // Up to 200 tries with 100 ms between them give the background work some 20 s. The last row
    // seen is returned even when `until` never held, so the caller's check fails with that row in
    // its message.
    for (int tries = 0; tries < 200; ++tries) {
        const std::string page = s.request(http::verb::get, "/admin", i.cookie).body;
        std::smatch m;
        // The dot does not match a line break here, so the match stays on the line where the
        // team's row starts and cannot run on into the next team's.
        if (std::regex_search(page, m, std::regex("<tr><th scope=\"row\">" + team + "</th>.*</tr>"))) row = m[0];
        if (until(row)) return row;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return row;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ClassServer, RefusesWhatTheInstructorsPageDoesNotAllow) {
    ClassServer s;
    Team red = log_in(s, "red");
    Instructor admin = instructor_login(s);
    // The bare token, without the cookie's name, so that the cases below can send it under the
    // other role's name.
    const std::string admin_token = admin.cookie.substr(admin.cookie.find('=') + 1);
    const std::string red_token = red.cookie.substr(red.cookie.find('=') + 1);

    // A second login while the first is still in use; the first cookie must go on working, as the
    // 200 further down shows. Path=/admin keeps browsers from sending this cookie with the teams'
    // pages.
    const Reply ok = try_instructor_login(s, instructor_password);
    EXPECT_TRUE(std::regex_search(ok.set_cookie, std::regex("^scrmgr_admin=[0-9a-f]{64}; Path=/admin; ")));
    EXPECT_TRUE(has(ok.set_cookie, "HttpOnly") && has(ok.set_cookie, "SameSite=Strict")) << ok.set_cookie;

    struct Case {
        const char* what;
        http::verb verb;
        std::string target, cookie, body;
        unsigned status;
        std::string location = "";
    };
    const std::string end_red = "team=red&csrf=";
    // The cookies and tokens of the two roles are exchanged in both directions, and neither opens
    // the other's pages. Ending a session by GET is 405, so following a link cannot end one. Cases
    // without a location expect none, so a 403 must not carry a redirect.
    const std::vector<Case> cases = {
        {"no cookie: the page sends to its login", http::verb::get, "/admin", "", "", 303, "/admin/login"},
        {"a team's cookie", http::verb::get, "/admin", red.cookie, "", 303, "/admin/login"},
        {"a team's token as the instructor's cookie", http::verb::get, "/admin", "scrmgr_admin=" + red_token, "", 303,
         "/admin/login"},
        {"no cookie: ending a session", http::verb::post, "/admin/end", "", end_red + admin.csrf, 403},
        {"a team's cookie and form token: ending a session", http::verb::post, "/admin/end", red.cookie, end_red + red.csrf, 403},
        {"ending a session without the form's token", http::verb::post, "/admin/end", admin.cookie, "team=red", 403},
        {"ending a session with a team's form token", http::verb::post, "/admin/end", admin.cookie, end_red + red.csrf, 403},
        {"figures again without the form's token", http::verb::post, "/admin/refresh", admin.cookie, "", 403},
        {"logging out without the form's token", http::verb::post, "/admin/logout", admin.cookie, "", 403},
        {"ending a session by a link", http::verb::get, "/admin/end?team=red", admin.cookie, "", 405},
        {"a login without the form's token", http::verb::post, "/admin/login", "", "password=x", 403},
        {"an unknown page", http::verb::get, "/admin/../COMPANY.DAT", admin.cookie, "", 404},
        {"the instructor's cookie for a team's page", http::verb::get, "/", admin.cookie, "", 303, "/login"},
        {"the instructor's token as a team's cookie", http::verb::get, "/", "scrmgr_session=" + admin_token, "", 303, "/login"},
        {"the instructor's token as a team's cookie: a start", http::verb::post, "/start", "scrmgr_session=" + admin_token,
         "program=planner", 303, "/login"},
    };
    for (const Case& c : cases) {
        const Reply r = s.request(c.verb, c.target, c.cookie, c.body);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.location, c.location) << c.what;
    }
    EXPECT_EQ(upgrade_status(s, "/admin", admin.cookie, "http://" + s.host()), 403u);
    EXPECT_EQ(s.request(http::verb::get, "/admin", admin.cookie).status, 200u);

    const Reply wrong = try_instructor_login(s, "guess");
    EXPECT_EQ(wrong.status, 401u);
    EXPECT_FALSE(has(wrong.set_cookie, "scrmgr_admin"));

    // After logout the old cookie opens nothing.
    EXPECT_EQ(s.request(http::verb::post, "/admin/logout", admin.cookie, "csrf=" + admin.csrf).location, "/admin/login");
    EXPECT_EQ(s.request(http::verb::get, "/admin", admin.cookie).location, "/admin/login");

    // A flood of guesses holds back even the right password, from that address.
    for (int i = 0; i < 4; ++i) {
        // With the wrong guess further up this makes five. A guess may meet the wait or come after
        // it, so both statuses pass; what counts is that the right password is held back
        // afterwards.
        const unsigned status = try_instructor_login(s, "guess").status;
        EXPECT_TRUE(status == 401u || status == 429u) << status;
    }
    const Reply held = try_instructor_login(s, instructor_password);
    EXPECT_EQ(held.status, 429u);
    EXPECT_TRUE(has(held.body, "Try again in"));
    EXPECT_FALSE(has(held.set_cookie, "scrmgr_admin"));

    const std::string log = s.stop();
    EXPECT_TRUE(has(log, "login of the instructor from 127.0.0.1")) << log;
    EXPECT_TRUE(has(log, "login failed for the instructor from 127.0.0.1")) << log;
    EXPECT_TRUE(has(log, "logout of the instructor")) << log;
    EXPECT_TRUE(has(log, "login refused for the instructor from 127.0.0.1: too many attempts")) << log;
    // Red's session was named in several refused requests; this shows that none of them ended it
    // all the same.
    EXPECT_FALSE(has(log, "instructor ended")) << log;
    for (const std::string& secret : {instructor_password, std::string("guess"), admin_token, admin.csrf})
        EXPECT_FALSE(has(log, secret)) << "the log holds " << secret;
}

TEST(ClassServer, HasNoInstructorsPageWithoutItsPassword) {
    ClassServer s("", "", ClassServer::Instructor::none);
    // The answer is 404 rather than a redirect to a login: with no password set, the page does not
    // exist for anyone.
    for (const char* target : {"/admin", "/admin/login"}) EXPECT_EQ(s.request(http::verb::get, target).status, 404u) << target;
    EXPECT_EQ(s.request(http::verb::post, "/admin/login", "", "password=").status, 404u);
}

// A team's browser tab on its program, kept open.
class OpenPage {
public:
    // The decorator refers to `s` and `t`, which is fine because the handshake runs inside this
    // constructor, while both are alive. The connection then stays open for the object's lifetime,
    // which makes it count as a tab.
    OpenPage(const ClassServer& s, const Team& t) : ws_(io_) {
        ws_.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), s.port));
        timeval tv{20, 0};
        ::setsockopt(ws_.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ws_.set_option(websocket::stream_base::decorator([&](websocket::request_type& req) {
            req.set(http::field::cookie, t.cookie);
            req.set(http::field::origin, "http://" + s.host());
        }));
        ws_.handshake(s.host(), t.app + "ws");
    }
    void send(const std::string& message) { ws_.write(asio::buffer(message)); }
    // Reads frames until one of kind `kind`; false when the page is closed first.
    bool wait_for(const std::string& kind) {
        for (;;) {
            // A new buffer for each frame: read appends, so a reused one would hold two JSON texts
            // at once and fail to parse.
            beast::flat_buffer b;
            beast::error_code ec;
            ws_.read(b, ec);
            if (ec) return false;
            if (json::parse(beast::buffers_to_string(b.data()))["t"] == kind) return true;
        }
    }

private:
    // Declared before the socket, which is built on it and has to be destroyed first.
    asio::io_context io_;
    websocket::stream<tcp::socket> ws_;
};

// Whether the planner holds `folder` within a few seconds, by what its lock
// file says (trying the lock would make a planner starting meanwhile stop).
bool folder_held(const std::filesystem::path& folder) {
    for (int tries = 0; tries < 200; ++tries) {
        const std::optional<std::string> holder = scrmgr::read_file((folder / platform::FolderLock::file_name).string());
        // The file's mere presence is not enough; it has to name the planner. With 200 tries and
        // 50 ms between them the wait is about ten seconds.
        if (holder && holder->find("cashplan") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Whether the folder can be locked within ten seconds: right after a
// program ends, the server's summary of the team's figures may hold it for
// a moment.
bool folder_free_soon(const std::filesystem::path& folder) {
    for (int tries = 0; tries < 200; ++tries) {
        try {
            // The lock lasts only until the return, so a true answer leaves the folder free again
            // for whoever comes next.
            const platform::FolderLock lock(folder, "test");
            return true;
        } catch (const platform::FolderBusy&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    return false;
}

// What the planner's own summary tool says of a folder's final cash.
std::vector<std::string> tool_final_cash(const std::filesystem::path& folder) {
    std::optional<platform::PipedChild> child = platform::start_on_pipes(CASHPLAN, {"--summary", "--json", folder.string()}, {});
    if (!child) return {};
    ::close(child->to_child);
    std::string out;
    char buf[4096];
    // The output is read to its end before the child is waited for; the other way round, a child
    // with a full pipe would wait for a reader that is waiting for it.
    for (ssize_t n; (n = ::read(child->from_child, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    ::close(child->from_child);
    platform::wait_for_child(child->pid);
    std::vector<std::string> cash;
    // Formatted with the function the page's figures are compared through, so the strings can be
    // looked for in a row as they are.
    for (const char* place : {"area_1", "area_2", "area_3", "home_office"})
        cash.push_back(scrmgr::money_text(json::parse(out)[0]["final_cash"][place].get<double>()));
    return cash;
}

TEST(ClassServer, TheInstructorSeesTheTeamsAndEndsAStuckSession) {
    ClassServer s;
    Team red = log_in(s, "red");
    start_planner(s, red);
    ASSERT_NE(screen_after_frames(s, red, "C A S H - F L O W"), "");
    // The connection of the check above closed when it returned, so this tab is the one page the
    // instructor's row has to count. The "full" frame shows that the planner is drawing to it
    // before a key is sent.
    OpenPage tab(s, red);
    ASSERT_TRUE(tab.wait_for("full"));
    // Kept to compare after the session is ended: ending it from outside must leave the company's
    // data as it was.
    const std::string company_before = *scrmgr::read_file((s.folder("red") / "COMPANY.DAT").string());
    // Past the title the planner holds the folder.
    tab.send(R"({"key":"RET"})");
    ASSERT_TRUE(folder_held(s.folder("red"))) << "the planner never took the folder";
    // Trying the lock is fine at this point, since the planner already has it and cannot be
    // disturbed by the attempt.
    EXPECT_THROW(platform::FolderLock(s.folder("red"), "test"), platform::FolderBusy);
    const Instructor admin = instructor_login(s);

    // Who runs what, with how many tabs; the figures of a team without a
    // program are the summary tool's.
    const std::string running = team_row(s, admin, "red");
    EXPECT_TRUE(has(running, "<td>Cash planner</td>")) << running;
    EXPECT_TRUE(has(running, "<td class=\"num\">1</td>")) << running;
    EXPECT_TRUE(has(running, "End session")) << running;
    // Waits for "as of", which appears once the figures have been taken. The sums are then
    // searched with the angle brackets around them, so a cell has to hold exactly that sum and not
    // a longer number containing it.
    const std::string blue = team_row(s, admin, "blue", [](const std::string& row) { return has(row, "as of"); });
    EXPECT_TRUE(has(blue, "no program")) << blue;
    for (const std::string& cash : tool_final_cash(s.folder("blue"))) EXPECT_TRUE(has(blue, ">" + cash + "<")) << cash << blue;

    // The button: the program reads the end of its input, ends, and lets the folder go.
    const Reply end = s.request(http::verb::post, "/admin/end", admin.cookie, "csrf=" + admin.csrf + "&team=red");
    EXPECT_EQ(end.status, 303u);
    EXPECT_EQ(end.location, "/admin");
    // The open tab is told that the program ended, instead of just losing its connection.
    EXPECT_TRUE(tab.wait_for("ended"));
    const std::string ended = team_row(s, admin, "red", [](const std::string& row) { return has(row, "no program"); });
    EXPECT_TRUE(has(ended, "no program")) << ended;
    EXPECT_TRUE(folder_free_soon(s.folder("red"))) << "the folder is still held after the planner ended";
    EXPECT_EQ(*scrmgr::read_file((s.folder("red") / "COMPANY.DAT").string()), company_before);
    // Its figures are taken now that the folder is free.
    const std::string figures = team_row(s, admin, "red", [](const std::string& row) { return has(row, "as of"); });
    for (const std::string& cash : tool_final_cash(s.folder("red"))) EXPECT_TRUE(has(figures, ">" + cash + "<")) << figures;

    // The team starts afresh.
    Team again = log_in(s, "red");
    start_planner(s, again);
    // A new path shows that a new program was started; a planner still running would have given
    // the old one, as for a second login.
    EXPECT_NE(again.app, red.app);

    const std::string log = s.stop();
    EXPECT_TRUE(has(log, "instructor ended the session of team red (cashplan)")) << log;
    EXPECT_TRUE(has(log, "end of cashplan for team red, status 3")) << log;  // its status when the input ends
    EXPECT_FALSE(has(log, "no figures")) << log;
}

}  // namespace

namespace {

// Every file of a folder with its bytes, but for the lock file.
std::map<std::string, std::string> folder_files(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename() != platform::FolderLock::file_name) {
            // Read as binary so that the comparison is of the exact bytes. The lock file is left
            // out because it changes whenever a program takes the folder, whatever happens to the
            // data.
            std::ifstream in(e.path(), std::ios::binary);
            files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    return files;
}

TEST(ClassServer, AProgramAlreadyInTheFolderKeepsItTheTeamsPlannerSaysWhoAndStops) {
    ClassServer s;
    // Taken before anything touches the folder, to be compared while the lock is held and again
    // after the server has stopped.
    const std::map<std::string, std::string> before = folder_files(s.folder("red"));
    {
        // A planner started at a terminal in red's folder holds it.
        platform::FolderLock terminal_planner(s.folder("red"), "cashplan");
        Team red = log_in(s, "red");
        start_planner(s, red);
        // The test itself holds the lock, so the message has to name the test's own process id.
        // The Enter key takes the planner past its title, where it asks for the folder.
        EXPECT_NE(screen_after_frames(s, red, "in use by cashplan, pid " + std::to_string(::getpid()), "RET"), "");
        EXPECT_TRUE(folder_files(s.folder("red")) == before) << "a file of the folder changed";
    }
    const std::string log = s.stop();
    EXPECT_NE(log.find("end of cashplan for team red"), std::string::npos) << log;
    EXPECT_TRUE(folder_files(s.folder("red")) == before) << "a file of the folder changed";
}

TEST(ClassServer, TwoLoginsOfATeamStartingAtOnceGetOnePlanner) {
    ClassServer s;
    Team first = log_in(s, "blue"), second = log_in(s, "blue");
    // Each thread writes to its own Team, and requests share no connection. The join must come
    // before `second.app` is read.
    std::thread other([&] { start_planner(s, second); });
    start_planner(s, first);
    other.join();
    EXPECT_EQ(first.app, second.app);
    EXPECT_NE(screen_after_frames(s, second, "C A S H - F L O W"), "");
    const std::string log = s.stop();
    const std::size_t at = log.find("start of cashplan for team blue");
    EXPECT_NE(at, std::string::npos) << log;
    // Equal paths alone could hide a second process, so the log is searched again just past the
    // first start line and must not hold another.
    EXPECT_EQ(log.find("start of cashplan for team blue", at + 1), std::string::npos) << "a second planner:\n" << log;
}

// A self-signed certificate for 127.0.0.1 and its key, made with the
// openssl tool into `folder`.
struct Certificate {
    std::string certificate, key;
};
// The key is written without a pass phrase, so the server can read it unattended. The address is
// put in as a subject alternative name of type IP, which is what the client's check of the address
// looks at.
Certificate make_certificate(const std::filesystem::path& folder, const std::string& name) {
    const Certificate made{(folder / (name + ".crt")).string(), (folder / (name + ".key")).string()};
    const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                                "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
                                made.key + " -out " + made.certificate + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
    return made;
}

std::string tls_settings(const Certificate& c) {
    return "tls_certificate = \"" + c.certificate + "\"\ntls_key = \"" + c.key + "\"\n";
}

TEST(ClassServerTls, ATeamLogsInAndWorksOverHttpsWithASecureCookie) {
    // Declared before the server, so the certificate and key files are still there for as long as
    // it runs.
    TempFolder keys(TempFolder::Enter::no);
    const Certificate made = make_certificate(keys.path(), "server");
    ClassServer s(tls_settings(made), made.certificate);
    // try_login instead of log_in, because the cookie's attributes are under test and log_in drops
    // them.
    const Reply login = try_login(s, "red", password_of("red"));
    ASSERT_EQ(login.status, 303u) << login.body;
    EXPECT_NE(login.set_cookie.find("; Secure"), std::string::npos) << login.set_cookie;
    Team red{cookie_pair(login.set_cookie), "", ""};
    red.csrf = csrf_in(s.request(http::verb::get, "/", red.cookie).body);
    start_planner(s, red);
    EXPECT_NE(screen_after_frames(s, red, "C A S H - F L O W"), "");

    // Plain HTTP on the same port gets no page.
    asio::io_context io;
    beast::tcp_stream plain(io);
    plain.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), s.port));
    plain.expires_after(std::chrono::seconds(10));
    http::request<http::string_body> req{http::verb::get, "/login", 11};
    req.set(http::field::host, s.host());
    http::write(plain, req);
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    beast::error_code ec;
    // A server that expects TLS cannot read this request, so no HTTP answer comes back and the
    // read has to end in an error. Were a page served, the failure would print its status.
    http::read(plain, buffer, res, ec);
    EXPECT_TRUE(ec) << res.result_int();

    const std::string log = s.stop();
    EXPECT_NE(log.find("over https"), std::string::npos) << log;
    // The key as openssl left it must not bring the warning that a key open to every user does.
    EXPECT_EQ(log.find("warning"), std::string::npos) << log;
}

// Runs scrmgr --serve on a class file of `settings` and one team; returns
// its exit status and what it wrote on standard error, once it ended (or
// was ended after `patience`).
std::pair<int, std::string> serve_briefly(const std::filesystem::path& folder, const std::string& settings,
                                          std::chrono::milliseconds patience) {
    // Does nothing when the folder is there already, so a test can run case after case in one
    // folder, each time with a new class file.
    std::filesystem::create_directories(folder / "red");
    TempFolder::write(folder / "class.toml", "listen = \"127.0.0.1:0\"\n" + settings + "[[team]]\nname = \"red\"\nfolder = \"" +
                                                 (folder / "red").string() + "\"\npassword_hash = \"" +
                                                 scrmgr::hash_password("x") + "\"\n");
    std::optional<platform::PipedChild> child =
        platform::start_on_pipes(SCRMGR, {"--serve", (folder / "class.toml").string()}, {}, true);
    if (!child) throw std::runtime_error("cannot start scrmgr");
    std::string errors;
    pollfd p{child->errors_from_child, POLLIN, 0};
    const auto until = std::chrono::steady_clock::now() + patience;
    for (char buf[512];;) {
        // The time left is worked out anew in each round, so `patience` bounds the whole wait and
        // not each single read.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        const ssize_t n = ::read(child->errors_from_child, buf, sizeof buf);
        // The end of the pipe means that the program has given up by itself, the expected course
        // for bad settings. The other way out is the word "serving", after which there is nothing
        // more to wait for.
        if (n <= 0) break;
        errors.append(buf, static_cast<std::size_t>(n));
        if (errors.find("serving") != std::string::npos) break;
    }
    ::kill(child->pid, SIGTERM);
    // A program that already ended keeps its exit status until it is waited for, and the signal
    // just sent does not change it: a refused start still gives 2, while a server that was running
    // gives the status of its orderly stop.
    const int status = platform::wait_for_child(child->pid);
    for (char buf[512]; ::read(child->errors_from_child, buf, sizeof buf) > 0;) {
    }
    for (int fd : {child->to_child, child->from_child, child->errors_from_child}) ::close(fd);
    return {status, errors};
}

TEST(ClassServerTls, RefusesToStartOnCertificateOrKeyFilesItCannotUse) {
    TempFolder keys(TempFolder::Enter::no);
    // Two unrelated pairs, so that one case can join a good certificate with a good key that does
    // not belong to it.
    const Certificate good = make_certificate(keys.path(), "good"), other = make_certificate(keys.path(), "other");
    const std::string missing = (keys.path() / "missing.key").string();
    // The PEM markers are right but the text between them is not base64, so the file is refused
    // only if its content is really read.
    TempFolder::write(keys.path() / "junk.crt", "-----BEGIN CERTIFICATE-----\nnot base64\n-----END CERTIFICATE-----\n");
    const std::string junk = (keys.path() / "junk.crt").string();
    struct Case {
        const char* what;
        Certificate files;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"a key file missing", {good.certificate, missing}, "cannot read the TLS key " + missing},
        {"a certificate file missing", {missing, good.key}, "cannot read the TLS certificate " + missing},
        {"another certificate's key", {good.certificate, other.key}, "is not the key of the certificate"},
        {"the certificate given as the key", {good.certificate, good.certificate}, "is not a PEM private key"},
        {"a certificate that is not one", {junk, good.key}, "the TLS certificate " + junk + " is not a PEM certificate"},
        {"a folder as the key", {good.certificate, keys.path().string()}, "is not a file"},
    };
    for (const Case& c : cases) {
        const auto [status, said] = serve_briefly(keys.path() / "class", tls_settings(c.files), std::chrono::seconds(20));
        // The status alone would not tell which check refused, so the message is compared too, and
        // "serving" must be absent: the server may not open its port first and complain later.
        EXPECT_EQ(status, 2) << c.what;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(said.find("serving"), std::string::npos) << c.what;
    }
    const auto [status, said] =
        serve_briefly(keys.path() / "class", "tls_certificate = \"" + good.certificate + "\"\n", std::chrono::seconds(20));
    EXPECT_EQ(status, 2);
    EXPECT_NE(said.find("tls_certificate is given without tls_key"), std::string::npos) << said;
}

TEST(ClassServerTls, AKeyEveryUserMayReadIsWarnedAboutButServed) {
    TempFolder keys(TempFolder::Enter::no);
    const Certificate made = make_certificate(keys.path(), "server");
    // Adds the one permission and keeps the others, so the owner, and with it the server, can
    // still read the key.
    std::filesystem::permissions(made.key, std::filesystem::perms::others_read, std::filesystem::perm_options::add);
    const auto [status, said] = serve_briefly(keys.path() / "class", tls_settings(made), std::chrono::seconds(20));
    EXPECT_NE(said.find("warning: every user of this machine may read the TLS key " + made.key), std::string::npos) << said;
    EXPECT_NE(said.find("chmod 600"), std::string::npos) << said;
    EXPECT_NE(said.find("serving 1 teams"), std::string::npos) << said;
    // The warning does not stop the server: it served until serve_briefly ended it, and that
    // counts as a normal end.
    EXPECT_EQ(status, 0);
}

}  // namespace
