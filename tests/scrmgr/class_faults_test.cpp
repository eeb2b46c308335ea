// What the class server must survive: a planner killed in the middle of a
// session, connections that send nothing, malformed and oversized requests
// and WebSocket frames, a team folder it cannot use. After each the server
// still serves a normal login and walk.
#include "class_client.hpp"
#include "load_fixture.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sstream>
#include <thread>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>

namespace {

using namespace std::chrono_literals;
using class_client::Clock;
using class_client::Login;
using class_client::Page;
namespace http = boost::beast::http;
namespace fs = std::filesystem;

// A plain TCP connection to the server, for bytes no client library sends.
class RawConnection {
public:
    explicit RawConnection(unsigned short port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("connect");
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Sends what it can: a server that closes early may refuse the rest.
    void send(const std::string& bytes) {
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return;
            at += static_cast<std::size_t>(n);
        }
    }
    // What came until the server closed; nullopt when it had not closed by the deadline.
    std::optional<std::string> read_to_close(std::chrono::milliseconds limit) {
        const Clock::time_point deadline = Clock::now() + limit;
        std::string got;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char buf[4096];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) return got;  // closed, or reset
            got.append(buf, static_cast<std::size_t>(n));
        }
    }
    // Tells the server nothing more comes: a request it waits on ends there.
    void end_sending() { ::shutdown(fd_, SHUT_WR); }
    // Until the blank line after the headers.
    std::string read_head(std::chrono::milliseconds limit) {
        const Clock::time_point deadline = Clock::now() + limit;
        std::string got;
        while (got.find("\r\n\r\n") == std::string::npos && Clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char c;
            if (::recv(fd_, &c, 1, 0) != 1) break;
            got += c;
        }
        return got;
    }

private:
    int fd_;
};

// The short walk that proves the server still serves a team: a login, its
// planner's main menu, and quitting it.
void team_still_works(LoadFixture& f, std::size_t team) {
    std::optional<Login> login = class_client::log_in(f.server(), f.name(team), f.password(team));
    ASSERT_TRUE(login) << f.server().log();
    ASSERT_TRUE(class_client::start_program(f.server(), *login, "planner"));
    Page page(f.server(), *login);
    ASSERT_TRUE(page.wait_for("Press Enter to start", 60s)) << page.screen();
    page.key("RET");
    ASSERT_TRUE(page.wait_for("TO CONTINUE MAKE A SELECTION", 60s)) << page.screen();
    page.key("ESC");
    const std::optional<std::string> ended = page.wait_for_end(60s);
    ASSERT_TRUE(ended);
    EXPECT_NE(ended->find("your data was saved"), std::string::npos) << *ended;
}

// The team's planner, started, at its main menu.
Page& at_main_menu(std::optional<Page>& page, LoadFixture& f, Login& login) {
    EXPECT_TRUE(class_client::start_program(f.server(), login, "planner"));
    page.emplace(f.server(), login);
    EXPECT_TRUE(page->wait_for("Press Enter to start", 60s));
    page->key("RET");
    EXPECT_TRUE(page->wait_for("TO CONTINUE MAKE A SELECTION", 60s)) << page->screen();
    return *page;
}

// Changes the team's sales estimate in the second area to `value`, back at the main menu.
void change_estimate(Page& page, const std::string& value) {
    const auto step = [&](const std::vector<std::string>& keys, const std::string& text) {
        for (const std::string& k : keys) k.size() == 3 && std::isupper(static_cast<unsigned char>(k[0])) ? page.key(k) : page.type(k);
        ASSERT_TRUE(page.wait_for(text, 60s)) << text << "\n" << page.screen();
    };
    step({"LEA", "RET"}, "INPUT MENU");
    step({"2"}, "Choose the area");
    step({"2"}, "ESTIMATES FOR THIS PERIOD of");
    step({"RET", value, "RET"}, value + ".00");
    step({"ESC"}, "Choose the area");
    step({"ESC", "ESC"}, "TO CONTINUE MAKE A SELECTION");
}

