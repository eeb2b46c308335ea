// What a connection of either web server does with its bytes: read one
// request within its size limits and a deadline, write one answer, read the
// next while the client keeps the connection alive, close; and the loop that
// takes the connections. `Derived` answers each request in
// `on_request(HttpRequest)` (this class is its friend); `Stream` is a
// tcp_stream, or an ssl_stream of one.
#pragma once

#include "scrmgr/http_answers.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

namespace scrmgr {

template <typename Derived, typename Stream>
class HttpExchange : public std::enable_shared_from_this<Derived> {
protected:
    template <typename... StreamArgs>
    HttpExchange(std::size_t header_limit, std::size_t body_limit, StreamArgs&&... stream_args)
        : stream_(std::forward<StreamArgs>(stream_args)...), header_limit_(header_limit), body_limit_(body_limit),
          buffer_(header_limit + body_limit) {}

    // A client silent this long, in the middle of a request or between two, is let go.
    static constexpr std::chrono::seconds idle_limit{30};

    void read() {
        parser_.emplace();
        parser_->header_limit(header_limit_);
        parser_->body_limit(body_limit_);
        boost::beast::get_lowest_layer(stream_).expires_after(idle_limit);
        boost::beast::http::async_read(stream_, buffer_, *parser_,
                                       [self = this->shared_from_this()](boost::beast::error_code ec, std::size_t) {
                                           // Malformed, oversized, slow or gone: this connection only.
                                           if (ec) return self->close();
                                           self->on_request(self->parser_->release());
                                       });
    }

    void send(HttpResponse res, bool keep_alive) {
        auto shared = std::make_shared<HttpResponse>(std::move(res));
        boost::beast::http::async_write(
            stream_, *shared, [self = this->shared_from_this(), shared, keep_alive](boost::beast::error_code ec, std::size_t) {
                if (ec || !keep_alive) return self->close();
                self->read();
            });
    }

    void close() {
        boost::beast::error_code ec;
        auto& socket = boost::beast::get_lowest_layer(stream_).socket();
        socket.shutdown(boost::asio::ip::tcp::socket::shutdown_send, ec);
        socket.close(ec);
    }

    Stream stream_;

private:
    std::size_t header_limit_, body_limit_;
    boost::beast::flat_buffer buffer_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
};

// How long the listener rests after a failed accept. A process out of file
// descriptors fails every accept at once; trying again at once would spin
// the network thread and starve the connections it already serves, while
// the waiting clients are safe in the kernel's backlog.
inline constexpr std::chrono::milliseconds accept_rest{100};

namespace detail {

template <typename Start, typename Refused>
struct Acceptor {
    Acceptor(boost::asio::ip::tcp::acceptor& a, Start s, Refused r)
        : acceptor(a), start(std::move(s)), refused(std::move(r)), rest(a.get_executor()) {}
    boost::asio::ip::tcp::acceptor& acceptor;
    Start start;
    Refused refused;
    boost::asio::steady_timer rest;
    bool failing = false;  // since the last accept that worked
};

template <typename State>
void accept_next(std::shared_ptr<State> state) {
    state->acceptor.async_accept([state](boost::beast::error_code ec, boost::asio::ip::tcp::socket socket) mutable {
        if (!ec) {
            state->failing = false;
            boost::beast::error_code ignored;
            socket.set_option(boost::asio::ip::tcp::no_delay(true), ignored);
            state->start(std::move(socket));
            return accept_next(std::move(state));
        }
        if (!state->acceptor.is_open()) return;
        if (!state->failing) state->refused(ec);  // once per run of failures
        state->failing = true;
        state->rest.expires_after(accept_rest);
        state->rest.async_wait([state](boost::beast::error_code) mutable {
            if (state->acceptor.is_open()) accept_next(std::move(state));
        });
    });
}

}  // namespace detail

// Takes connections until `acceptor` is closed and hands each to `start`.
// Screen updates are small and come in quick pairs: each connection sends
// at once, never holding one back for the acknowledgement of the one before.
// After a failed accept it rests a moment before the next; `refused(ec)` hears
// of the first failure of each run of them.
template <typename Start, typename Refused>
void accept_connections(boost::asio::ip::tcp::acceptor& acceptor, Start start, Refused refused) {
    detail::accept_next(std::make_shared<detail::Acceptor<Start, Refused>>(acceptor, std::move(start), std::move(refused)));
}

template <typename Start>
void accept_connections(boost::asio::ip::tcp::acceptor& acceptor, Start start) {
    accept_connections(acceptor, std::move(start), [](const boost::beast::error_code&) {});
}

}  // namespace scrmgr
