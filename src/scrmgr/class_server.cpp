#include "scrmgr/class_server.hpp"

#include "platform/locations.hpp"
#include "platform/process.hpp"
#include "platform/safe_files.hpp"
#include "scrmgr/attempt_limiter.hpp"
#include "scrmgr/class_file.hpp"
#include "scrmgr/class_pages.hpp"
#include "scrmgr/face_support.hpp"
#include "scrmgr/form_fields.hpp"
#include "scrmgr/http_answers.hpp"
#include "scrmgr/http_exchange.hpp"
#include "scrmgr/passwords.hpp"
#include "scrmgr/stop_signals.hpp"
#include "scrmgr/tls_setup.hpp"
#include "scrmgr/team_summary.hpp"
#include "scrmgr/web_server.hpp"
#include "scrmgr/web_session.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <unistd.h>

namespace scrmgr {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Request = HttpRequest;
using Response = HttpResponse;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

constexpr std::size_t max_header_bytes = 8192;
constexpr std::size_t max_body_bytes = 4096;
constexpr const char* session_cookie = "scrmgr_session";
constexpr const char* login_cookie = "scrmgr_login";  // the login form's CSRF token
// The instructor's login: a cookie of its own, sent to the instructor's
// pages only, never taken for a team's.
constexpr const char* admin_cookie = "scrmgr_admin";
constexpr const char* admin_path = "/admin";
// A program the instructor ended that still runs after this is stopped.
constexpr auto end_grace = std::chrono::seconds(10);
// The summary tool's time for one folder.
constexpr auto summary_limit = std::chrono::seconds(10);
// Figures older than this are taken again when the instructor's page is shown.
constexpr auto figures_stale_after = std::chrono::minutes(5);

// The server's own pages: a form posting to this server, nothing else.
constexpr const char* class_page_policy =
    "default-src 'none'; style-src 'self'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'";
// The program's page, as the web face serves it.
constexpr const char* program_page_policy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
constexpr const char* file_policy = "default-src 'none'; style-src 'unsafe-inline'; img-src data:; sandbox";

// One line a event on standard error; the threads share it.
class ServerLog {
public:
    void line(const std::string& text) {
        std::lock_guard lock(mutex_);
        std::cerr << "scrmgr: " << text << std::endl;
    }

private:
    std::mutex mutex_;
};

std::string_view as_view(beast::string_view s) { return {s.data(), s.size()}; }

using FormFields = std::optional<std::map<std::string, std::string>>;

// A form posted from one of this server's own pages: its hidden csrf field
// holds the token that page was given (`expected`; an empty one never matches).
bool form_token_matches(const FormFields& fields, std::string_view expected) {
    if (!fields) return false;
    const auto csrf = fields->find("csrf");
    return csrf != fields->end() && token_matches(csrf->second, expected);
}

// The class's own pages (login, choice of program) by default.
Response answer(const Request& req, http::status status, std::string content_type, std::string body,
               const char* policy = class_page_policy) {
    return make_response(req, status, std::move(content_type), std::move(body), policy);
}

Response plain(const Request& req, http::status status, const std::string& text) {
    return plain_response(req, status, text, class_page_policy);
}

Response redirect(const Request& req, const std::string& to) {
    Response res = answer(req, http::status::see_other, "text/plain; charset=utf-8", "See " + to + "\n");
    res.set(http::field::location, to);
    return res;
}

// Why the program cannot work in `folder` ("is not a folder", ...), or nullopt.
std::optional<std::string> folder_problem(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return errno == ENOENT ? "does not exist" : std::string("cannot be read: ") + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return "is not a folder";
    if (::access(folder.c_str(), R_OK | W_OK | X_OK) != 0) return std::string("cannot be used: ") + std::strerror(errno);
    return std::nullopt;
}

// The two programs a team may start, by the name its form posts.
struct Program {
    std::string_view choice;   // the form's value
    std::string_view caption;  // what the page says
    std::string_view file;     // the executable beside scrmgr
};
constexpr Program programs[] = {{"planner", "Cash planner", "cashplan"}, {"charts", "Charts", "TRAVONAL"}};

const Program* program_of(std::string_view choice) {
    for (const Program& p : programs)
        if (p.choice == choice) return &p;
    return nullptr;
}

// "/app/TOKEN/": the page of a program, the one place worth coming back to
// after a login. Nothing else is carried through the login.
bool is_program_page(std::string_view target) {
    if (!target.starts_with("/app/") || !target.ends_with('/')) return false;
    const std::string_view token = target.substr(5, target.size() - 6);
    return !token.empty() && token.size() <= 64 && token.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The page a login asked to come back to ("next" in the query of a GET, a
// field of the login form's POST), when it is a program's page.
std::string next_page_of(const HttpRequest& req) {
    std::string_view target(req.target().data(), req.target().size());
    const std::size_t query = target.find('?');
    std::optional<std::map<std::string, std::string>> fields =
        req.method() == http::verb::post ? form_fields(req.body())
                                         : form_fields(query == std::string_view::npos ? "" : target.substr(query + 1));
    if (!fields || !fields->contains("next") || !is_program_page(fields->at("next"))) return {};
    return fields->at("next");
}

// One program started for a team: its web session and the thread running it.
struct TeamRun {
    const Program* program = nullptr;
    PrivateFolder folder{"scrmgr-class"};
    std::unique_ptr<WebSession> session;
    std::string page_token;
    std::thread thread;
    int interrupt[2] = {-1, -1};
    bool running = true;  // the network thread's view
    // Running as a team sees it: a page told the program ended may start the
    // next one at once, while this thread still waits for the other pages.
    bool live() const { return running && !session->ended(); }
    std::chrono::system_clock::time_point started_at = std::chrono::system_clock::now();
    bool ending = false;  // the instructor ended it
    std::optional<asio::steady_timer> end_timer;
    ~TeamRun() {
        if (thread.joinable()) thread.join();
        for (int fd : interrupt)
            if (fd >= 0) ::close(fd);
    }
};

struct TeamState {
    std::unique_ptr<TeamRun> current;
    // Ended runs whose pages may still be open; let go at the end.
    std::vector<std::unique_ptr<TeamRun>> ended;
    // The instructor's figures of its folder.
    std::optional<TeamFigures> figures;
    std::chrono::system_clock::time_point figures_taken;
    std::string figures_note;
    std::optional<Clock::time_point> figures_checked;  // nullopt: never, or changed since
    bool summary_queued = false;
};

// Between a team's program and the summary of its folder: the program does
// not start while the summary reads, the summary is not taken while it runs.
struct FolderGate {
    std::mutex mutex;
    bool program_running = false;
};

struct AdminLogin {
    Clock::time_point expires;
    std::string csrf;
};


struct Login {
    std::size_t team;
    Clock::time_point expires;
    std::string csrf;
};

// The settings the team's program gets: its own folder as the only drive,
// the class's print command; none of the server's own drive settings.
std::vector<std::string> team_environment(const Team& team, const ClassSettings& settings) {
    std::vector<std::string> env;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        env.push_back(std::string("SUITE_DRIVE_") + letter + "=" + (letter == 'A' ? team.folder : std::string()));
    env.push_back("SUITE_PRINTER=" + (settings.print_command.empty() ? std::string() : "|" + settings.print_command));
    return env;
}

class ClassServer {
public:
    ClassServer(asio::io_context& io, const tcp::endpoint& listen, ClassSettings settings, ScreenLibrary& library,
                std::string screens_folder, PageFiles files, std::string style, ServerLog& log,
                std::optional<asio::ssl::context> tls)
        : io_(io), acceptor_(io), tls_(std::move(tls)), settings_(std::move(settings)), library_(library),
          screens_folder_(std::move(screens_folder)), files_(std::move(files)), style_(std::move(style)), log_(log),
          teams_(settings_.teams.size()), gates_(std::make_unique<FolderGate[]>(settings_.teams.size())),
          decoy_hash_(hash_password(random_token())) {
        beast::error_code ec;
        acceptor_.open(listen.protocol(), ec);
        if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) acceptor_.bind(listen, ec);
        if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
        if (ec)
            throw std::runtime_error("cannot listen on " + listen.address().to_string() + ":" + std::to_string(listen.port()) +
                                     ": " + ec.message());
        if (std::optional<std::filesystem::path> beside = platform::beside_this_program("prn2pdf")) prn2pdf_ = beside->string();
        if (std::optional<std::filesystem::path> beside = platform::beside_this_program("cashplan"))
            summary_tool_ = beside->string();
    }

    tcp::endpoint bound() const { return acceptor_.local_endpoint(); }
    void start() { accept(); }

    // Network thread: no new logins or starts; every running program gets
    // the end of its input.
    void stop() {
        stopping_ = true;
        beast::error_code ec;
        acceptor_.close(ec);
        summary_worker_.stop();
        for (TeamState& t : teams_)
            if (t.current && t.current->running) {
                const unsigned char b = SIGTERM;
                ssize_t ignored = ::write(t.current->interrupt[1], &b, 1);
                (void)ignored;
            }
    }
    // After stop, from the main thread: waits for the programs to end.
    void join_programs() {
        for (TeamState& t : teams_) {
            if (t.current && t.current->thread.joinable()) t.current->thread.join();
        }
    }

    // What the connection does with a request: a response, or (returning
    // nullopt) the stream handed to a session's WebSocket through
    // `hand_over`, or the response coming later, through `later`, from
    // another thread.
    using Later = std::function<void(Response)>;
    using HandOver = std::function<void(WebSession&, Request& upgrade)>;
    std::optional<Response> handle(Request& req, const HandOver& hand_over, const std::string& address, Later later);

private:
    void accept();
    Login* login_of(const Request& req);
    std::string cookie(const std::string& name, const std::string& value, std::chrono::seconds max_age,
                       const char* path = "/") const;
    struct FormToken {
        std::string token;
        bool fresh;  // its cookie is still to be set
    };
    FormToken login_form_token(const Request& req) const;
    Response login_form_page(const Request& req, http::status status, const std::string& title, const std::string& body,
                             const FormToken& token) const;
    Response login_page(const Request& req, http::status status, const std::string& message, const std::string& next = "");
    std::string landing_page(std::size_t team, const std::string& next) const;
    std::optional<Response> refusal_of_login_form(const Request& req, const FormFields& fields) const;
    std::optional<Response> log_in(const Request& req, const std::string& address, Later later);
    // On the login worker: the limiter's verdict and the password check.
    struct LoginCheck {
        std::chrono::seconds wait{0};  // non-zero: refused, too many attempts
        bool matches = false;
    };
    LoginCheck check_login(const Team* team, const std::string& name, const std::string& address, const std::string& password);
    LoginCheck check_password(const std::vector<std::string>& keys, const std::string& who, const std::string& address,
                              const std::string& hash, bool known, const std::string& password);
    Response logged_in(const Request& req, const Team& team, const std::string& address);

    // The instructor's pages.
    std::optional<Response> admin_route(const Request& req, std::string_view target, const std::string& address, Later later);
    AdminLogin* admin_of(const Request& req);
    Response admin_login_page(const Request& req, http::status status, const std::string& message);
    std::optional<Response> admin_log_in(const Request& req, const std::string& address, Later later);
    Response admin_logged_in(const Request& req, const std::string& address);
    Response admin_page(const Request& req, const AdminLogin& admin);
    Response admin_log_out(const Request& req);
    void end_team_session(const std::string& name);
    void queue_summary(std::size_t team);
    void take_summary(std::size_t team, const SummaryResult& result, std::chrono::system_clock::time_point taken);
    Response home_page(const Request& req, const Login& login);
    Response start_program(const Request& req, Login& login);
    Response log_out(const Request& req);
    std::optional<Response> program_route(Request& req, const HandOver& hand_over, const Login& login, std::string_view rest,
                                          Later later);
    bool origin_allowed(const Request& req) const;
    void log_program_end(std::size_t team, const TeamRun& run, int status, const std::string& failure);

    asio::io_context& io_;
    tcp::acceptor acceptor_;
    std::optional<asio::ssl::context> tls_;  // set: HTTPS only
    ClassSettings settings_;
    ScreenLibrary& library_;
    std::string screens_folder_;
    PageFiles files_;
    std::string style_;  // the class pages' style sheet
    ServerLog& log_;
    std::vector<TeamState> teams_;
    std::unique_ptr<FolderGate[]> gates_;  // one a team
    std::map<std::string, Login> logins_;
    std::map<std::string, AdminLogin> admins_;
    AttemptLimiter limiter_;
    std::string decoy_hash_;  // checked for unknown teams, so they take as long as known ones
    std::string prn2pdf_;
    std::string summary_tool_;  // empty: no figures
    bool stopping_ = false;
    asio::thread_pool worker_{1};
    // A password check takes tens of milliseconds: away from the network
    // thread, so every team's keys go on meanwhile; one thread, so the
    // checks run one after another in the order the attempts came and each
    // attempt is weighed after the outcome of the one before. Last, so that
    // it is joined before what it uses goes.
    asio::thread_pool login_worker_{1};
    // The instructor's figures, one folder after another; joined before what it uses goes.
    asio::thread_pool summary_worker_{1};
};

// A browser's connection over plain TCP (`Stream` a tcp_stream) or over TLS
// (an ssl_stream of one, the handshake first).
template <typename Stream>
class ClassConnection : public HttpExchange<ClassConnection<Stream>, Stream> {
    using Exchange = HttpExchange<ClassConnection<Stream>, Stream>;

public:
    template <typename... TlsContext>
    ClassConnection(ClassServer& server, tcp::socket socket, TlsContext&... tls)
        : Exchange(max_header_bytes, max_body_bytes, std::move(socket), tls...), server_(server) {
        beast::error_code ec;
        address_ = beast::get_lowest_layer(this->stream_).socket().remote_endpoint(ec).address().to_string();
    }

    void start() {
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            this->read();
        } else {
            // A client that never finishes its handshake is let go like a silent one.
            beast::get_lowest_layer(this->stream_).expires_after(Exchange::idle_limit);
            this->stream_.async_handshake(asio::ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code ec) {
                if (ec) return self->close();
                self->read();
            });
        }
    }

private:
    friend Exchange;

