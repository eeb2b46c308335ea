/*
 * Runs one program on pipes in the caller's thread and shows its screen on browser pages served by
 * the Asio thread. Program output goes from read_output through FrameStream to the Manager, and
 * publish posts each changed view to the page side, which broadcasts it. Keys travel the other
 * way: a page message becomes a Key in the KeyInbox, whose pipe wakes the poll in wait so that
 * next_key can return it. The threads meet in the inbox, in handlers posted to io_ and in the
 * flush fields under their mutex. Call run first, then wait_for_pages_to_flush.
 */
#include "scrmgr/web_session.hpp"

#include "platform/process.hpp"
#include "scrmgr/face_support.hpp"
#include "scrmgr/frame_stream.hpp"

#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace scrmgr {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using local = asio::local::stream_protocol;
using nlohmann::json;

namespace {

// A page sends keys and clicks only; anything longer is not one of ours.
constexpr std::size_t max_page_message = 512;
// Bounds the one line a chart request may send; without a newline within this many bytes the read
// ends in an error and the request is closed.
constexpr std::size_t max_chart_request = 4096;
// One participant has a tab or two open; more are refused, not queued.
constexpr std::size_t max_pages = 8;

// The keys a page may send: the keyboard's keys of the protocol, Backspace and Delete.
std::optional<Key> page_key(const std::string& name) {
    const Key k = Key::named(name);
    if (k.kind == Key::Kind::code && channel::is_keyboard_key(k.code)) return k;
    if (k.kind == Key::Kind::backspace || k.kind == Key::Kind::erase) return k;
    return std::nullopt;
}

// The key a page message stands for, or nullopt when it is malformed.
std::optional<Key> key_of_message(const std::string& text, bool mouse) {
    // Parsing with exceptions off gives a discarded value for bad JSON, so text from a page cannot
    // throw here.
    json m = json::parse(text, nullptr, false);
    if (m.is_discarded() || !m.is_object() || m.size() != 1) return std::nullopt;
    if (auto it = m.find("key"); it != m.end()) {
        if (!it->is_string()) return std::nullopt;
        return page_key(it->get<std::string>());
    }
    if (auto it = m.find("char"); it != m.end()) {
        if (!it->is_string()) return std::nullopt;
        const std::string c = it->get<std::string>();
        // One printable ASCII character only: a letter such as é takes two bytes in UTF-8 and is
        // refused by the size test.
        if (c.size() != 1 || c[0] < 0x20 || c[0] > 0x7e) return std::nullopt;
        return Key::typed(c[0]);
    }
    for (const char* button : {"click", "rclick"}) {
        auto it = m.find(button);
        if (it == m.end()) continue;
        // The shape is checked before the get calls, which would throw on another type.
        // {"click":[3,10]} means row 3, column 10, both counted from 1.
        if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() || !(*it)[1].is_number_integer())
            return std::nullopt;
        const int row = (*it)[0].get<int>(), col = (*it)[1].get<int>();
        if (row < 1 || row > screen_rows || col < 1 || col > screen_cols) return std::nullopt;
        // Clicks count only while the program asked for the mouse, as at the terminal.
        if (!mouse) return Key::of(Key::Kind::none);
        Key k = Key::of(std::string(button) == "click" ? Key::Kind::click : Key::Kind::right_click);
        k.row = row;
        k.col = col;
        return k;
    }
    return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------- KeyInbox

KeyInbox::KeyInbox() {
    // Non-blocking matters at both ends: pop reads until the pipe is empty, and wake writes while
    // the mutex is held. Close-on-exec keeps the pipe out of the started program.
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot create the key pipe");
}

KeyInbox::~KeyInbox() {
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void KeyInbox::wake() {
    const char b = 1;
    ssize_t ignored = ::write(pipe_[1], &b, 1);  // a full pipe is already awake
    (void)ignored;
}

// The key is queued before the wake byte is written, so a reader woken by the byte finds it.
void KeyInbox::push(Key key) {
    std::lock_guard lock(mutex_);
    keys_.push_back(std::move(key));
    wake();
}

void KeyInbox::end_input() {
    std::lock_guard lock(mutex_);
    ended_ = true;
    wake();
}

// Empties the pipe before looking at the queue. In the other order, a key pushed between the two
// steps would lose its wake byte and sit unseen. One call may swallow the bytes of several keys,
// so callers must pop again before they wait, as next_key does.
std::optional<Key> KeyInbox::pop() {
    char buf[64];
    while (::read(pipe_[0], buf, sizeof buf) > 0) {
    }
    std::lock_guard lock(mutex_);
    if (keys_.empty()) return std::nullopt;
    Key k = std::move(keys_.front());
    keys_.pop_front();
    return k;
}

bool KeyInbox::input_ended() {
    std::lock_guard lock(mutex_);
    return ended_;
}

// ---------------------------------------------------------- PageConnection

// What the session asks of a page, whatever carries its WebSocket.
class PageConnection {
public:
    virtual ~PageConnection() = default;
    virtual void send(std::shared_ptr<const std::string> message) = 0;
    // finish lets queued messages out before closing, while drop abandons them and closes the
    // socket at once.
    virtual void finish() = 0;
    virtual void drop() = 0;
};

namespace {

// A page over plain TCP (`Stream` a tcp_stream) or over TLS (an ssl_stream of one).
template <typename Stream>
class PageSocket : public PageConnection, public std::enable_shared_from_this<PageSocket<Stream>> {
public:
    PageSocket(WebSession& session, Stream stream) : session_(session), ws_(std::move(stream)) {}
    using std::enable_shared_from_this<PageSocket<Stream>>::shared_from_this;

    void start(http::request<http::string_body> upgrade, std::string first_message) {
        // The WebSocket stream has timeouts of its own, set on the next line; the TCP stream's
        // timer must be off or the two would interfere.
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        ws_.read_message_max(max_page_message);
        ws_.text(true);
        // Queued before the handshake starts, so the full frame goes out ahead of any later
        // change. Messages sent during the handshake line up behind it.
        queue_.push_back(std::make_shared<const std::string>(std::move(first_message)));
        ws_.async_accept(upgrade, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return self->gone();
            self->accepted_ = true;
            self->read();
            self->write_next();
        });
    }

    void send(std::shared_ptr<const std::string> message) override {
        if (closing_) return;
        queue_.push_back(std::move(message));
        // The message being written stays at the front of the queue until its write completes. A
        // size of 1 therefore means that no write is running; with 2 or more, the running write's
        // handler carries on. Beast allows one write at a time on a stream.
        if (accepted_ && queue_.size() == 1) write_next();
    }

    // Sends what is queued, then closes.
    void finish() override {
        finishing_ = true;
        if (accepted_ && queue_.empty()) close();
    }

    // Reached only with an empty queue, so no write is under way when the close frame is sent.
    void close() {
        if (closing_) return;
        closing_ = true;
        ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) { self->gone(); });
    }

