#include "hsgrun/render.hpp"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "hsgrun/gnuplot_script.hpp"
#include "platform/files.hpp"
#include "platform/safe_files.hpp"
#include "platform/process.hpp"
#include "platform/settings.hpp"

namespace hsgrun {

namespace fs = std::filesystem;

namespace {

// A script file of our own in the temporary folder, removed when done.
class ScriptFile {
public:
    explicit ScriptFile(const std::string& script) {
        std::string pattern = (fs::temp_directory_path() / "hsgrun-XXXXXX.gp").string();
        const int fd = ::mkstemps(pattern.data(), 3);
        if (fd < 0) return;
        std::string_view rest = script;
        bool ok = true;
        while (!rest.empty()) {
            const ssize_t n = ::write(fd, rest.data(), rest.size());
            if (n <= 0) {
                ok = false;
                break;
            }
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
        ok = ::close(fd) == 0 && ok;
        path_ = pattern;
        ok_ = ok;
    }
    ~ScriptFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;
    bool ok() const { return ok_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool ok_ = false;
};

bool run_gnuplot(const std::string& script) {
    // gnuplot from the absolute folders of PATH only: we run in the
    // participant's data folder, and a file called gnuplot there is never run.
    const std::optional<std::string> gnuplot = platform::find_on_absolute_path("gnuplot");
    if (!gnuplot) return false;
    ScriptFile file(script);
    if (!file.ok()) return false;
    const auto status = platform::run_program_detached(*gnuplot, {file.path()}, /*quiet_stderr=*/true);
    return status && *status == 0;
}

std::string stem_of(std::string_view argument) {
    std::string name(argument);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

struct TerminalSize {
    int columns = 80;
    int rows = 24;
};

TerminalSize terminal_size(int fd) {
    TerminalSize size;
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col >= 40 && ws.ws_row >= 12) {
        size.columns = ws.ws_col;
        size.rows = ws.ws_row;
    }
    return size;
}

void write_text(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The terminal screen manager keeps the terminal in its own mode, without
// line editing, until it hands the terminal over a moment after its program
// has gone quiet; the hand-over clears what was drawn and sets the line mode
// back, so the chart is drawn only once it has happened (or after a while,
// when nobody is holding the terminal that way).
void wait_for_terminal_handover(int fd) {
    for (int waited_ms = 0; waited_ms < 2000; waited_ms += 20) {
        termios mode{};
        if (::tcgetattr(fd, &mode) != 0 || (mode.c_lflag & ICANON) != 0) return;
        ::usleep(20 * 1000);
    }
}

void wait_for_key(int fd) {
    termios saved{};
    const bool have_termios = ::tcgetattr(fd, &saved) == 0;
    if (have_termios) {
        termios raw = saved;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(fd, TCSANOW, &raw);
    }
    char c;
    while (::read(fd, &c, 1) < 0 && errno == EINTR) {
    }
    if (have_termios) ::tcsetattr(fd, TCSANOW, &saved);
}

}  // namespace

// The web screen manager's side line: a Unix socket it names in
// SUITE_CHART_SOCKET, kept apart from the program's command channel.
void show_in_browser(const std::string& stem) {
    const std::optional<std::string> socket_path = platform::setting("CHART_SOCKET");
    sockaddr_un address{};
    if (!socket_path || socket_path->empty() || socket_path->size() >= sizeof address.sun_path) return;
    address.sun_family = AF_UNIX;
    socket_path->copy(address.sun_path, socket_path->size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        std::error_code ec;
        const fs::path absolute = fs::absolute(stem, ec);
        write_text(fd, "SHOW " + (ec ? stem : absolute.string()) + "\n");
        // The answer comes once the participant pressed a key or clicked;
        // the end of the connection counts as well.
        char c = 0;
        while (::read(fd, &c, 1) == 1 && c != '\n') {
        }
    }
    ::close(fd);
}

namespace {

// One picture of the chart: its "set terminal" line, and the file gnuplot
// writes (an image's temporary beside it, or the terminal itself).
struct Output {
    std::string terminal;
    std::string written;
    std::string image;  // the image the temporary becomes; empty for the terminal
};

// gnuplot writes an image into a new file of ours, never through a link
// planted at a name it could guess.
Output image_output(std::string terminal, const std::string& image) {
    try {
        return {std::move(terminal), platform::new_temporary_for(image).string(), image};
    } catch (const platform::FileError& e) {
        std::fprintf(stderr, "HSGRUN.EXE: %s: the old %s is kept\n", e.what(), image.c_str());
        return {std::move(terminal), "/dev/null", image};
    }
}

// gnuplot says nothing when the disk fills or a file-size limit stops its
// writes: the end of the file tells whether the image is whole.
bool image_is_complete(std::string_view bytes, std::string_view image_name) {
    if (image_name.ends_with(".SVG")) {
        while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r' || bytes.back() == ' '))
            bytes.remove_suffix(1);
        return bytes.ends_with("</svg>");
    }
    if (image_name.ends_with(".PNG")) {
        static constexpr std::string_view png_start("\x89PNG\r\n\x1a\n", 8);
        static constexpr std::string_view png_end("IEND\xae\x42\x60\x82", 8);
        return bytes.starts_with(png_start) && bytes.ends_with(png_end);
    }
    return !bytes.empty();
}

std::optional<std::string> read_own_temporary(const std::string& temp) {
    const int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// The image replaces the old one only when it is whole, with every write
// checked; otherwise the old one stays and we say so.
bool keep_image(const Output& o) {
    if (o.written == "/dev/null") return false;
    const std::optional<std::string> bytes = read_own_temporary(o.written);
    ::unlink(o.written.c_str());
    if (!bytes || !image_is_complete(*bytes, o.image)) {
        std::fprintf(stderr, "HSGRUN.EXE: %s came out incomplete (disk full?): the old %s is kept\n", o.image.c_str(),
                     o.image.c_str());
        return false;
    }
    try {
        platform::replace_file_atomically(o.image, *bytes, platform::Links::refuse);
    } catch (const platform::FileError& e) {
        std::fprintf(stderr, "HSGRUN.EXE: %s\n", e.what());
        return false;
    }
    return true;
}

// Every output in one gnuplot run, in the order given; each image replaces
// the old one only when gnuplot succeeded and the image is whole. False when
// any image was not written.
bool draw(const GraphFile& graph, const std::vector<Output>& outputs) {
    std::string script;
    for (const Output& o : outputs) {
        if (!script.empty()) script += "reset\n";  // each picture from the same settings
        script += gnuplot_script(graph, o.terminal, o.written);
    }
    script += "unset output\n";
    const bool drawn = run_gnuplot(script);
    bool all_written = drawn;
    for (const Output& o : outputs) {
        if (o.image.empty()) continue;
        if (!drawn) {
            if (o.written != "/dev/null") ::unlink(o.written.c_str());
            continue;
        }
        if (!keep_image(o)) all_written = false;
    }
    return all_written;
}

// The SVG and the PNG (cairo when gnuplot has it) beside the graph file.
std::vector<Output> image_outputs(const std::string& stem) {
    return {image_output("set terminal svg size 960,600 dynamic font 'Sans,12'", stem + ".SVG"),
            image_output("if (strstrt(GPVAL_TERMINALS, 'pngcairo') > 0) { set terminal pngcairo size 960,600 "
                         "font 'Sans,11' } else { set terminal png size 960,600 }",
                         stem + ".PNG")};
}

}  // namespace

bool render_images(const GraphFile& graph, const std::string& stem) { return draw(graph, image_outputs(stem)); }

bool render_with_terminal_view(const GraphFile& graph, const std::string& stem) {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return render_images(graph, stem);
    wait_for_terminal_handover(fd);
    const TerminalSize size = terminal_size(fd);
    write_text(fd, "\x1b[H\x1b[2J");
    // The picture first, so the participant is not kept waiting for the files.
    std::vector<Output> outputs{{"set terminal dumb size " + std::to_string(size.columns) + "," +
                                     std::to_string(size.rows - 1),
                                 "/dev/tty", ""}};
    for (Output& o : image_outputs(stem)) outputs.push_back(std::move(o));
    const bool written = draw(graph, outputs);
    write_text(fd, "\r\nPress any key to go back ");
    wait_for_key(fd);
    ::close(fd);
    return written;
}

int run_graph_program(int argc, char** argv) {
    platform::treat_file_size_limit_as_write_error();
    platform::remove_stale_temporaries(".");
    const std::string stem = stem_of(argc > 1 ? argv[1] : "G1.HSG");
    const std::string file_name = stem + ".HSD";
    if (stem.empty() || stem.find('/') != std::string::npos || !platform::resolve_dos_name(file_name)) {
        std::fprintf(stderr, "HSGRUN.EXE: %s is not a usable graph file name\n", file_name.c_str());
        return 1;
    }
    std::string text;
    try {
        text = platform::read_whole_file(file_name);
    } catch (const platform::FileError& e) {
        std::fprintf(stderr, "HSGRUN.EXE: %s\n", e.what());
        return 1;
    }
    GraphFile graph;
    if (auto error = parse_graph_file(text, graph)) {
        std::fprintf(stderr, "HSGRUN.EXE: %s: %s\n", file_name.c_str(), error->c_str());
        return 1;
    }
    const std::optional<std::string> screen = platform::setting("SCREEN");
    const bool interactive = screen == std::optional<std::string>("interactive");
    const bool written = interactive ? render_with_terminal_view(graph, stem) : render_images(graph, stem);
    if (!written)
        std::fprintf(stderr, "HSGRUN.EXE: %s was not drawn in full: the images not redrawn are the old ones\n",
                     file_name.c_str());
    if (screen == std::optional<std::string>("web") && written) show_in_browser(stem);
    return written ? 0 : 1;
}

}  // namespace hsgrun
