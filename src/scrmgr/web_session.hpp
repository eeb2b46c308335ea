// One participant's session behind the web face: one program, one screen
// model (the shared Manager drawing onto its canvas) and the pages
// connected to it. The program side runs on the caller's thread, exactly
// like the terminal face's loop; the page side lives on an Asio
// io_context run by another thread. Nothing here is process-wide, so a
// server can hold many sessions.
#pragma once

#include "scrmgr/child_options.hpp"
#include "scrmgr/face_support.hpp"
#include "scrmgr/manager.hpp"
#include "scrmgr/page_frames.hpp"
#include "scrmgr/screen_library.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace scrmgr {

struct SessionSettings {
    std::chrono::steady_clock::duration reconnect_window = std::chrono::minutes(10);
    std::string private_folder;  // 0700 folder for the chart socket and the printout copy
    std::string prn2pdf;         // the PDF tool; empty: no PDF download
};

// Keys from the pages to the program side, with a pipe that wakes its poll.
class KeyInbox {
public:
    KeyInbox();
    ~KeyInbox();
    KeyInbox(const KeyInbox&) = delete;
    KeyInbox& operator=(const KeyInbox&) = delete;
    void push(Key key);
    void end_input();  // the reconnect window ran out
    int wake_fd() const { return pipe_[0]; }
    std::optional<Key> pop();
    bool input_ended();

private:
    void wake();
    std::mutex mutex_;
    std::deque<Key> keys_;
    bool ended_ = false;
    int pipe_[2] = {-1, -1};
};

class PageConnection;
class ChartRequest;

// What a PDF of the printout needs: made away from the pages' thread.
struct PrintoutJob {
    std::string tool, printout, folder;
};
// The PDF's bytes, or nullopt when the tool failed.
std::optional<std::string> make_printout_pdf(const PrintoutJob& job);

class WebSession : public KeySource {
public:
    // The session works on its own copy of `library`: the program's LIBRARY
    // commands add to it while other sessions draw from theirs.
    WebSession(boost::asio::io_context& io, const ScreenLibrary& library, std::string screens_folder,
               SessionSettings settings);
    ~WebSession() override;

    // Program side (the caller's thread): runs `options.program` to its end
    // and returns its exit status (128 + signal when a signal ended it).
    // `interrupt_fd` becomes readable when the manager itself is asked to stop.
    int run(const Options& options, int interrupt_fd = -1);
    Key next_key(const Manager& screen) override;
    // What the program wrote on standard error (after run).
    const std::string& program_errors() const { return errors_ ? errors_->text() : no_errors_; }

    // Page side (the io_context's thread).
    void attach(boost::beast::tcp_stream stream, boost::beast::http::request<boost::beast::http::string_body> upgrade);
    // The same over TLS, the handshake done.
    void attach(boost::beast::ssl_stream<boost::beast::tcp_stream> stream,
                boost::beast::http::request<boost::beast::http::string_body> upgrade);
    // The files a page may download: the chart being shown, the printout.
    std::optional<std::string> chart_file(const std::string& extension) const;
    std::optional<PrintoutJob> printout_job() const;  // nullopt: nothing printed, or no PDF tool
    // How many pages are connected now.
    std::size_t page_count() const { return pages_.size(); }
    // The program's input ends, as when its terminal closes (a chart being
    // shown is closed first, so the graph program is not left waiting).
    void end_input();
    // Called by the connections.
    void on_page_message(PageConnection& from, const std::string& text);
    void on_page_gone(PageConnection& page);
    void on_chart_request(std::shared_ptr<ChartRequest> request, const std::string& stem);
    void on_chart_gone(ChartRequest& request);
    // The program has ended and the pages were told (page side).
    bool ended() const { return ended_; }

    // Waits (program side) until the last message reached the pages or
    // `limit` passed.
    void wait_for_pages_to_flush(std::chrono::milliseconds limit);

private:
    struct EndOfInput {};
    struct ChildGone {};
    struct Interrupted {
        int signal;
    };

    // Program side.
    std::string read_output();
    bool wait(bool for_key, int timeout_ms);
    void publish(const Manager& screen);
    void notice_printout();

    // Page side.
    template <typename Stream>
    void attach_page(Stream stream, boost::beast::http::request<boost::beast::http::string_body> upgrade);
    // `diff`: the cells of `view` that differ from the view shown before.
    void show_view(std::shared_ptr<const PageView> view, const std::string& diff);
    void broadcast(const std::string& message);
    void start_chart_listener();
    void accept_chart();
    void arm_reconnect_window();
    void close_chart();
    void end_session(std::string text, std::string details);
    std::string hello() const;

    boost::asio::io_context& io_;
    ScreenLibrary library_;
    std::string screens_folder_;
    SessionSettings settings_;
    KeyInbox inbox_;

    // Program side.
    int to_child_ = -1, from_child_ = -1;
    std::optional<ChildErrors> errors_;
    std::string no_errors_;
    int interrupt_fd_ = -1;
    std::string pending_output_;
    bool output_closed_ = false;
    PageView published_;  // the last view handed to the page side
    std::uintmax_t printout_size_ = 0;

    // Page side.
    std::shared_ptr<const PageView> shown_ = std::make_shared<const PageView>();
    std::set<std::shared_ptr<PageConnection>> pages_;
    boost::asio::steady_timer reconnect_timer_;
    std::optional<boost::asio::local::stream_protocol::acceptor> chart_acceptor_;
    std::shared_ptr<ChartRequest> chart_;
    int chart_serial_ = 0;
    int printouts_ = 0;
    bool ended_ = false;
    std::string ending_;
    std::mutex flush_mutex_;  // guards the two below, read by the program side
    std::condition_variable flushed_;
    bool ending_posted_ = false;
    int unflushed_ = 0;
};

// What the last screen says for the program's exit status.
std::string ending_text(const std::string& program, int status);

}  // namespace scrmgr