    // A malformed or oversized message: this connection only goes.
    void drop() override {
        if (closing_) return;
        closing_ = true;
        beast::error_code ec;
        // Skips the closing handshake. The outstanding read then fails and calls gone again, which
        // does nothing the second time.
        beast::get_lowest_layer(ws_).socket().shutdown(asio::ip::tcp::socket::shutdown_both, ec);
        beast::get_lowest_layer(ws_).socket().close(ec);
        gone();
    }

private:
    void read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                if (ec == websocket::error::message_too_big) return self->drop();
                return self->gone();
            }
            if (!self->ws_.got_text()) return self->drop();
            std::string text = beast::buffers_to_string(self->buffer_.data());
            // The buffer must be emptied, or the next message would be appended to this one.
            self->buffer_.consume(self->buffer_.size());
            self->session_.on_page_message(*self, text);
            // The session may have dropped this page while handling the message, and then no new
            // read may start.
            if (!self->closing_) self->read();
        });
    }

    void write_next() {
        if (queue_.empty()) {
            if (finishing_) close();
            return;
        }
        if (closing_) return;
        // The shared string stays in the queue during the write, which keeps its bytes alive for
        // Asio.
        ws_.async_write(asio::buffer(*queue_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->gone();
            self->queue_.pop_front();
            self->write_next();
        });
    }

    // A lost connection can fail its read, its write and its close; the session must hear of it
    // once, because it counts and erases pages on this call.
    void gone() {
        if (reported_gone_) return;
        reported_gone_ = true;
        closing_ = true;
        session_.on_page_gone(*this);
    }

    // A bare reference: the handlers keep the socket object alive but not the session, so the
    // session must outlive them.
    WebSession& session_;
    websocket::stream<Stream> ws_;
    beast::flat_buffer buffer_;
    std::deque<std::shared_ptr<const std::string>> queue_;
    bool accepted_ = false, closing_ = false, finishing_ = false, reported_gone_ = false;
};

}  // namespace