    void on_request(Request req) {
        const bool keep_alive = req.keep_alive();
        auto later = [self = this->shared_from_this(), keep_alive](Response res) {
            asio::post(self->stream_.get_executor(),
                       [self, keep_alive, res = std::move(res)]() mutable { self->send(std::move(res), keep_alive); });
        };
        auto hand_over = [self = this->shared_from_this()](WebSession& session, Request& upgrade) {
            session.attach(std::move(self->stream_), std::move(upgrade));
        };
        std::optional<Response> res = server_.handle(req, hand_over, address_, later);
        if (res) this->send(std::move(*res), keep_alive);
    }

    ClassServer& server_;
    std::string address_;
};

void ClassServer::accept() {
    accept_connections(acceptor_, [this](tcp::socket socket) {
        if (tls_)
            std::make_shared<ClassConnection<TlsStream>>(*this, std::move(socket), *tls_)->start();
        else
            std::make_shared<ClassConnection<beast::tcp_stream>>(*this, std::move(socket))->start();
    }, [this](const beast::error_code& ec) {
        log_.line("cannot take connections: " + ec.message() + "; they wait until it can");
    });
}

std::optional<Response> ClassServer::handle(Request& req, const HandOver& hand_over, const std::string& address, Later later) {
    std::string_view target = as_view(req.target());
    target = target.substr(0, target.find('?'));
    const bool get = req.method() == http::verb::get || req.method() == http::verb::head;
    const bool post = req.method() == http::verb::post;
    if (target == admin_path || target.starts_with("/admin/")) return admin_route(req, target, address, std::move(later));
    if (target == "/class.css") {
        if (!get) return plain(req, http::status::method_not_allowed, "Method not allowed");
        return answer(req, http::status::ok, "text/css; charset=utf-8", style_);
    }
    Login* login = login_of(req);
    if (target.starts_with("/app/")) {
        if (login) return program_route(req, hand_over, *login, target.substr(4), std::move(later));
        // A page opened without a login (a bookmark, a stale tab) goes to the
        // login, which brings it back; a socket or a file is simply refused.
        if (!get || beast::websocket::is_upgrade(req)) return plain(req, http::status::forbidden, "Forbidden: log in first");
        return redirect(req, is_program_page(target) ? "/login?next=" + std::string(target) : std::string("/login"));
    }
    if (beast::websocket::is_upgrade(req)) return plain(req, http::status::forbidden, "Forbidden");
    // Browsers ask for it on every site; nothing to show, nothing refused.
    if (target == "/favicon.ico") return answer(req, http::status::no_content, "image/x-icon", "");
    if (target == "/") {
        if (!get) return plain(req, http::status::method_not_allowed, "Method not allowed");
        if (!login) return redirect(req, "/login");
        return home_page(req, *login);
    }
    if (target == "/login") {
        const std::string next = next_page_of(req);
        if (get) return login ? redirect(req, landing_page(login->team, next)) : login_page(req, http::status::ok, "", next);
        if (post) return log_in(req, address, std::move(later));
        return plain(req, http::status::method_not_allowed, "Method not allowed");
    }
    if (target == "/start" || target == "/logout") {
        if (!post) return plain(req, http::status::method_not_allowed, "Method not allowed");
        if (!login) return redirect(req, "/login");
        const FormFields fields = form_fields(req.body());
        if (!form_token_matches(fields, login->csrf))
            return plain(req, http::status::forbidden, "Forbidden: the form has expired; reload the page");
        if (target == "/logout") return log_out(req);
        return start_program(req, *login);
    }
    return plain(req, http::status::not_found, "Not found");
}

