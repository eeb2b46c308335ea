// The web face's HTTP side (Boost.Beast): one URL carrying a random token,
// a fixed set of routes, the page's files and the WebSocket of a session.
#pragma once

#include "scrmgr/web_session.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/thread_pool.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace scrmgr {

// The page itself, read from the screen files at start.
struct PageFiles {
    std::string html, script, style;
};
// Reads index.html, page.js and page.css from `folder`; throws naming the file missing.
PageFiles load_page_files(const std::string& folder);
// The page of one program: each "{{program}}" in `html` becomes `caption`, escaped.
std::string page_for_program(std::string_view html, std::string_view caption);
// What the page calls the program at `path`: the planner and the charts by
// what they do, any other program by its file name.
std::string program_caption(const std::string& path);

// Hex of `bytes` random bytes from the system's random source.
std::string random_token(std::size_t bytes = 24);
// Compares in time that does not depend on where the strings differ.
bool token_matches(std::string_view given, std::string_view token);

enum class Route { page, script, style, socket, chart_svg, chart_png, printout_pdf, not_found, forbidden };
// The route of a request target: "/TOKEN/" and a fixed name, a query ignored.
// A wrong or missing token is forbidden; anything else unknown not_found.
Route route_of(std::string_view target, std::string_view token);

// ADDRESS:PORT ("127.0.0.1:8080", "[::1]:0"); nullopt when malformed.
std::optional<boost::asio::ip::tcp::endpoint> parse_listen(const std::string& text);

class WebServer {
public:
    WebServer(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& listen, std::string token, PageFiles files,
              WebSession& session);
    // The one address to open, with the token.
    std::string url() const;
    // The only Origin a WebSocket may come from (for a wildcard listen
    // address: the address the browser used, from the Host header).
    bool origin_allowed(std::string_view origin, std::string_view host) const;
    void start();
    void stop();

    // For the connections.
    const std::string& token() const { return token_; }
    const PageFiles& files() const { return files_; }
    WebSession& session() { return session_; }
    boost::asio::thread_pool& worker() { return worker_; }

private:
    void accept();
    boost::asio::io_context& io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::string token_;
    PageFiles files_;
    WebSession& session_;
    std::string host_port_;
    bool wildcard_ = false;
    // Last, so that it is joined before anything it may use goes.
    boost::asio::thread_pool worker_{1};
};

}  // namespace scrmgr
