/*
 * Puts the Canvas on a real terminal through ncurses and turns curses input back into Key values.
 * The constructor saves the terminal's modes before curses changes them, then draw and read_key
 * work in turn: draw computes the offsets that centre the screen, and read_key uses them to
 * translate mouse positions. Control of the terminal may be given up with release, and the next
 * draw takes it back, applying a resize that arrived in between. File-level copies of the modes
 * and of a reset string let a signal handler undo it all without touching curses.
 */
#include "scrmgr/terminal.hpp"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <ncursesw/curses.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace scrmgr {

namespace {

// What a fatal signal handler needs, prepared beforehand.
struct termios saved_modes;
bool saved_modes_valid = false;
char reset_sequence[256];
std::size_t reset_length = 0;

// Needs initscr() first, since tigetstr() reads the terminal description loaded there. Copies the
// strings that end attributes, show the cursor and leave the alternate screen, so that the handler
// only has to write out bytes.
void prepare_signal_restore() {
    saved_modes_valid = ::tcgetattr(0, &saved_modes) == 0;
    reset_length = 0;
    for (const char* cap : {"sgr0", "cnorm", "rmcup"}) {
        char* s = tigetstr(const_cast<char*>(cap));
        // A null pointer means the terminal lacks the capability, and -1 that the name is no
        // string capability; neither may reach strlen().
        if (s == nullptr || s == reinterpret_cast<char*>(-1)) continue;
        std::size_t n = std::strlen(s);
        // The 2 keeps room for the closing carriage return and line feed. With an empty buffer of
        // 256 bytes, the longest string taken has 253, as 253 + 2 is still below 256.
        if (reset_length + n + 2 >= sizeof reset_sequence) break;
        std::memcpy(reset_sequence + reset_length, s, n);
        reset_length += n;
    }
    reset_sequence[reset_length++] = '\r';
    reset_sequence[reset_length++] = '\n';
}

// Numbering starts at 1 because curses keeps pair 0 for the terminal's default colours.
enum Pair : short { pair_normal = 1, pair_field, pair_input, pair_highlight, pair_message, pair_error };

// Without colour the fields are told apart by bold, underline and reverse video, so a monochrome
// terminal still shows where input goes.
int attribute(Attr a, bool colour) {
    switch (a) {
    case Attr::normal: return colour ? COLOR_PAIR(pair_normal) : A_NORMAL;
    case Attr::field: return colour ? COLOR_PAIR(pair_field) | A_BOLD : A_BOLD;
    case Attr::input: return colour ? COLOR_PAIR(pair_input) : A_UNDERLINE;
    case Attr::highlight: return colour ? COLOR_PAIR(pair_highlight) : A_REVERSE;
    case Attr::message: return colour ? COLOR_PAIR(pair_message) : A_REVERSE;
    case Attr::error: return colour ? COLOR_PAIR(pair_error) | A_BOLD : A_REVERSE | A_BOLD;
    }
    return A_NORMAL;
}

// The flag is needed because get_wch() returns key codes and characters in the same variable, and
// their numbers can coincide. Anything not listed gives a default Key.
Key key_of(wint_t ch, bool function_key, int top, int left) {
    if (function_key) {
        switch (ch) {
        case KEY_UP: return Key::named(channel::Key::up);
        case KEY_DOWN: return Key::named(channel::Key::down);
        case KEY_LEFT: return Key::named(channel::Key::left);
        case KEY_RIGHT: return Key::named(channel::Key::right);
        case KEY_PPAGE: return Key::named(channel::Key::page_up);
        case KEY_NPAGE: return Key::named(channel::Key::page_down);
        case KEY_HOME: return Key::named(channel::Key::home);
        case KEY_END: return Key::named(channel::Key::end);
        case KEY_BTAB: return Key::named(channel::Key::back_tab);
        case KEY_ENTER: return Key::named(channel::Key::enter);
        case KEY_BACKSPACE: return Key::of(Key::Kind::backspace);
        case KEY_DC: return Key::of(Key::Kind::erase);
        case KEY_MOUSE: {
            MEVENT e;
            if (getmouse(&e) != OK) return Key{};
            // Button 3 decides the kind first; the next test then drops events such as releases
            // that are no press or click of button 1 or 3.
            Key k = Key::of((e.bstate & (BUTTON3_CLICKED | BUTTON3_PRESSED)) ? Key::Kind::right_click : Key::Kind::click);
            if (!(e.bstate & (BUTTON1_CLICKED | BUTTON1_PRESSED | BUTTON3_CLICKED | BUTTON3_PRESSED)))
                return Key{};
            // Curses counts from 0 and the canvas from 1. On a terminal of 100 x 30 the offsets
            // are top 2 and left 10, so a click at y 2, x 10 becomes row 1, column 1.
            k.row = e.y - top + 1;
            k.col = e.x - left + 1;
            return k;
        }
        default:
            for (int n = 1; n <= 10; ++n)
                if (ch == static_cast<wint_t>(KEY_F(n))) return Key::named(channel::function_key(n));
            return Key{};
        }
    }
    switch (ch) {
    case 27: return Key::named(channel::Key::escape);
    case '\r':
    case '\n': return Key::named(channel::Key::enter);
    case '\t': return Key::named(channel::Key::tab);
    // Terminals differ in whether the backspace key sends 127 or 8, so both count, besides
    // KEY_BACKSPACE above.
    case 127:
    case 8: return Key::of(Key::Kind::backspace);
    case 3: return Key::of(Key::Kind::interrupt);  // Ctrl-C in raw mode
    default:
        if (ch >= 0x20 && ch < 0x7f) return Key::typed(static_cast<char>(ch));
        return Key{};
    }
}

}  // namespace