Login* ClassServer::login_of(const Request& req) {
    const std::string token = cookie_value(as_view(req[http::field::cookie]), session_cookie);
    if (token.empty()) return nullptr;
    const auto found = logins_.find(token);
    if (found == logins_.end()) return nullptr;
    if (found->second.expires <= Clock::now()) {
        logins_.erase(found);
        return nullptr;
    }
    return &found->second;
}

std::string ClassServer::cookie(const std::string& name, const std::string& value, std::chrono::seconds max_age,
                                const char* path) const {
    return name + "=" + value + "; Path=" + path + "; Max-Age=" + std::to_string(max_age.count()) +
           "; HttpOnly; SameSite=Strict" + (settings_.secure_cookie ? "; Secure" : "");
}

// After a login: the program's page the team asked for while it still runs,
// its home page otherwise (an old bookmark, another team's page).
std::string ClassServer::landing_page(std::size_t team, const std::string& next) const {
    const TeamRun* run = teams_[team].current.get();
    if (!next.empty() && run && run->running && next == "/app/" + run->page_token + "/") return next;
    return "/";
}

// The token of a login form. It is also in a cookie only this site sends
// back: a post from elsewhere lacks one or the other.
ClassServer::FormToken ClassServer::login_form_token(const Request& req) const {
    std::string token = cookie_value(as_view(req[http::field::cookie]), login_cookie);
    const bool fresh = token.size() != 32 || token.find_first_not_of("0123456789abcdef") != std::string::npos;
    return fresh ? FormToken{random_token(16), true} : FormToken{token, false};
}

