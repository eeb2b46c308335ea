/*
 * Answers the browser's requests for one session. Each accepted socket becomes an HttpConnection,
 * which maps the request's target to a Route and then either hands its stream to the session as a
 * WebSocket, or sends a page file, a chart or a printout. The token is checked inside route_of, so
 * every request passes it before its method or name matters. Connections share the server's token,
 * page files and session by reference, and the slow PDF conversion runs on the server's worker
 * thread, with the answer posted back to the connection's own executor.
 */
#include "scrmgr/web_server.hpp"

#include "platform/files.hpp"
#include "scrmgr/http_answers.hpp"
#include "scrmgr/http_exchange.hpp"

#include <boost/asio/ip/address.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace scrmgr {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr std::size_t max_header_bytes = 8192;
constexpr std::size_t max_body_bytes = 1024;

// The page may load its own script, style, images and socket, and nothing
// else: no inline script, no plug-ins, no frames, no forms.
constexpr const char* page_policy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
// An SVG opened on its own runs nothing either.
constexpr const char* file_policy = "default-src 'none'; style-src 'unsafe-inline'; img-src data:; sandbox";

// Binary mode keeps the bytes as they are in the file. The whole text is held in memory, so later
// changes on disk do not reach a running server.
std::string read_file_or_throw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("page file " + path + " not found");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The result points into the argument's characters, here those of a request, and must not outlive
// them.
std::string_view as_view(beast::string_view s) { return {s.data(), s.size()}; }

using Request = HttpRequest;
using Response = HttpResponse;

Response plain(const Request& req, http::status status, const std::string& text) {
    return plain_response(req, status, text, page_policy);
}

// Lives as long as a shared pointer to it does; pending work holds one, so no owner keeps a list
// of connections.
class HttpConnection : public HttpExchange<HttpConnection, beast::tcp_stream> {
public:
    HttpConnection(WebServer& server, tcp::socket socket)
        : HttpExchange(max_header_bytes, max_body_bytes, std::move(socket)), server_(server) {}

    // Separate from the constructor, because shared_from_this() works only once a shared pointer
    // owns the object.
    void start() { read(); }

private:
    friend HttpExchange;

    void on_request(Request req) {
        const Route route = route_of(as_view(req.target()), server_.token());
        if (beast::websocket::is_upgrade(req)) {
            // Both conditions are needed: the route proves the token, and the origin shows that
            // the page making the connection came from this server. A failure of either gets the
            // same answer.
            if (route == Route::socket && server_.origin_allowed(as_view(req[http::field::origin]), as_view(req[http::field::host]))) {
                // The stream is moved away, so this connection must not read or send any more,
                // hence the bare return.
                server_.session().attach(std::move(stream_), std::move(req));
                return;
            }
            return send(plain(req, http::status::forbidden, "Forbidden"), false);
        }
        if (route == Route::printout_pdf && (req.method() == http::verb::get || req.method() == http::verb::head)) {
            // With no job to convert, the request falls through to respond(), which answers that
            // nothing was printed.
            if (std::optional<PrintoutJob> job = server_.session().printout_job()) return send_printout(std::move(req), *job);
        }
        send(respond(req, route), req.keep_alive());
    }

    // The PDF tool takes a moment: it runs on the server's worker, and the
    // pages' keys go on meanwhile.
    void send_printout(Request req, PrintoutJob job) {
        // The captured self keeps the connection alive while the tool runs, and the request and
        // job move along because this function returns at once.
        asio::post(server_.worker(), [self = shared_from_this(), req = std::move(req), job = std::move(job)]() mutable {
            std::optional<std::string> pdf = make_printout_pdf(job);
            Response res = pdf ? make_response(req, http::status::ok, "application/pdf", std::move(*pdf), file_policy)
                               : plain(req, http::status::internal_server_error, "The printout could not be made into a PDF");
            // Still true after the text was moved out above: moving from *pdf empties the string,
            // not the optional.
            if (pdf) res.set(http::field::content_disposition, "attachment; filename=\"printout.pdf\"");
            const bool keep_alive = req.keep_alive();
            // The stream belongs to its own executor, so the worker thread hands the finished
            // answer over instead of sending it.
            asio::post(self->stream_.get_executor(), [self, res = std::move(res), keep_alive]() mutable {
                self->send(std::move(res), keep_alive);
            });
        });
    }