// ------------------------------------------------------------ ChartRequest

// The graph program's side line: it names the chart it drew ("SHOW STEM")
// and waits for "DONE" once the participant has looked at it.
class ChartRequest : public std::enable_shared_from_this<ChartRequest> {
public:
    ChartRequest(WebSession& session, local::socket socket) : session_(session), socket_(std::move(socket)) {}

    void start() {
        asio::async_read_until(socket_, asio::dynamic_buffer(line_, max_chart_request), '\n',
                               [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                   // An error covers a closed socket and an overlong line. When
                                   // the prefix matches, the newline lies behind its 5 characters,
                                   // so n is at least 6 and the subtraction below cannot wrap.
                                   if (ec || !self->line_.starts_with("SHOW ")) return self->close();
                                   // n counts the newline. For "SHOW plot1\n" n is 11, and 5
                                   // characters from position 5 give "plot1".
                                   std::string stem = self->line_.substr(5, n - 6);
                                   self->line_.clear();
                                   self->session_.on_chart_request(self->shared_from_this(), stem);
                                   self->watch();
                               });
    }

    void done() {
        auto reply = std::make_shared<const std::string>("DONE\n");
        // The handler holds the reply as well as the request, since the text must live until the
        // write completes.
        asio::async_write(socket_, asio::buffer(*reply), [self = shared_from_this(), reply](beast::error_code, std::size_t) {
            self->close();
        });
    }

    void close() {
        beast::error_code ec;
        socket_.close(ec);
    }

    std::string stem;

private:
    // The graph program going away (killed) takes the chart off the page.
    void watch() {
        // Bytes that arrive are ignored; the read is there to notice the end of the connection. It
        // also fails after done has closed the socket, but by then the session no longer holds
        // this request and on_chart_gone ignores it.
        socket_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->session_.on_chart_gone(*self);
            self->watch();
        });
    }

    WebSession& session_;
    local::socket socket_;
    std::string line_;
    char scratch_[64];
};

// -------------------------------------------------------------- WebSession

WebSession::WebSession(asio::io_context& io, const ScreenLibrary& library, std::string screens_folder,
                       SessionSettings settings)
    : io_(io), library_(library), screens_folder_(std::move(screens_folder)), settings_(std::move(settings)),
      reconnect_timer_(io) {}

WebSession::~WebSession() {
    // With no folder set, the path would be /chart.sock in the root directory.
    if (!settings_.private_folder.empty()) {
        std::error_code ec;
        std::filesystem::remove(settings_.private_folder + "/chart.sock", ec);
    }
}