Response ClassServer::login_form_page(const Request& req, http::status status, const std::string& title,
                                      const std::string& body, const FormToken& token) const {
    Response res = answer(req, status, "text/html; charset=utf-8", html_page(title, body));
    if (token.fresh) res.set(http::field::set_cookie, cookie(login_cookie, token.token, std::chrono::hours(24)));
    return res;
}

Response ClassServer::login_page(const Request& req, http::status status, const std::string& message,
                                 const std::string& next) {
    const FormToken form = login_form_token(req);
    const std::string& token = form.token;
    std::string body = "<h1>Log in</h1>\n";
    if (!message.empty()) body += "<p role=\"alert\">" + html_escaped(message) + "</p>\n";
    body += "<form method=\"post\" action=\"/login\">\n<input type=\"hidden\" name=\"csrf\" value=\"" + token +
            "\">\n" + (next.empty() ? std::string() : "<input type=\"hidden\" name=\"next\" value=\"" + html_escaped(next) + "\">\n") +
            "<p><label>Team <input name=\"team\" autocomplete=\"username\" required></label></p>\n"
            "<p><label>Password <input type=\"password\" name=\"password\" autocomplete=\"current-password\" "
            "required></label></p>\n<p><button type=\"submit\">Log in</button></p>\n</form>\n";
    return login_form_page(req, status, "Log in", body, form);
}

// Both login forms are answered only while the server runs, and only when
// they carry the token of the form this browser was given.
std::optional<Response> ClassServer::refusal_of_login_form(const Request& req, const FormFields& fields) const {
    if (stopping_) return plain(req, http::status::service_unavailable, "The server is stopping");
    const std::string expected = cookie_value(as_view(req[http::field::cookie]), login_cookie);
    if (!form_token_matches(fields, expected))
        return plain(req, http::status::forbidden, "Forbidden: the login form has expired; reload the login page");
    return std::nullopt;
}

std::optional<Response> ClassServer::log_in(const Request& req, const std::string& address, Later later) {
    const FormFields fields = form_fields(req.body());
    if (std::optional<Response> refused = refusal_of_login_form(req, fields)) return refused;
    if (!fields->contains("team") || !fields->contains("password"))
        return login_page(req, http::status::bad_request, "Fill in the team and the password.", next_page_of(req));

    const std::string name = fields->at("team");
    const Team* team = find_team(settings_, name);
    asio::post(login_worker_, [this, req, address, team, name, password = fields->at("password"), later = std::move(later)] {
        const LoginCheck check = check_login(team, name, address, password);
        asio::post(io_, [this, req, address, team, check, later] {
            if (check.wait.count() > 0) {
                Response res = login_page(req, http::status::too_many_requests,
                                          "Too many failed attempts. Try again in " + std::to_string(check.wait.count()) +
                                              " seconds.",
                                          next_page_of(req));
                res.set(http::field::retry_after, std::to_string(check.wait.count()));
                return later(std::move(res));
            }
            if (!check.matches)
                return later(login_page(req, http::status::unauthorized, "Wrong team or password.", next_page_of(req)));
            later(logged_in(req, *team, address));
        });
    });
    return std::nullopt;
}