void restore_terminal_in_signal_handler() {
    // Modes go first, then the reset string; TCSAFLUSH also discards typed input not yet read, so
    // it does not land in the shell.
    if (saved_modes_valid) ::tcsetattr(0, TCSAFLUSH, &saved_modes);
    if (reset_length > 0) {
        ssize_t ignored = ::write(1, reset_sequence, reset_length);
        (void)ignored;
    }
}

Terminal::Terminal() {
    // Must come before initscr(), because ncursesw picks the encoding of its output from the
    // locale.
    std::setlocale(LC_ALL, "");
    struct termios before;
    saved_modes_valid = ::tcgetattr(0, &before) == 0;
    saved_modes = before;
    // Curses waits this many milliseconds after an Esc byte to see whether a key sequence follows;
    // a short wait makes the Esc key itself respond quickly.
    set_escdelay(25);
    if (initscr() == nullptr) throw std::runtime_error("cannot use this terminal");
    active_ = true;
    held_ = true;
    prepare_signal_restore();
    // prepare_signal_restore() has just stored the modes as they are after initscr(). Writing the
    // earlier copy back makes the handler return to what the shell had.
    saved_modes = before;

    // Raw mode delivers Ctrl-C as character 3 instead of a signal, which key_of() reports as an
    // interrupt.
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    // Makes get_wch() return ERR at once when no key waits, which read_key() relies on to return
    // nullopt.
    nodelay(stdscr, TRUE);
    if (has_colors()) {
        start_color();
        init_pair(pair_normal, COLOR_WHITE, COLOR_BLUE);
        init_pair(pair_field, COLOR_YELLOW, COLOR_BLUE);
        init_pair(pair_input, COLOR_BLACK, COLOR_WHITE);
        init_pair(pair_highlight, COLOR_BLACK, COLOR_CYAN);
        init_pair(pair_message, COLOR_BLACK, COLOR_WHITE);
        init_pair(pair_error, COLOR_WHITE, COLOR_RED);
    }
}

Terminal::~Terminal() { restore(); }

void Terminal::restore() {
    if (!active_) return;
    active_ = false;
    // After release() the shell's modes are in force, so the curses modes come back first and
    // endwin() starts from the state it expects.
    if (!held_) reset_prog_mode();
    held_ = false;
    endwin();
}