    Response respond(const Request& req, Route route) {
        // Decided before the method, so that a request without the token gets the same answer
        // whatever its method.
        if (route == Route::forbidden) return plain(req, http::status::forbidden, "Forbidden");
        if (route == Route::not_found) return plain(req, http::status::not_found, "Not found");
        if (req.method() != http::verb::get && req.method() != http::verb::head)
            return plain(req, http::status::method_not_allowed, "Method not allowed");
        const PageFiles& files = server_.files();
        switch (route) {
        case Route::page: return make_response(req, http::status::ok, "text/html; charset=utf-8", files.html, page_policy);
        case Route::script: return make_response(req, http::status::ok, "text/javascript; charset=utf-8", files.script, page_policy);
        case Route::style: return make_response(req, http::status::ok, "text/css; charset=utf-8", files.style, page_policy);
        // Reached by an ordinary request for the socket's name; upgrades were dealt with in
        // on_request().
        case Route::socket: return plain(req, http::status::bad_request, "WebSocket only");
        case Route::chart_svg:
        case Route::chart_png: {
            const bool svg = route == Route::chart_svg;
            std::optional<std::string> path = server_.session().chart_file(svg ? ".SVG" : ".PNG");
            // A chart file that can't be read gives the same not-found answer as no chart at all.
            std::optional<std::string> body = path ? read_file(*path) : std::nullopt;
            if (!body) return plain(req, http::status::not_found, "No chart is shown");
            return make_response(req, http::status::ok, svg ? "image/svg+xml" : "image/png", std::move(*body), file_policy);
        }
        case Route::printout_pdf: return plain(req, http::status::not_found, "Nothing was printed");
        default: return plain(req, http::status::not_found, "Not found");
        }
    }

    // A reference only: the server has to outlive its connections.
    WebServer& server_;
};

}  // namespace

PageFiles load_page_files(const std::string& folder) {
    return PageFiles{read_file_or_throw(folder + "/index.html"), read_file_or_throw(folder + "/page.js"),
                     read_file_or_throw(folder + "/page.css")};
}

std::string page_for_program(std::string_view html, std::string_view caption) {
    constexpr std::string_view mark = "{{program}}";
    const std::string name = html_escaped(caption);
    std::string page;
    // Each pass copies the text before a mark, adds the name and drops both from the input. In
    // "<h1>{{program}}</h1>" the mark is at 4, so 4 + 11 characters go and "</h1>" remains for the
    // final append. The inserted name is never searched, so a mark inside a caption stays as it
    // is.
    for (std::size_t at; (at = html.find(mark)) != std::string_view::npos; html.remove_prefix(at + mark.size()))
        page.append(html.substr(0, at)).append(name);
    return page.append(html);
}

std::string program_caption(const std::string& path) {
    // The folder plays no part, and the comparison respects case: any path ending in /TRAVONAL
    // gives "Charts", while "travonal" is shown as it stands.
    const std::string name = std::filesystem::path(path).filename().string();
    if (name == "cashplan") return "Cash planner";
    if (name == "TRAVONAL") return "Charts";
    return name;
}

std::string random_token(std::size_t bytes) {
    // sodium_init() returns 1 when the library is already set up, so only a negative result is a
    // failure.
    if (sodium_init() < 0) throw std::runtime_error("the system's random source is not available");
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    // sodium_bin2hex() also writes a closing zero byte, which needs the extra place and is removed
    // again below. The default 24 bytes need 49 places and give a token of 48 characters.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
    hex.pop_back();
    return hex;
}

bool token_matches(std::string_view given, std::string_view token) {
    // The length is no secret: every token has the same one.
    if (given.size() != token.size() || token.empty()) return false;
    // Reads the same number of bytes from both sides, which is why the lengths were compared
    // first. An empty token was turned away there too, so it matches nothing.
    return sodium_memcmp(given.data(), token.data(), token.size()) == 0;
}