ClassServer::LoginCheck ClassServer::check_login(const Team* team, const std::string& name, const std::string& address,
                                                 const std::string& password) {
    // Logged by name only when it is a team's: no text from a request lands in the log.
    const std::string who = team ? "team " + team->name : std::string("an unknown team");
    return check_password({"team:" + name, "address:" + address}, who, address, team ? team->password_hash : decoy_hash_,
                          team != nullptr, password);
}

// On the login worker, which alone keeps the limiter. An unknown name
// (`known` false) is checked against a decoy hash, so it takes as long.
ClassServer::LoginCheck ClassServer::check_password(const std::vector<std::string>& keys, const std::string& who,
                                                    const std::string& address, const std::string& hash, bool known,
                                                    const std::string& password) {
    const Clock::time_point now = Clock::now();
    Clock::duration wait = Clock::duration::zero();
    for (const std::string& key : keys) wait = std::max(wait, limiter_.wait_left(key, now));
    if (wait > Clock::duration::zero()) {
        // Attempts during the wait count too: a flood only makes it longer.
        for (const std::string& key : keys) limiter_.record_failure(key, now);
        const std::chrono::seconds seconds = std::chrono::ceil<std::chrono::seconds>(wait);
        log_.line("login refused for " + who + " from " + address + ": too many attempts, " +
                  std::to_string(seconds.count()) + " s to wait");
        return {seconds, false};
    }
    const bool matches = password_matches(hash, password);
    if (!known || !matches) {
        for (const std::string& key : keys) limiter_.record_failure(key, now);
        log_.line("login failed for " + who + " from " + address);
        return {std::chrono::seconds(0), false};
    }
    for (const std::string& key : keys) limiter_.record_success(key);
    return {std::chrono::seconds(0), true};
}

Response ClassServer::logged_in(const Request& req, const Team& team, const std::string& address) {
    const Clock::time_point now = Clock::now();
    const std::size_t index = static_cast<std::size_t>(&team - settings_.teams.data());
    std::erase_if(logins_, [now](const auto& kv) { return kv.second.expires <= now; });
    const std::string token = random_token(32);
    logins_[token] = Login{index, now + settings_.session_lifetime, random_token(16)};
    log_.line("login of team " + team.name + " from " + address);
    Response res = redirect(req, landing_page(index, next_page_of(req)));
    res.set(http::field::set_cookie,
            cookie(session_cookie, token, std::chrono::duration_cast<std::chrono::seconds>(settings_.session_lifetime)));
    return res;
}

Response ClassServer::home_page(const Request& req, const Login& login) {
    const Team& team = settings_.teams[login.team];
    const TeamState& state = teams_[login.team];
    const std::string csrf = "<input type=\"hidden\" name=\"csrf\" value=\"" + login.csrf + "\">";
    std::string body = "<h1>Team " + html_escaped(team.name) + "</h1>\n";
    if (state.current && state.current->live()) {
        body += "<p>Your " + std::string(state.current->program->caption) + " is open: <a href=\"/app/" +
                state.current->page_token + "/\">go back to it</a>.</p>\n";
    } else {
        body += "<form method=\"post\" action=\"/start\">" + csrf + "\n";
        for (const Program& p : programs)
            body += "<p><button type=\"submit\" name=\"program\" value=\"" + std::string(p.choice) + "\">" +
                    std::string(p.caption) + "</button></p>\n";
        body += "</form>\n";
    }
    body += "<form method=\"post\" action=\"/logout\">" + csrf + "<p><button type=\"submit\">Log out</button></p></form>\n";
    return answer(req, http::status::ok, "text/html; charset=utf-8", html_page("Team " + team.name, body));
}

