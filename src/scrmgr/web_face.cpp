/*
 * Runs one program behind a browser page: it prepares the page, the screens and the settings, then
 * splits the work over two threads. The io_context serves HTTP and the WebSocket on a network
 * thread, while the session drives the program on the calling thread until it ends. Shutdown has a
 * fixed order: let the pages receive the last output, stop the network, join its thread, and only
 * then print the program's errors and report a failure.
 */
#include "scrmgr/web_face.hpp"

#include "platform/locations.hpp"
#include "platform/process.hpp"
#include "platform/settings.hpp"
#include "scrmgr/face_support.hpp"
#include "scrmgr/stop_signals.hpp"
#include "scrmgr/web_server.hpp"
#include "scrmgr/web_session.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <thread>

namespace scrmgr {

namespace {

// SUITE_RECONNECT_SECONDS: how long a session waits for its page to come
// back before the program gets the end of its input.
std::chrono::seconds reconnect_window() {
    const std::optional<std::string> text = platform::setting("RECONNECT_SECONDS");
    if (!text || text->empty()) return std::chrono::minutes(10);
    // Seven digits at most keep std::stol in range, and a value of zero is refused however it is
    // written. "90" gives 90 seconds; "-5" and "1.5" fail on the characters.
    if (text->size() > 7 || text->find_first_not_of("0123456789") != std::string::npos || std::stol(*text) == 0)
        throw std::runtime_error("SUITE_RECONNECT_SECONDS wants a number of seconds, not '" + *text + "'");
    return std::chrono::seconds(std::stol(*text));
}

// The PDF tool is installed beside the programs (the build folder links it there).
std::string prn2pdf_tool() {
    if (std::optional<std::filesystem::path> beside = platform::beside_this_program("prn2pdf")) return beside->string();
    // An empty string stands for a tool found neither beside the program nor by the search.
    return platform::find_program("prn2pdf").value_or("");
}

}  // namespace

int run_web(const Options& options) {
    ScreenLibrary library;
    const std::string folder = screens_folder(options);
    load_libraries(library, folder);
    PageFiles files = load_page_files(folder + "/web");
    files.html = page_for_program(files.html, program_caption(options.program));
    const std::optional<boost::asio::ip::tcp::endpoint> listen = parse_listen(options.listen);
    if (!listen) throw std::runtime_error("--listen wants ADDRESS:PORT, e.g. 127.0.0.1:8080, not " + options.listen);
    PrivateFolder private_folder("scrmgr-web");
    SessionSettings settings{reconnect_window(), private_folder.path(), prn2pdf_tool()};
    const int stop_signals = install_stop_signals();

    // Declared before the session and the server, which hold references to it, so it is destroyed
    // after them.
    boost::asio::io_context io;
    WebSession session(io, library, folder, settings);
    WebServer server(io, *listen, random_token(), std::move(files), session);
    server.start();
    std::cout << "Open " << server.url() << " in your browser." << std::endl;

    // Keeps io.run() from returning whenever no operation happens to be pending.
    auto work = boost::asio::make_work_guard(io);
    std::thread network([&io] { io.run(); });
    int status = 2;
    std::string failure;
    try {
        status = session.run(options, stop_signals);
    } catch (const std::exception& e) {
        // The exception is held back until the network thread is joined; leaving the function with
        // that thread still joinable would end the process through std::terminate.
        failure = e.what();
    }
    // Has to come before io.stop(), as the network thread does the sending. Two seconds bound the
    // wait for a page that no longer answers.
    session.wait_for_pages_to_flush(std::chrono::seconds(2));
    boost::asio::post(io, [&server] { server.stop(); });
    work.reset();
    io.stop();
    network.join();
    std::cerr << session.program_errors();
    if (!failure.empty()) throw std::runtime_error(failure);
    return status;
}

}  // namespace scrmgr