int WebSession::run(const Options& options, int interrupt_fd) {
    interrupt_fd_ = interrupt_fd;
    std::vector<std::string> environment = options.environment;
    environment.push_back("SUITE_SCREEN=web");
    environment.push_back("SUITE_CHART_SOCKET=" + settings_.private_folder + "/chart.sock");
    environment.push_back("SUITE_PRINT_COPY=" + settings_.private_folder + "/printout.prn");
    // The acceptor, the timer and the page set belong to the Asio thread, so they are set up
    // there. The window is armed at once, so a session that no page ever opens also ends.
    asio::post(io_, [this] {
        start_chart_listener();
        arm_reconnect_window();
    });
    std::optional<platform::PipedChild> child = platform::start_on_pipes(options.program, options.args, environment, true, options.folder);
    if (!child) throw std::runtime_error("cannot start " + options.program);
    to_child_ = child->to_child;
    from_child_ = child->from_child;
    errors_.emplace(child->errors_from_child);

    Manager manager(library_, screens_folder_);
    std::optional<int> interrupted;
    std::string failure;
    try {
        // Called from inside feed for each event. A command that needs a key comes back through
        // next_key on this same thread, so feed may block until a participant answers. Replies go
        // to the program one per line, and their number is returned to the stream.
        FrameStream stream([&](const StreamEvent& e) {
            if (e.kind != StreamEvent::Kind::command) return 0;
            std::vector<std::string> replies = manager.execute(e.text, *this);
            std::string bytes;
            for (const std::string& r : replies) bytes += r + "\n";
            if (!bytes.empty()) write_all(to_child_, bytes);
            return static_cast<int>(replies.size());
        });
        for (;;) {
            std::string out = read_output();
            // Empty output means that the program has closed its end and everything it wrote has
            // been taken.
            if (out.empty()) break;
            stream.feed(out);
            publish(manager);
        }
        stream.finish();
        publish(manager);
    } catch (const ChildGone&) {
    } catch (const EndOfInput&) {
        // As when a terminal closes: the program reads the end of its input
        // and stops in its own way; what it still writes goes nowhere.
        ::close(to_child_);
        // Marks the pipe as closed for two later checks: read_output stops throwing EndOfInput, so
        // the loop below can drain the output, and the cleanup does not close the descriptor
        // twice.
        to_child_ = -1;
        try {
            while (!read_output().empty()) {
            }
        } catch (const Interrupted& i) {
            interrupted = i.signal;
        }
    } catch (const Interrupted& i) {
        interrupted = i.signal;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // In these two cases the program may still be running, and waiting for it without stopping it
    // could take for ever.
    if (interrupted || !failure.empty()) stop_child(child->pid);
    // Both pipes are closed before the wait, so a program still reading or writing is not left
    // blocked on them.
    if (to_child_ >= 0) ::close(to_child_);
    ::close(from_child_);
    const int status = platform::wait_for_child(child->pid);
    errors_->drain();
    std::string text = !failure.empty() ? "The screen manager failed: " + failure
                       : interrupted    ? "The screen manager was stopped, and the program with it."
                                        : ending_text(options.program, status);
    // Posted after every publish, so the pages get the last screen before the ending. It also
    // comes before the throw below, so they are told of a failure too.
    asio::post(io_, [this, text, details = errors_->text()] { end_session(text, details); });
    if (!failure.empty()) throw std::runtime_error(failure);
    // The shell's convention: signal 15 gives 143.
    if (interrupted) return 128 + *interrupted;
    return status;
}

// Publishes first, so the participant sees the screen the key is meant for. Once the input has
// ended, keys still queued are not delivered.
Key WebSession::next_key(const Manager& screen) {
    publish(screen);
    for (;;) {
        if (inbox_.input_ended()) throw EndOfInput{};
        if (std::optional<Key> k = inbox_.pop()) {
            // A click made while the program had the mouse off: well formed, so its page stays
            // connected, but no key for the program.
            if (k->kind == Key::Kind::none) continue;
            return *k;
        }
        wait(true, -1);
    }
}

std::string WebSession::read_output() {
    for (;;) {
        // Output may have been gathered while next_key was waiting; it is handed out before the
        // closed flag or the end of input is looked at.
        if (!pending_output_.empty()) return std::exchange(pending_output_, {});
        if (output_closed_) return {};
        if (inbox_.input_ended() && to_child_ >= 0) throw EndOfInput{};
        wait(false, -1);
    }
}

// Sleeps until something happens and returns true only when program output was read. A timeout or
// an interrupted poll gives false, and the callers look at their state again.
bool WebSession::wait(bool for_key, int timeout_ms) {
    pollfd fds[4];
    int n = 0;
    fds[n++] = {inbox_.wake_fd(), POLLIN, 0};
    // The optional descriptors shift the slots, so each position is remembered: with the output
    // closed, standard error sits in slot 1 instead of 2.
    int out_at = -1, err_at = -1, stop_at = -1;
    if (!output_closed_) {
        out_at = n;
        fds[n++] = {from_child_, POLLIN, 0};
    }
    if (errors_->fd() >= 0) {
        err_at = n;
        fds[n++] = {errors_->fd(), POLLIN, 0};
    }
    if (interrupt_fd_ >= 0) {
        stop_at = n;
        fds[n++] = {interrupt_fd_, POLLIN, 0};
    }
    int rc = ::poll(fds, static_cast<nfds_t>(n), timeout_ms);
    if (rc <= 0) return false;
    // Looked at before the output, so a busy program cannot delay a stop. The byte read is the
    // signal number.
    if (stop_at >= 0 && fds[stop_at].revents) {
        unsigned char sig = 0;
        if (::read(interrupt_fd_, &sig, 1) == 1) throw Interrupted{sig};
    }
    if (err_at >= 0 && fds[err_at].revents) errors_->read_some();
    bool got = false;
    // Any event counts, not just POLLIN: a hangup may come alone, and the read is what finds the
    // end of the output.
    if (out_at >= 0 && fds[out_at].revents) {
        got = read_child_output(from_child_, pending_output_, output_closed_);
        // A key is of no use to a program that has closed its output; the exception takes run out
        // of the command to the ordinary ending.
        if (for_key && output_closed_) throw ChildGone{};
    }
    return got;
}

void WebSession::publish(const Manager& screen) {
    PageView view{screen.render(), screen.caret(), screen.mouse_enabled()};
    // The changes are found and written out here, on this session's own
    // thread: the network thread, which a server shares among all its
    // sessions, only sends them. Nothing changed: nothing to send.
    std::optional<std::string> diff = changed_cells(published_, view);
    if (diff) {
        // Copied here because the view itself is moved into the handler. published_ belongs to
        // this thread and shown_ to the page side, so neither needs a lock.
        published_ = view;
        // Shared, not moved: a screen is tens of kilobytes to move about.
        asio::post(io_, [this, view = std::make_shared<const PageView>(std::move(view)), diff = std::move(*diff)]() mutable {
            show_view(std::move(view), diff);
        });
    }
    notice_printout();
}

void WebSession::notice_printout() {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(settings_.private_folder + "/printout.prn", ec);
    // An error is normal while nothing has been printed. A change of size counts as news: 0, then
    // 1200, then 2600 bytes sends n as 1 and then 2.
    if (ec || size == printout_size_) return;
    printout_size_ = size;
    asio::post(io_, [this] {
        ++printouts_;
        broadcast(json({{"t", "print"}, {"n", printouts_}, {"pdf", !settings_.prn2pdf.empty()}}).dump());
    });
}

// ---------------------------------------------------------------- page side

std::string WebSession::hello() const {
    // shown_ starts as an empty view, so a page that connects before the first publish still gets
    // a frame.
    std::string frame = full_frame(*shown_);
    // A chart number of 0 means that none is shown, as the serial is raised before its first use.
    // The window goes out in seconds: 10 minutes is 600.
    json extra = {{"window", std::chrono::duration_cast<std::chrono::seconds>(settings_.reconnect_window).count()},
                  {"chart", chart_ ? chart_serial_ : 0},
                  {"prints", printouts_},
                  {"pdf", !settings_.prn2pdf.empty()}};
    // One message: the frame with the session's state beside it.
    json m = json::parse(frame);
    m.update(extra);
    // Bytes that are not valid UTF-8 are replaced; by default dump would throw on them.
    return m.dump(-1, ' ', false, json::error_handler_t::replace);
}

template <typename Stream>
void WebSession::attach_page(Stream stream, http::request<http::string_body> upgrade) {
    if (ended_ || pages_.size() >= max_pages) {
        beast::error_code ec;
        beast::get_lowest_layer(stream).socket().close(ec);
        return;
    }
    auto page = std::make_shared<PageSocket<Stream>>(*this, std::move(stream));
    pages_.insert(page);
    reconnect_timer_.cancel();
    page->start(std::move(upgrade), hello());
}

void WebSession::attach(beast::tcp_stream stream, http::request<http::string_body> upgrade) {
    attach_page(std::move(stream), std::move(upgrade));
}

void WebSession::attach(beast::ssl_stream<beast::tcp_stream> stream, http::request<http::string_body> upgrade) {
    attach_page(std::move(stream), std::move(upgrade));
}

// The view is stored and its changes are sent in one handler. A page attached before it receives
// the diff, and one attached after it has the change in its full frame.
void WebSession::show_view(std::shared_ptr<const PageView> view, const std::string& diff) {
    shown_ = std::move(view);
    broadcast(diff);
}

void WebSession::broadcast(const std::string& message) {
    auto shared = std::make_shared<const std::string>(message);
    for (const auto& page : pages_) page->send(shared);
}

void WebSession::on_page_message(PageConnection& from, const std::string& text) {
    // While a chart is shown clicks count even with the mouse off, since any key or click closes
    // it.
    std::optional<Key> key = key_of_message(text, shown_->mouse || chart_ != nullptr);
    if (!key) {
        from.drop();
        return;
    }
    if (chart_) {
        // The chart waits for one key or click, like the terminal's chart.
        close_chart();
        return;
    }
    inbox_.push(std::move(*key));
}

void WebSession::on_page_gone(PageConnection& page) {
    for (auto it = pages_.begin(); it != pages_.end(); ++it)
        if (it->get() == &page) {
            // Keep it alive until this call returns; its handler is running.
            asio::post(io_, [keep = *it] {});
            pages_.erase(it);
            break;
        }
    if (ended_) {
        std::lock_guard lock(flush_mutex_);
        // Closing pages count down here, and the last one releases wait_for_pages_to_flush.
        unflushed_ = static_cast<int>(pages_.size());
        if (unflushed_ == 0) flushed_.notify_all();
        return;
    }
    if (pages_.empty()) arm_reconnect_window();
}

void WebSession::arm_reconnect_window() {
    if (!pages_.empty() || ended_) return;
    reconnect_timer_.expires_after(settings_.reconnect_window);
    reconnect_timer_.async_wait([this](beast::error_code ec) {
        // Cancelling sets ec, but a handler already queued when a page attached runs without an
        // error, so the pages are checked again.
        if (ec || !pages_.empty() || ended_) return;
        end_input();
    });
}

void WebSession::end_input() {
    if (chart_) close_chart();
    inbox_.end_input();
}

void WebSession::start_chart_listener() {
    const std::string path = settings_.private_folder + "/chart.sock";
    std::error_code fec;
    // Binding fails when the path exists, so a socket file left behind must go first.
    std::filesystem::remove(path, fec);
    chart_acceptor_.emplace(io_);
    beast::error_code ec;
    chart_acceptor_->open(local(), ec);
    if (!ec) chart_acceptor_->bind(local::endpoint(path), ec);
    if (!ec) chart_acceptor_->listen(4, ec);
    // Without the side line the graph program simply draws its files.
    if (ec) {
        chart_acceptor_.reset();
        return;
    }
    accept_chart();
}

void WebSession::accept_chart() {
    chart_acceptor_->async_accept([this](beast::error_code ec, local::socket socket) {
        // Closing the acceptor in end_session lands here and ends the chain of accepts.
        if (ec) return;
        std::make_shared<ChartRequest>(*this, std::move(socket))->start();
        accept_chart();
    });
}

void WebSession::on_chart_request(std::shared_ptr<ChartRequest> request, const std::string& stem) {
    // One chart at a time: the earlier graph program gets its DONE before the new chart takes its
    // place.
    if (chart_) close_chart();
    request->stem = stem;
    chart_ = std::move(request);
    ++chart_serial_;
    broadcast(json({{"t", "chart"}, {"n", chart_serial_}}).dump());
    // Nobody to look at it: the chart waits like the screen does.
}

void WebSession::on_chart_gone(ChartRequest& request) {
    // A request that was answered or replaced can still report its closed socket; it must not take
    // down the chart that followed.
    if (chart_.get() != &request) return;
    chart_.reset();
    broadcast(R"({"t":"chart_closed"})");
}

void WebSession::close_chart() {
    if (!chart_) return;
    std::shared_ptr<ChartRequest> chart = std::move(chart_);
    chart_.reset();
    chart->done();
    broadcast(R"({"t":"chart_closed"})");
}

std::optional<std::string> WebSession::chart_file(const std::string& extension) const {
    if (!chart_) return std::nullopt;
    // The extension is appended as it comes, so it must bring its own dot.
    const std::string path = chart_->stem + extension;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    return path;
}

std::optional<PrintoutJob> WebSession::printout_job() const {
    PrintoutJob job{settings_.prn2pdf, settings_.private_folder + "/printout.prn", settings_.private_folder};
    std::error_code ec;
    // On failure file_size returns the largest value, not 0, so ec has to be tested as well, and
    // after the call that sets it.
    if (job.tool.empty() || std::filesystem::file_size(job.printout, ec) == 0 || ec) return std::nullopt;
    return job;
}

std::optional<std::string> make_printout_pdf(const PrintoutJob& job) {
    // A name of its own for every download, so two at once do not meet.
    std::string pdf = job.folder + "/printout-XXXXXX.pdf";
    // The 4 is the length of ".pdf", which mkstemps leaves alone. It replaces the X's in place, so
    // pdf then holds the name of the created file.
    const int fd = ::mkstemps(pdf.data(), 4);
    if (fd < 0) return std::nullopt;
    ::close(fd);
    std::optional<std::string> bytes;
    const std::optional<int> status = platform::run_program_detached(job.tool, {job.printout, pdf}, true);
    if (status && *status == 0) {
        std::ifstream in(pdf, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (in) bytes = text.str();
    }
    std::error_code ec;
    // Reached whether the tool succeeded or not, so no temporary file stays behind.
    std::filesystem::remove(pdf, ec);
    return bytes;
}

void WebSession::end_session(std::string text, std::string details) {
    // Set first: from here on new pages are refused and a departing page counts towards the flush
    // instead of arming the timer.
    ended_ = true;
    reconnect_timer_.cancel();
    if (chart_) close_chart();
    if (chart_acceptor_) {
        beast::error_code ec;
        chart_acceptor_->close(ec);
    }
    broadcast(json({{"t", "ended"}, {"text", text}, {"details", details}}).dump(-1, ' ', false, json::error_handler_t::replace));
    {
        // The pages are counted before finish starts their closing, so each departure lowers a
        // number already set. With no pages the waiter is released at once.
        std::lock_guard lock(flush_mutex_);
        ending_posted_ = true;
        unflushed_ = static_cast<int>(pages_.size());
        if (unflushed_ == 0) flushed_.notify_all();
    }
    // The ended message is already queued, so finish sends it before closing. The loop runs over a
    // copy because departing pages are erased from the set.
    for (const auto& page : std::vector(pages_.begin(), pages_.end())) page->finish();
    ending_ = std::move(text);
}

void WebSession::wait_for_pages_to_flush(std::chrono::milliseconds limit) {
    std::unique_lock lock(flush_mutex_);
    // unflushed_ is also 0 before end_session has run, so ending_posted_ must be true too. Calling
    // this on the Asio thread would block the very handlers it waits for.
    flushed_.wait_for(lock, limit, [this] { return ending_posted_ && unflushed_ == 0; });
}

std::string ending_text(const std::string& program, int status) {
    std::string name = std::filesystem::path(program).filename().string();
    // Only the planner keeps its data for the save at the end; the chart
    // program writes each worksheet when it is made, so how it ended says
    // nothing about what was saved.
    const bool saves_at_the_end = name == "cashplan";
    const std::string who = saves_at_the_end ? "The planner" : name;
    const std::string saved = saves_at_the_end ? "; your data was saved." : ".";
    const std::string lost = saves_at_the_end ? "; nothing was saved." : ".";
    switch (status) {
    case 0: return who + " has ended" + saved;
    case 2: return who + " stopped: a data file is missing, too short or cannot be written; see the message below.";
    case 3: return who + " stopped because its screen went away" + lost;
    default:
        // 143 reads as signal 15; 128 itself and other unlisted values are reported as internal
        // errors.
        if (status > 128) return who + " was stopped by signal " + std::to_string(status - 128) + lost;
        return who + " stopped with an internal error (exit status " + std::to_string(status) + ").";
    }
}

}  // namespace scrmgr