Response ClassServer::start_program(const Request& req, Login& login) {
    TeamState& state = teams_[login.team];
    const Team& team = settings_.teams[login.team];
    // A second start of the same team joins the program already running.
    if (state.current && state.current->live()) return redirect(req, "/app/" + state.current->page_token + "/");
    if (stopping_) return plain(req, http::status::service_unavailable, "The server is stopping");
    const FormFields fields = form_fields(req.body());
    const Program* program = fields && fields->contains("program") ? program_of(fields->at("program")) : nullptr;
    if (!program) return plain(req, http::status::bad_request, "Choose the cash planner or the charts");
    const std::optional<std::filesystem::path> file = platform::beside_this_program(program->file);
    if (!file) {
        log_.line("cannot start " + std::string(program->file) + " for team " + team.name + ": not installed beside scrmgr");
        return plain(req, http::status::internal_server_error, std::string(program->file) + " is not installed");
    }
    if (const std::optional<std::string> why = folder_problem(team.folder)) {
        // The path is the instructor's business: in the log, not on the team's page.
        log_.line("cannot start " + std::string(program->file) + " for team " + team.name + ": its folder " + team.folder +
                  " " + *why);
        return answer(req, http::status::internal_server_error, "text/html; charset=utf-8",
                      html_page("Folder not available",
                                "<h1>Your folder is not available</h1>\n<p>The server cannot open your team's folder (it " +
                                    html_escaped(*why) +
                                    "). Nothing was started and no file was touched; ask the instructor to look at "
                                    "it.</p>\n<p><a href=\"/\">Back</a></p>\n"));
    }

    auto run = std::make_unique<TeamRun>();
    run->program = program;
    if (::pipe2(run->interrupt, O_CLOEXEC) != 0) return plain(req, http::status::internal_server_error, "Out of resources");
    run->session = std::make_unique<WebSession>(io_, library_, screens_folder_,
                                                SessionSettings{std::chrono::minutes(10), run->folder.path(), prn2pdf_});
    run->page_token = random_token();
    Options options;
    options.mode = Options::Mode::web;
    options.program = file->string();
    options.folder = team.folder;
    options.environment = team_environment(team, settings_);
    if (state.current) state.ended.push_back(std::move(state.current));
    TeamRun* raw = run.get();
    const std::size_t index = login.team;
    run->thread = std::thread([this, raw, index, options] {
        FolderGate& gate = gates_[index];
        {
            // Waits for a summary reading the folder just now.
            std::lock_guard lock(gate.mutex);
            gate.program_running = true;
        }
        int status = 2;
        std::string failure;
        try {
            status = raw->session->run(options, raw->interrupt[0]);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        {
            std::lock_guard lock(gate.mutex);
            gate.program_running = false;
        }
        raw->session->wait_for_pages_to_flush(std::chrono::seconds(2));
        log_program_end(index, *raw, status, failure);
        asio::post(io_, [this, raw, index] {
            raw->running = false;
            if (raw->end_timer) raw->end_timer->cancel();
            // Its save may have changed the figures.
            teams_[index].figures_checked.reset();
            if (!admins_.empty()) queue_summary(index);
        });
    });

    state.current = std::move(run);
    log_.line("start of " + std::string(program->file) + " for team " + team.name);
    return redirect(req, "/app/" + raw->page_token + "/");
}

// On the program's thread: the server may be stopping, its network thread gone.
void ClassServer::log_program_end(std::size_t team, const TeamRun& run_, int status, const std::string& failure) {
    const TeamRun* run = &run_;
    const std::string name = settings_.teams[team].name;
    if (!failure.empty())
        log_.line("error in " + std::string(run->program->file) + " of team " + name + ": " + failure);
    log_.line("end of " + std::string(run->program->file) + " for team " + name + ", status " + std::to_string(status));
    const std::string& errors = run->session->program_errors();
    if (!errors.empty()) {
        // Its first line is enough to point at the trouble; the page shows it whole.
        log_.line(std::string(run->program->file) + " of team " + name + " said: " + errors.substr(0, errors.find('\n')));
    }
}

Response ClassServer::log_out(const Request& req) {
    const std::string token = cookie_value(as_view(req[http::field::cookie]), session_cookie);
    const auto found = logins_.find(token);
    if (found != logins_.end()) {
        log_.line("logout of team " + settings_.teams[found->second.team].name);
        logins_.erase(found);
    }
    Response res = redirect(req, "/login");
    res.set(http::field::set_cookie, cookie(session_cookie, "", std::chrono::seconds(0)));
    return res;
}

// ------------------------------------------------------- the instructor's pages

std::optional<Response> ClassServer::admin_route(const Request& req, std::string_view target, const std::string& address,
                                                 Later later) {
    if (settings_.admin_password_hash.empty())
        return plain(req, http::status::not_found, "Not found: this class file sets no admin_password_hash");
    if (beast::websocket::is_upgrade(req)) return plain(req, http::status::forbidden, "Forbidden");
    const bool get = req.method() == http::verb::get || req.method() == http::verb::head;
    const bool post = req.method() == http::verb::post;
    AdminLogin* admin = admin_of(req);
    if (target == admin_path) {
        if (!get) return plain(req, http::status::method_not_allowed, "Method not allowed");
        if (!admin) return redirect(req, "/admin/login");
        return admin_page(req, *admin);
    }
    if (target == "/admin/login") {
        if (get) return admin ? redirect(req, admin_path) : admin_login_page(req, http::status::ok, "");
        if (post) return admin_log_in(req, address, std::move(later));
        return plain(req, http::status::method_not_allowed, "Method not allowed");
    }
    if (target != "/admin/end" && target != "/admin/refresh" && target != "/admin/logout")
        return plain(req, http::status::not_found, "Not found");
    if (!post) return plain(req, http::status::method_not_allowed, "Method not allowed");
    if (!admin) return plain(req, http::status::forbidden, "Forbidden: log in as the instructor first");
    const FormFields fields = form_fields(req.body());
    if (!form_token_matches(fields, admin->csrf))
        return plain(req, http::status::forbidden, "Forbidden: the form has expired; reload the page");
    if (target == "/admin/logout") return admin_log_out(req);
    if (target == "/admin/end") {
        if (!fields->contains("team")) return plain(req, http::status::bad_request, "Which team's session?");
        end_team_session(fields->at("team"));
    } else {
        for (std::size_t i = 0; i < teams_.size(); ++i) queue_summary(i);
    }
    return redirect(req, admin_path);
}

AdminLogin* ClassServer::admin_of(const Request& req) {
    const std::string token = cookie_value(as_view(req[http::field::cookie]), admin_cookie);
    if (token.empty()) return nullptr;
    const auto found = admins_.find(token);
    if (found == admins_.end()) return nullptr;
    if (found->second.expires <= Clock::now()) {
        admins_.erase(found);
        return nullptr;
    }
    return &found->second;
}

Response ClassServer::admin_login_page(const Request& req, http::status status, const std::string& message) {
    const FormToken form = login_form_token(req);
    std::string body = "<h1>Instructor</h1>\n";
    if (!message.empty()) body += "<p role=\"alert\">" + html_escaped(message) + "</p>\n";
    body += "<form method=\"post\" action=\"/admin/login\">\n<input type=\"hidden\" name=\"csrf\" value=\"" + form.token +
            "\">\n<p><label>Password <input type=\"password\" name=\"password\" autocomplete=\"current-password\" "
            "required autofocus></label></p>\n<p><button type=\"submit\">Log in</button></p>\n</form>\n";
    return login_form_page(req, status, "Instructor", body, form);
}

std::optional<Response> ClassServer::admin_log_in(const Request& req, const std::string& address, Later later) {
    const FormFields fields = form_fields(req.body());
    if (std::optional<Response> refused = refusal_of_login_form(req, fields)) return refused;
    if (!fields->contains("password")) return admin_login_page(req, http::status::bad_request, "Fill in the password.");
    asio::post(login_worker_, [this, req, address, password = fields->at("password"), later = std::move(later)] {
        // The address is counted with the teams' attempts: guessing here or
        // there lengthens the same wait.
        const LoginCheck check = check_password({"admin", "address:" + address}, "the instructor", address,
                                                settings_.admin_password_hash, true, password);
        asio::post(io_, [this, req, address, check, later] {
            if (check.wait.count() > 0) {
                Response res = admin_login_page(req, http::status::too_many_requests,
                                                "Too many failed attempts. Try again in " +
                                                    std::to_string(check.wait.count()) + " seconds.");
                res.set(http::field::retry_after, std::to_string(check.wait.count()));
                return later(std::move(res));
            }
            if (!check.matches) return later(admin_login_page(req, http::status::unauthorized, "Wrong password."));
            later(admin_logged_in(req, address));
        });
    });
    return std::nullopt;
}

Response ClassServer::admin_logged_in(const Request& req, const std::string& address) {
    const Clock::time_point now = Clock::now();
    std::erase_if(admins_, [now](const auto& kv) { return kv.second.expires <= now; });
    const std::string token = random_token(32);
    admins_[token] = AdminLogin{now + settings_.session_lifetime, random_token(16)};
    log_.line("login of the instructor from " + address);
    Response res = redirect(req, admin_path);
    res.set(http::field::set_cookie, cookie(admin_cookie, token,
                                            std::chrono::duration_cast<std::chrono::seconds>(settings_.session_lifetime),
                                            admin_path));
    return res;
}

Response ClassServer::admin_log_out(const Request& req) {
    if (admins_.erase(cookie_value(as_view(req[http::field::cookie]), admin_cookie)) > 0) log_.line("logout of the instructor");
    Response res = redirect(req, "/admin/login");
    res.set(http::field::set_cookie, cookie(admin_cookie, "", std::chrono::seconds(0), admin_path));
    return res;
}

Response ClassServer::admin_page(const Request& req, const AdminLogin& admin) {
    const Clock::time_point now = Clock::now();
    std::vector<TeamOverview> rows;
    for (std::size_t i = 0; i < teams_.size(); ++i) {
        const TeamState& state = teams_[i];
        TeamOverview row;
        row.team = settings_.teams[i].name;
        const bool running = state.current && state.current->running;
        if (running) {
            row.program = state.current->program->caption;
            row.since = state.current->started_at;
            row.pages = state.current->session->page_count();
            row.ending = state.current->ending;
        } else if (!state.figures_checked || now - *state.figures_checked > figures_stale_after) {
            queue_summary(i);
        }
        row.figures = state.figures;
        row.figures_taken = state.figures_taken;
        row.note = state.figures_note;
        if (!row.figures && row.note.empty())
            row.note = running ? "none yet: taken when its program ends" : state.summary_queued ? "being calculated" : "";
        rows.push_back(std::move(row));
    }
    return answer(req, http::status::ok, "text/html; charset=utf-8",
                  html_page("Class overview", instructor_page(rows, admin.csrf, std::chrono::system_clock::now()), 30, true));
}

// Its program gets the end of its input, as when a terminal closes, and
// ends in its own way; one that does not is stopped after a grace time.
void ClassServer::end_team_session(const std::string& name) {
    const Team* team = find_team(settings_, name);
    if (!team) return;
    TeamState& state = teams_[static_cast<std::size_t>(team - settings_.teams.data())];
    if (!state.current || !state.current->running || state.current->ending) return;
    TeamRun* run = state.current.get();
    run->ending = true;
    log_.line("instructor ended the session of team " + team->name + " (" + std::string(run->program->file) + ")");
    run->session->end_input();
    run->end_timer.emplace(io_, end_grace);
    run->end_timer->async_wait([run](beast::error_code ec) {
        if (ec || !run->running) return;
        const unsigned char b = SIGTERM;
        ssize_t ignored = ::write(run->interrupt[1], &b, 1);
        (void)ignored;
    });
}

void ClassServer::queue_summary(std::size_t team) {
    TeamState& state = teams_[team];
    if (state.summary_queued || stopping_) return;
    if (summary_tool_.empty()) {
        state.figures_note = "no figures: cashplan is not installed beside scrmgr";
        return;
    }
    state.summary_queued = true;
    asio::post(summary_worker_, [this, team] {
        SummaryResult result;
        {
            FolderGate& gate = gates_[team];
            std::lock_guard lock(gate.mutex);
            result = gate.program_running
                         ? SummaryResult{SummaryResult::Kind::in_use, {}, "in use by its program"}
                         : summarize_team_folder(summary_tool_, settings_.teams[team].folder, summary_limit);
        }
        asio::post(io_, [this, team, result, taken = std::chrono::system_clock::now()] { take_summary(team, result, taken); });
    });
}

void ClassServer::take_summary(std::size_t team, const SummaryResult& result, std::chrono::system_clock::time_point taken) {
    TeamState& state = teams_[team];
    state.summary_queued = false;
    state.figures_checked = Clock::now();
    switch (result.kind) {
    case SummaryResult::Kind::figures:
        state.figures = result.figures;
        state.figures_taken = taken;
        state.figures_note.clear();
        break;
    case SummaryResult::Kind::in_use:
        // Kept as they were: a folder in use may be in the middle of a save.
        state.figures_note = result.message;
        break;
    case SummaryResult::Kind::failed:
        state.figures_note = "no figures now: " + result.message;
        log_.line("no figures of team " + settings_.teams[team].name + ": " + result.message);
        break;
    }
}

bool ClassServer::origin_allowed(const Request& req) const {
    const std::string_view host = as_view(req[http::field::host]);
    const std::string_view origin = as_view(req[http::field::origin]);
    return !host.empty() && (origin == "http://" + std::string(host) || origin == "https://" + std::string(host));
}

std::optional<Response> ClassServer::program_route(Request& req, const HandOver& hand_over, const Login& login,
                                                   std::string_view rest, Later later) {
    TeamState& state = teams_[login.team];
    // Only the team's latest program answers; its token is in the path, so
    // a page of an earlier one (or another team's) is refused.
    const Route route = state.current ? route_of(rest, state.current->page_token) : Route::forbidden;
    if (route == Route::forbidden) return plain(req, http::status::forbidden, "Forbidden");
    WebSession& session = *state.current->session;
    if (beast::websocket::is_upgrade(req)) {
        if (route != Route::socket || !origin_allowed(req)) return plain(req, http::status::forbidden, "Forbidden");
        hand_over(session, req);
        return std::nullopt;
    }
    if (req.method() != http::verb::get && req.method() != http::verb::head)
        return plain(req, http::status::method_not_allowed, "Method not allowed");
    switch (route) {
    case Route::page:
        return answer(req, http::status::ok, "text/html; charset=utf-8",
                      page_for_program(files_.html, state.current->program->caption), program_page_policy);
    case Route::script:
        return answer(req, http::status::ok, "text/javascript; charset=utf-8", files_.script, program_page_policy);
    case Route::style: return answer(req, http::status::ok, "text/css; charset=utf-8", files_.style, program_page_policy);
    case Route::socket: return plain(req, http::status::bad_request, "WebSocket only");
    case Route::chart_svg:
    case Route::chart_png: {
        const bool svg = route == Route::chart_svg;
        std::optional<std::string> path = session.chart_file(svg ? ".SVG" : ".PNG");
        std::optional<std::string> body = path ? read_file(*path) : std::nullopt;
        if (!body) return plain(req, http::status::not_found, "No chart is shown");
        return answer(req, http::status::ok, svg ? "image/svg+xml" : "image/png", std::move(*body), file_policy);
    }
    case Route::printout_pdf: {
        std::optional<PrintoutJob> job = session.printout_job();
        if (!job) return plain(req, http::status::not_found, "Nothing was printed");
        // The PDF tool takes a moment: it runs on the worker, the other teams' keys go on meanwhile.
        asio::post(worker_, [req, job = std::move(*job), later = std::move(later)] {
            std::optional<std::string> pdf = make_printout_pdf(job);
            Response res = pdf ? answer(req, http::status::ok, "application/pdf", std::move(*pdf), file_policy)
                               : plain(req, http::status::internal_server_error, "The printout could not be made into a PDF");
            if (pdf) res.set(http::field::content_disposition, "attachment; filename=\"printout.pdf\"");
            later(std::move(res));
        });
        return std::nullopt;
    }
    default: return plain(req, http::status::not_found, "Not found");
    }
}

}  // namespace

