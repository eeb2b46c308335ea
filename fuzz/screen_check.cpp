#include "screen_check.hpp"

#include <clocale>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <string_view>

#include "scrmgr/manager.hpp"
#include "scrmgr/screen_library.hpp"

namespace fuzz_support {

namespace {

// The program's own replies were scripted; here only the drawing matters.
// A wait is answered with Esc; a screen that waits on after a few of them
// is left, as a person would close the terminal.
struct WaitedTooLong {};

class EscapeKeys : public scrmgr::KeySource {
public:
    void next_command() { waits_ = 0; }
    scrmgr::Key next_key(const scrmgr::Manager&) override {
        if (++waits_ > 4) throw WaitedTooLong{};
        return scrmgr::Key::named("ESC");
    }

private:
    int waits_ = 0;
};

scrmgr::ScreenLibrary& real_screens() {
    static scrmgr::ScreenLibrary library = [] {
        scrmgr::ScreenLibrary l;
        for (const char* name : {"TRAVONAK.LBR", "TRAVONAL.LBR", "CFDD.AID", "GRMNUPRI.MNU"})
            if (!l.add_file(std::string(SUITE_SCREENS_DIR) + "/" + name)) {
                std::fprintf(stderr, "fuzz: the screen file %s is missing\n", name);
                std::abort();
            }
        return l;
    }();
    return library;
}

bool printable_by_conversion(std::string_view glyph) {
    std::mbstate_t state{};
    wchar_t wc = 0;
    const std::size_t n = std::mbrtowc(&wc, glyph.data(), glyph.size(), &state);
    if (n == 0 || n > glyph.size()) return false;
    return std::iswprint(static_cast<wint_t>(wc)) != 0;
}

bool printable_beyond_ascii(std::string_view glyph) {
    // Most of the others are the same few line-drawing characters: the
    // last ones found printable are known by their bytes and length (a
    // glyph is at most 4 bytes; an empty one is never printable).
    static std::uint64_t known[8] = {};
    static std::size_t next = 0;
    std::uint64_t key = 0;
    if (!glyph.empty() && glyph.size() <= 4) {
        for (std::size_t i = 0; i < glyph.size(); ++i)
            key |= static_cast<std::uint64_t>(static_cast<unsigned char>(glyph[i])) << (8 * i);
        key |= static_cast<std::uint64_t>(glyph.size()) << 32;
        for (std::uint64_t k : known)
            if (k == key) return true;
    }
    if (!printable_by_conversion(glyph)) return false;
    if (key != 0) known[next++ % std::size(known)] = key;
    return true;
}

void require_printable(const scrmgr::Canvas& canvas, const std::string& after) {
    for (int row = 1; row <= scrmgr::screen_rows; ++row) {
        const scrmgr::Cell* cells = &canvas.at(row, 1);
        for (int col = 1; col <= scrmgr::screen_cols; ++col)
            // Most cells hold printable ASCII, which needs no conversion.
            if (const scrmgr::Glyph& g = cells[col - 1].glyph;
                !(g.size() == 1 && g[0] >= 0x20 && g[0] < 0x7f) && !printable_beyond_ascii(g)) {
                std::fprintf(stderr, "fuzz: row %d column %d shows a character that is not printable after %.60s\n",
                             row, col, after.c_str());
                std::abort();
            }
    }
}

bool replaces_the_screen(std::string_view command) {
    const std::string_view word = command.substr(0, command.find(','));
    for (std::string_view w : {"USE", "OPEN", "CLOSE", "RESTORE", "CLEAR", "MERGE", "LIBRARY"})
        if (word == w) return true;
    return false;
}

}  // namespace

void require_printable_screens(const std::vector<std::string>& commands) {
    static const bool locale_set = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    (void)locale_set;
    // No screens folder: the library already holds every screen file the
    // programs name, so their LIBRARY commands need not parse it again.
    scrmgr::Manager manager(real_screens());
    EscapeKeys keys;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        keys.next_command();
        try {
            (void)manager.execute(commands[i], keys);
        } catch (const WaitedTooLong&) {
        }
        // A cell keeps what was drawn into it until a screen or window goes;
        // looking just before that (and at the end) sees every text shown,
        // at a fraction of the cost of looking after every command.
        if (i + 1 == commands.size() || replaces_the_screen(commands[i + 1]))
            require_printable(manager.render(), commands[i]);
    }
}

void require_print_width(const std::string& printout) {
    constexpr std::size_t printer_codes = 16, carriage_control = 1, positions = 132;
    std::size_t start = 0;
    while (start < printout.size()) {
        std::size_t end = printout.find('\n', start);
        if (end == std::string::npos) end = printout.size();
        std::size_t width = end - start;
        if (width > 0 && printout[end - 1] == '\r') --width;
        if (width > printer_codes + carriage_control + positions) {
            std::fprintf(stderr, "fuzz: a printed line is %zu characters wide\n", width);
            std::abort();
        }
        start = end + 1;
    }
}

}  // namespace fuzz_support