bool folder_lock_is_free(const fs::path& folder) {
    const int fd = ::open((folder / "PLANNER.LCK").c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;  // no lock file: nobody holds it
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

TEST(ClassFaults, APlannerKilledMidSessionEndsItsPageAndTheNextLoginStartsAfresh) {
    LoadFixture f(2);
    std::optional<Login> login = class_client::log_in(f.server(), f.name(0), f.password(0));
    ASSERT_TRUE(login);
    // A first session saves the team's estimate...
    {
        std::optional<Page> page;
        change_estimate(at_main_menu(page, f, *login), f.estimate_text(0));
        page->key("ESC");
        ASSERT_TRUE(page->wait_for_end(60s));
    }
    const std::string saved = test_support::TempFolder::read(f.folder(0) / "COMPANY.EST");
    // ...a second one changes it again and is killed before it saves.
    std::optional<Page> page;
    change_estimate(at_main_menu(page, f, *login), f.estimate_text(1));
    const std::vector<pid_t> planners = class_client::children_of(f.server().pid());
    ASSERT_EQ(planners.size(), 1u);
    ::kill(planners[0], SIGKILL);

    const std::optional<std::string> ended = page->wait_for_end(30s);
    ASSERT_TRUE(ended) << "the page was not told";
    EXPECT_NE(ended->find("stopped by signal 9"), std::string::npos) << *ended;
    EXPECT_TRUE(f.server().wait_for_log("end of cashplan for team " + f.name(0) + ", status 137", 30s)) << f.server().log();
    EXPECT_TRUE(folder_lock_is_free(f.folder(0)));
    EXPECT_EQ(test_support::TempFolder::read(f.folder(0) / "COMPANY.EST"), saved) << "not as the last save left it";

    // The team's home page offers a fresh start, which runs a new planner.
    const std::string old_app = login->app;
    EXPECT_NE(f.server().request(http::verb::get, "/", login->cookie).body.find("Cash planner"), std::string::npos);
    std::optional<Page> again;
    at_main_menu(again, f, *login);
    EXPECT_NE(login->app, old_app);
    EXPECT_TRUE(f.server().running());
}

TEST(ClassFaults, IdleConnectionsTimeOutWithoutHoldingUpATeam) {
    LoadFixture f(1);
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 200; ++i) idle.push_back(std::make_unique<RawConnection>(f.server().port()));
    // Half of them start a request and stop in the middle of it.
    for (std::size_t i = 0; i < idle.size(); i += 2) idle[i]->send("GET /login HTTP/1.1\r\nHost: 127.");
    const Clock::time_point opened = Clock::now();
    team_still_works(f, 0);
    EXPECT_LT(Clock::now() - opened, 25s) << "the team waited for the idle connections";
    for (auto& c : idle) EXPECT_TRUE(c->read_to_close(90s)) << "an idle connection was kept open";
    team_still_works(f, 0);
}

// The processor time `pid` has used so far (user and system), from /proc.
std::chrono::duration<double> cpu_time_of(pid_t pid) {
    const std::string stat = test_support::TempFolder::read("/proc/" + std::to_string(pid) + "/stat");
    // After the name in parentheses (which may hold anything): state is
    // field 3, utime and stime fields 14 and 15.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string skip;
    for (int field = 3; field < 14; ++field) rest >> skip;
    double utime = 0, stime = 0;
    rest >> utime >> stime;
    return std::chrono::duration<double>((utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK)));
}