int run_class_server(const Options& options) {
    ClassSettings settings = read_class_file(options.class_file);
    const std::string listen_text = options.listen_given ? options.listen : settings.listen;
    const std::optional<tcp::endpoint> listen = parse_listen(listen_text);
    if (!listen) throw std::runtime_error("the listen address wants ADDRESS:PORT, e.g. 0.0.0.0:8080, not " + listen_text);
    ScreenLibrary library;
    const std::string folder = screens_folder(options);
    load_libraries(library, folder);
    PageFiles files = load_page_files(folder + "/web");
    std::optional<std::string> style = read_file(folder + "/web/class.css");
    if (!style) throw std::runtime_error("cannot read " + folder + "/web/class.css");
    const int stop_signals = install_stop_signals();

    ServerLog log;
    std::optional<asio::ssl::context> tls;
    if (settings.serves_tls()) {
        tls.emplace(tls_context(settings.tls_certificate, settings.tls_key));
        if (const std::string warning = key_file_warning(settings.tls_key); !warning.empty()) log.line(warning);
    }
    const std::string scheme = tls ? "https" : "http";
    asio::io_context io;
    const std::size_t team_count = settings.teams.size();
    ClassServer server(io, *listen, std::move(settings), library, folder, std::move(files), std::move(*style), log,
                       std::move(tls));
    server.start();
    const tcp::endpoint bound = server.bound();
    log.line("serving " + std::to_string(team_count) + " teams on " + bound.address().to_string() + ":" +
             std::to_string(bound.port()) + " over " + scheme);

    auto work = asio::make_work_guard(io);
    std::thread network([&io] { io.run(); });
    const int sig = wait_for_stop_signal(stop_signals);
    log.line("stopping on signal " + std::to_string(sig));
    std::promise<void> stopped;
    asio::post(io, [&] {
        server.stop();
        stopped.set_value();
    });
    stopped.get_future().wait();
    server.join_programs();
    work.reset();
    io.stop();
    network.join();
    return 0;
}

}  // namespace scrmgr