Route route_of(std::string_view target, std::string_view token) {
    // Without a '?' find() gives npos and the whole target stays. "/TOKEN/ws?x=1" is cut to
    // "/TOKEN/ws", then split at the slash into the token and "ws".
    target = target.substr(0, target.find('?'));
    if (!target.starts_with('/')) return Route::forbidden;
    target.remove_prefix(1);
    const std::size_t slash = target.find('/');
    if (!token_matches(target.substr(0, slash), token)) return Route::forbidden;
    // The token alone, without a slash after it, is no page: "/TOKEN" is not found while "/TOKEN/"
    // is the page.
    if (slash == std::string_view::npos) return Route::not_found;
    // Everything after the first slash is one name, so a deeper path such as "a/page.js" matches
    // none of the names below.
    const std::string_view name = target.substr(slash + 1);
    if (name == "" || name == "index.html") return Route::page;
    if (name == "page.js") return Route::script;
    if (name == "page.css") return Route::style;
    if (name == "ws") return Route::socket;
    if (name == "chart.svg") return Route::chart_svg;
    if (name == "chart.png") return Route::chart_png;
    if (name == "printout.pdf") return Route::printout_pdf;
    return Route::not_found;
}

std::optional<tcp::endpoint> parse_listen(const std::string& text) {
    // The last colon separates the port, since an IPv6 address has colons of its own. "[::1]:0"
    // splits into "[::1]" and "0", and the brackets come off below.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 >= text.size()) return std::nullopt;
    std::string host = text.substr(0, colon);
    const std::string port_text = text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // Five digits at most keep std::stoul from overflowing; the range check then refuses values
    // such as 70000. Port 0 is allowed and lets the system choose.
    if (port_text.find_first_not_of("0123456789") != std::string::npos || port_text.size() > 5) return std::nullopt;
    const unsigned long port = std::stoul(port_text);
    if (port > 65535) return std::nullopt;
    // make_address() takes numeric addresses only and looks up no names, so this one name is
    // translated by hand and other names give nullopt.
    if (host == "localhost") host = "127.0.0.1";
    beast::error_code ec;
    const asio::ip::address address = asio::ip::make_address(host, ec);
    if (ec) return std::nullopt;
    return tcp::endpoint(address, static_cast<unsigned short>(port));
}

// The address is bound and listening when the constructor returns, though nothing is accepted
// before start(). Each step runs only if those before it succeeded, so the error thrown is the
// first one.
WebServer::WebServer(asio::io_context& io, const tcp::endpoint& listen, std::string token, PageFiles files,
                     WebSession& session)
    : io_(io), acceptor_(io), token_(std::move(token)), files_(std::move(files)), session_(session) {
    beast::error_code ec;
    acceptor_.open(listen.protocol(), ec);
    if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor_.bind(listen, ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) throw std::runtime_error("cannot listen on " + listen.address().to_string() + ":" + std::to_string(listen.port()) +
                                     ": " + ec.message());
    // Asked of the socket and not taken from the argument, because with port 0 only the socket
    // knows the port it was given.
    const tcp::endpoint bound = acceptor_.local_endpoint();
    wildcard_ = bound.address().is_unspecified();
    const std::string address = bound.address().is_v6() ? "[" + bound.address().to_string() + "]" : bound.address().to_string();
    host_port_ = (wildcard_ ? (bound.address().is_v6() ? std::string("[::1]") : std::string("127.0.0.1")) : address) + ":" +
                 std::to_string(bound.port());
}

std::string WebServer::url() const { return "http://" + host_port_ + "/" + token_ + "/"; }

bool WebServer::origin_allowed(std::string_view origin, std::string_view host) const {
    if (wildcard_) return !host.empty() && origin == "http://" + std::string(host);
    // With a fixed address both headers must name exactly the host and port that url() shows.
    return origin == "http://" + host_port_ && host == host_port_;
}

void WebServer::start() { accept(); }

void WebServer::stop() {
    beast::error_code ec;
    // Ends the accepting only; connections already open are not touched. Passing the error code
    // keeps a failing close from throwing.
    acceptor_.close(ec);
}

void WebServer::accept() {
    // The handler holds a plain pointer to the server, which therefore has to stay alive while
    // accepting goes on. The new connection's shared pointer is temporary, so start() has to leave
    // work pending that keeps it alive.
    accept_connections(acceptor_, [this](tcp::socket socket) { std::make_shared<HttpConnection>(*this, std::move(socket))->start(); });
}

}  // namespace scrmgr