// Whether every descriptor number below `limit` is in use in `pid` (one
// inherited from above the limit does not count).
bool descriptors_all_used(pid_t pid, int limit) {
    int used = 0;
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
        if (std::stoi(fd.path().filename().string()) < limit) ++used;
    return used == limit;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool under_sanitizers = true;
#elif defined(__has_feature)
constexpr bool under_sanitizers = __has_feature(address_sanitizer);
#else
constexpr bool under_sanitizers = false;
#endif

TEST(ClassFaults, AServerOutOfDescriptorsRestsBetweenAcceptsAndServesOnceTheyAreFree) {
    // Their checks of an object's type open a pipe to probe memory: in a
    // process with no descriptor left they report a fault that is not there.
    if (under_sanitizers) GTEST_SKIP() << "the sanitizers need free descriptors of their own";
    constexpr int limit = 64;
    LoadFixture f(1, limit);
    const pid_t pid = f.server().pid();
    // More connections than it can take: the rest wait in the backlog.
    std::vector<std::unique_ptr<RawConnection>> flood;
    for (int i = 0; i < limit + 40; ++i) flood.push_back(std::make_unique<RawConnection>(f.server().port()));
    const Clock::time_point full_by = Clock::now() + 30s;
    while (!descriptors_all_used(pid, limit) && Clock::now() < full_by) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(descriptors_all_used(pid, limit)) << f.server().log();

    const auto cpu_before = cpu_time_of(pid);
    const Clock::time_point held_from = Clock::now();
    std::this_thread::sleep_for(1s);
    const double share = (cpu_time_of(pid) - cpu_before) / std::chrono::duration<double>(Clock::now() - held_from);
    EXPECT_LT(share, 0.3) << "the server spins while it cannot accept";
    const std::string log = f.server().log();
    const std::string refusal = "cannot take connections: Too many open files";
    EXPECT_NE(log.find(refusal), std::string::npos) << log;
    EXPECT_EQ(log.find(refusal), log.rfind(refusal)) << "one line per run of failures:\n" << log;

    flood.clear();
    team_still_works(f, 0);
}

TEST(ClassFaults, MalformedAndOversizedRequestsGetA4xxOrACloseAndNothingElse) {
    LoadFixture f(1);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::string host = "Host: " + f.server().host() + "\r\n";
    const std::vector<Case> cases = {
        {"headers over the limit", "GET /login HTTP/1.1\r\n" + host + "X-Filler: " + std::string(20000, 'a') + "\r\n\r\n"},
        {"many small headers", "GET /login HTTP/1.1\r\n" + host + [] {
             std::string h;
             for (int i = 0; i < 2000; ++i) h += "X-" + std::to_string(i) + ": 1\r\n";
             return h;
         }() + "\r\n"},
        {"a body over the limit", "POST /login HTTP/1.1\r\n" + host + "Content-Length: 1000000\r\n\r\n" + std::string(100000, 'x')},
        {"a chunked body over the limit", "POST /login HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n100000\r\n" +
                                              std::string(70000, 'x')},
        {"a negative length", "POST /login HTTP/1.1\r\n" + host + "Content-Length: -5\r\n\r\n"},
        {"two lengths", "POST /login HTTP/1.1\r\n" + host + "Content-Length: 3\r\nContent-Length: 9\r\n\r\nabc"},
        {"an unknown method", "BREW / HTTP/1.1\r\n" + host + "\r\n"},
        {"a method of WebDAV", "PROPFIND /login HTTP/1.1\r\n" + host + "\r\n"},
        {"DELETE of the login", "DELETE /login HTTP/1.1\r\n" + host + "\r\n"},
        {"no target", "GET HTTP/1.1\r\n" + host + "\r\n"},
        {"an absolute target elsewhere", "GET http://other.example/ HTTP/1.1\r\n" + host + "\r\n"},
        {"an unknown version", "GET / HTTP/7.3\r\n" + host + "\r\n"},
        {"binary bytes", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\0\0\r\n\r\n", 17)},
        {"a NUL in a header", std::string("GET / HTTP/1.1\r\nHost: a\0b\r\n\r\n", 29)},
        {"a line end without return", "GET / HTTP/1.1\n" + host + "\n"},
        {"a form of garbage", "POST /login HTTP/1.1\r\n" + host + "Content-Length: 9\r\n\r\n%%%&&&===\r\n"},
        {"an upgrade without a key", "GET /app/x/ws HTTP/1.1\r\n" + host + "Connection: Upgrade\r\nUpgrade: websocket\r\n\r\n"},
    };
    // A session cookie of garbage is no session: to the login.
    {
        RawConnection raw(f.server().port());
        raw.send("POST /start HTTP/1.1\r\n" + host + "Cookie: scrmgr_session=%00%ff\r\nContent-Length: 3\r\n\r\n%zz");
        raw.end_sending();
        const std::optional<std::string> answer = raw.read_to_close(40s);
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->starts_with("HTTP/1.1 303") && answer->find("\r\nLocation: /login\r\n") != std::string::npos)
            << *answer;
    }
    for (const Case& c : cases) {
        RawConnection raw(f.server().port());
        raw.send(c.bytes);
        raw.end_sending();
        const std::optional<std::string> answer = raw.read_to_close(40s);
        ASSERT_TRUE(answer) << c.what << ": the connection stayed open";
        const bool client_error = answer->starts_with("HTTP/1.1 4");
        EXPECT_TRUE(answer->empty() || client_error) << c.what << ": " << answer->substr(0, 200);
        ASSERT_TRUE(f.server().running()) << c.what;
    }
    team_still_works(f, 0);
}

// The masked client frame of `opcode` with `payload` (or the length given).
std::string client_frame(unsigned char first, const std::string& payload, bool masked = true) {
    std::string frame(1, static_cast<char>(first));
    const unsigned char mask_bit = masked ? 0x80 : 0;
    if (payload.size() < 126) {
        frame += static_cast<char>(mask_bit | payload.size());
    } else {
        frame += static_cast<char>(mask_bit | 126);
        frame += static_cast<char>(payload.size() >> 8);
        frame += static_cast<char>(payload.size() & 0xff);
    }
    const char mask[4] = {0x11, 0x22, 0x33, 0x44};
    if (masked) frame.append(mask, 4);
    for (std::size_t i = 0; i < payload.size(); ++i) frame += masked ? static_cast<char>(payload[i] ^ mask[i % 4]) : payload[i];
    return frame;
}

TEST(ClassFaults, BadWebSocketFramesCloseThatPageOnlyAndTheProgramGoesOn) {
    LoadFixture f(1);
    std::optional<Login> login = class_client::log_in(f.server(), f.name(0), f.password(0));
    ASSERT_TRUE(login);
    std::optional<Page> page;
    at_main_menu(page, f, *login);

    struct Case {
        const char* what;
        std::string frames;
    };
    const std::vector<Case> cases = {
        {"an unmasked frame", client_frame(0x81, R"({"key":"RIA"})", false)},
        {"a binary frame", client_frame(0x82, R"({"key":"RIA"})")},
        {"a message over the limit", client_frame(0x81, "{\"key\":\"" + std::string(600, 'A') + "\"}")},
        {"a message that is no JSON", client_frame(0x81, "{\"key\":")},
        {"a key that is none", client_frame(0x81, R"({"key":"../../etc"})")},
        {"a click off the screen", client_frame(0x81, R"({"click":[99,-4]})")},
        {"a reserved opcode", client_frame(0x83, "x")},
        {"reserved bits", client_frame(0xf1, R"({"key":"RIA"})")},
        {"a length of 2^63", std::string("\x81\xff\x7f\xff\xff\xff\xff\xff\xff\xff\x11\x22\x33\x44", 14)},
        {"a continuation with nothing begun", client_frame(0x80, "x")},
        {"a fragmented control frame", client_frame(0x09, "ping")},
    };
    const std::string upgrade = "GET " + login->app + "ws HTTP/1.1\r\nHost: " + f.server().host() +
                                "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nOrigin: http://" +
                                f.server().host() + "\r\nCookie: " + login->cookie + "\r\n\r\n";
    for (const Case& c : cases) {
        RawConnection raw(f.server().port());
        raw.send(upgrade);
        ASSERT_TRUE(raw.read_head(30s).starts_with("HTTP/1.1 101")) << c.what;
        raw.send(c.frames);
        EXPECT_TRUE(raw.read_to_close(30s)) << c.what << ": the page stayed connected";
    }
    // The program is where it was and answers the page that stayed.
    page->key("RIA");
    EXPECT_TRUE(page->wait_for("View area or Home Office", 30s)) << page->screen();
    EXPECT_TRUE(f.server().running());
    page->key("ESC");
    EXPECT_TRUE(page->wait_for_end(60s));
    team_still_works(f, 0);
}

// A team whose folder the server cannot use gets a page saying so (and the
// instructor a log line saying why); nothing starts, the server goes on.
void expect_folder_refused(LoadFixture& f, std::size_t team, const std::string& why) {
    std::optional<Login> login = class_client::log_in(f.server(), f.name(team), f.password(team));
    ASSERT_TRUE(login);
    class_client::Reply refused;
    EXPECT_FALSE(class_client::start_program(f.server(), *login, "planner", &refused));
    EXPECT_EQ(refused.status, 500u) << why;
    EXPECT_NE(refused.body.find("Your folder is not available"), std::string::npos) << refused.body;
    EXPECT_NE(refused.body.find(why), std::string::npos) << refused.body;
    EXPECT_EQ(refused.body.find(f.root().string()), std::string::npos) << "the page shows the server's paths";
    EXPECT_TRUE(f.server().wait_for_log("team " + f.name(team) + ": its folder " + f.folder(team).string() + " " + why, 10s))
        << f.server().log();
    EXPECT_TRUE(class_client::children_of(f.server().pid()).empty()) << "a program was started";
    EXPECT_TRUE(f.server().running());
}

TEST(ClassFaults, AFolderThatIsNoneGivesAClearPage) {
    LoadFixture f(3);
    fs::remove_all(f.folder(0));
    test_support::TempFolder::write(f.folder(0), "not a folder");
    fs::remove_all(f.folder(1));
    expect_folder_refused(f, 0, "is not a folder");
    expect_folder_refused(f, 1, "does not exist");
    team_still_works(f, 2);
}

TEST(ClassFaults, AnUnreadableFolderGivesAClearPage) {
    LoadFixture f(2);
    fs::permissions(f.folder(0), fs::perms::none);
    if (::access(f.folder(0).c_str(), R_OK) == 0) GTEST_SKIP() << "this user (root) reads a folder without permissions";
    expect_folder_refused(f, 0, "cannot be used");
    team_still_works(f, 1);
}

}  // namespace