void Terminal::release() {
    if (!active_ || !held_) return;
    // Only the terminal modes go back to normal: endwin() would also leave
    // the alternate screen, and a chart drawn meanwhile would vanish.
    def_prog_mode();
    // The curses modes were saved just before, and reset_prog_mode() in draw() or restore() brings
    // those back.
    reset_shell_mode();
    held_ = false;
}

void Terminal::resized() {
    resize_pending_ = true;
    // While the program has the terminal, the new size is taken at the next draw.
    if (held_) apply_resize();
}

void Terminal::apply_resize() {
    if (!active_) return;
    resize_pending_ = false;
    struct winsize ws {};
    // The size is asked of the terminal itself; a failed call or a zero dimension leaves the old
    // size in place.
    if (::ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) resizeterm(ws.ws_row, ws.ws_col);
    clearok(curscr, TRUE);
}

void Terminal::draw(const Canvas& canvas, std::optional<std::pair<int, int>> caret, bool mouse) {
    if (!active_) return;
    if (!held_) {
        reset_prog_mode();
        // Another program may have written on the screen, so curses' picture of it is no longer
        // true and the next refresh must repaint everything.
        clearok(curscr, TRUE);
        held_ = true;
    }
    // Comes after the terminal is taken back and before LINES and COLS are read, so that the
    // centring below uses the new size.
    if (resize_pending_) apply_resize();
    mousemask(mouse ? (BUTTON1_CLICKED | BUTTON1_PRESSED | BUTTON3_CLICKED | BUTTON3_PRESSED) : 0, nullptr);
    bool colour = has_colors();
    int term_rows = LINES, term_cols = COLS;
    too_small_ = term_rows < screen_rows || term_cols < screen_cols;
    erase();
    if (too_small_) {
        curs_set(0);
        mvaddstr(0, 0, "The screen manager needs a terminal of at least 80 x 25 characters.");
        mvaddstr(1, 0, ("This one has " + std::to_string(term_cols) + " x " + std::to_string(term_rows) + ": please enlarge it.").c_str());
        refresh();
        return;
    }
    // Spare rows and columns are halved, rounding down: 30 rows leave 5 spare, so 2 go above and 3
    // below.
    top_ = (term_rows - screen_rows) / 2;
    left_ = (term_cols - screen_cols) / 2;
    if (colour) bkgd(COLOR_PAIR(pair_normal));
    for (int r = 1; r <= screen_rows; ++r) {
        // The cursor is placed once per row and then moves on with each glyph, so a cell's glyph
        // has to fill exactly one column to keep the row aligned.
        move(top_ + r - 1, left_);
        for (int c = 1; c <= screen_cols; ++c) {
            const Cell& cell = canvas.at(r, c);
            attrset(attribute(cell.attr, colour));
            addstr(cell.glyph.c_str());
        }
    }
    attrset(A_NORMAL);
    if (caret) {
        curs_set(1);
        move(top_ + caret->first - 1, left_ + caret->second - 1);
    } else {
        curs_set(0);
        // With no caret the hidden cursor is parked on the last cell of the screen.
        move(top_ + screen_rows - 1, left_ + screen_cols - 1);
    }
    refresh();
}

std::optional<Key> Terminal::read_key() {
    wint_t ch = 0;
    int rc = get_wch(&ch);
    if (rc == ERR) return std::nullopt;
    // Tested before the too-small filter, so that the caller hears of a resize even while the
    // notice is up.
    if (rc == KEY_CODE_YES && ch == KEY_RESIZE) return Key::of(Key::Kind::resize);
    // While the screen is too small only Ctrl-C counts.
    Key k = key_of(ch, rc == KEY_CODE_YES, top_, left_);
    // A default Key, not nullopt: a key was read and swallowed, which differs from nothing
    // waiting.
    if (too_small_ && k.kind != Key::Kind::interrupt) return Key{};
    return k;
}

}  // namespace scrmgr
