/*
 * Parses the line-based text of screens and menus into definitions kept by name, and looks them up
 * again. add_text works as a small state machine: a screen, window or menu line opens a block,
 * later lines fill it through a pointer into the map, and end closes it. Each line gets its own
 * LineParser, which hands out words from left to right and reports failures with the source and
 * line number. Names pass through dos_name both when stored and in the library's lookups, so case
 * and outer blanks do not matter there.
 */
#include "scrmgr/screen_library.hpp"

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace scrmgr {

// Blanks are dropped at both ends, not only the trailing one. The cast to unsigned char is needed
// because toupper is undefined for negative values.
std::string dos_name(std::string_view name) {
    std::string r;
    for (char c : name) r += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    while (!r.empty() && r.back() == ' ') r.pop_back();
    while (!r.empty() && r.front() == ' ') r.erase(r.begin());
    return r;
}

bool ScreenDef::has_help_row() const {
    // The size test must come before the index: row 23 is lines[22], which a screen with fewer
    // layout lines does not have.
    return !is_window() && static_cast<int>(lines.size()) >= help_row && lines[help_row - 1].starts_with("─ [");
}

// Compares names exactly, without folding case, while parsed field names are stored in dos_name
// form. The pointer refers into the fields vector and ends with it.
const FieldDef* ScreenDef::field(const std::string& wanted) const {
    for (const FieldDef& f : fields)
        if (f.name == wanted) return &f;
    return nullptr;
}

namespace {

// Reads one line through a single stream, so the order of calls is the order of words on the line,
// and rest or rest_of_line must come last. It keeps a reference to the source name, which has to
// outlive it.
class LineParser {
public:
    LineParser(const std::string& source, int number, const std::string& line)
        : source_(source), number_(number), in_(line) {}

    std::string word() {
        std::string w;
        if (!(in_ >> w)) fail("a word is missing");
        return w;
    }
    int number(int low, int high) {
        std::string w = word();
        std::size_t used = 0;
        int v = 0;
        try {
            v = std::stoi(w, &used);
        } catch (const std::exception&) {
            fail("\"" + w + "\" is not a number");
        }
        // stoi stops at the first character that is no digit, so "12x" would pass as 12 without
        // the comparison of used with the word's length.
        if (used != w.size() || v < low || v > high)
            fail("\"" + w + "\" is not a number from " + std::to_string(low) + " to " + std::to_string(high));
        return v;
    }
    // Remaining "key=value" or flag words.
    std::vector<std::string> rest() {
        std::vector<std::string> r;
        std::string w;
        while (in_ >> w) r.push_back(w);
        return r;
    }
    std::string rest_of_line() {
        std::string r;
        std::getline(in_, r);
        // Blanks before the text are skipped, but those after it are kept.
        std::size_t b = r.find_first_not_of(' ');
        return b == std::string::npos ? std::string() : r.substr(b);
    }
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(source_ + " line " + std::to_string(number_) + ": " + what);
    }

private:
    const std::string& source_;
    int number_;
    std::istringstream in_;
};

// Takes the part after '=', so "count=12" yields 12, and applies the same checks as
// LineParser::number. The caller has already matched the prefix, so the '=' is there.
int option_number(LineParser& p, const std::string& option, int low, int high) {
    std::size_t eq = option.find('=');
    std::string value = option.substr(eq + 1);
    std::size_t used = 0;
    int v = 0;
    try {
        v = std::stoi(value, &used);
    } catch (const std::exception&) {
        p.fail("bad value in " + option);
    }
    if (used != value.size() || v < low || v > high) p.fail("value out of range in " + option);
    return v;
}

FieldDef parse_field(LineParser& p) {
    FieldDef f;
    f.name = dos_name(p.word());
    f.row = p.number(1, screen_rows);
    f.col = p.number(1, screen_cols);
    f.width = p.number(1, screen_cols);
    for (const std::string& o : p.rest()) {
        if (o.starts_with("count=")) f.count = option_number(p, o, 1, 99);
        else if (o.starts_with("step=")) f.step = option_number(p, o, 1, screen_cols);
        else if (o == "across") f.across = true;
        else if (o.starts_with("per_row=")) f.per_row = option_number(p, o, 1, screen_cols);
        else if (o.starts_with("col_step=")) f.col_step = option_number(p, o, 1, screen_cols);
        else if (o == "tick") f.tick = true;
        else if (o == "list") f.list = true;
        else if (o == "input") f.input = true;
        else if (o == "output") f.output = true;
        else if (o.starts_with("number=")) f.decimals = option_number(p, o, 0, 15);
        else if (o == "fill=folder" || o == "fill=drives" || o == "fill=drive_note") f.fill = o.substr(5);
        else p.fail("unknown field option " + o);
    }
    // Checked after all options are read, because they may come in any order and together decide
    // where instances land. Row 20 with count=4 and step=2 puts the last instance on row 26, past
    // row 25, and is refused. In a grid with per_row=3, instance 5 lies one step down and one
    // col_step across.
    for (int i = 1; i <= f.count; ++i)
        if (f.row_of(i) > screen_rows || f.col_of(i) + f.width - 1 > screen_cols)
            p.fail("field " + f.name + " runs off the screen");
    return f;
}

// Buttons carry a code before their position; menu items do not, and keep an empty one.
ChoiceDef parse_choice(LineParser& p, bool with_code) {
    ChoiceDef c;
    if (with_code) c.code = p.word();
    c.row = p.number(1, screen_rows);
    c.col = p.number(1, screen_cols);
    c.width = p.number(1, screen_cols);
    return c;
}

}  // namespace

void ScreenLibrary::add_text(const std::string& text, const std::string& source) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    ScreenDef* screen = nullptr;
    MenuDef* menu = nullptr;
    std::set<std::string> defined_here;
    // Which of two definitions the user saw would depend on the order files are read.
    auto claim = [&](const LineParser& p, const std::string& kind, const std::string& name, const std::string* earlier) {
        if (!defined_here.insert(kind + " " + name).second) p.fail(kind + " " + name + " is defined twice");
        // A definition from the same source passes this test, which is what lets a file be added
        // again and replace its earlier definitions. The set above catches a repeat within one
        // text, and it treats windows and screens as one kind.
        if (earlier != nullptr && *earlier != source) p.fail(kind + " " + name + " is already defined in " + *earlier);
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        LineParser p(source, number, line);
        // Layout lines are taken before blanks and comments are looked for, so a '#' after the bar
        // is part of the picture. The bar must stand in the first column and is itself dropped.
        if (screen != nullptr && line.starts_with("|")) {
            if (static_cast<int>(screen->lines.size()) >= screen->rows) p.fail("more layout lines than rows");
            screen->lines.push_back(line.substr(1));
            // drawn_lines grows together with lines, so the same index means the same row in both.
            screen->drawn_lines.push_back(drawn_line(screen->lines.back()));
            continue;
        }
        std::size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos || line[first] == '#') continue;
        std::string keyword = p.word();
        if (keyword == "end") {
            if (screen == nullptr && menu == nullptr) p.fail("end without screen or menu");
            screen = nullptr;
            menu = nullptr;
        } else if (keyword == "screen" || keyword == "window") {
            if (screen != nullptr || menu != nullptr) p.fail("missing end before " + keyword);
            ScreenDef s;
            s.name = dos_name(p.word());
            s.source = source;
            auto earlier = screens_.find(s.name);
            // The lookup has to precede the assignment below, which would overwrite the earlier
            // definition and its source.
            claim(p, "screen", s.name, earlier == screens_.end() ? nullptr : &earlier->second.source);
            if (keyword == "window") {
                s.rows = p.number(1, screen_rows);
                s.cols = p.number(1, screen_cols);
                for (const std::string& o : p.rest()) {
                    if (o == "clear_of_fields") s.clear_of_fields = true;
                    else p.fail("unknown window option " + o);
                }
            }
            // Later lines fill the definition in place. Map elements do not move when others are
            // inserted, so the pointer stays good until end. s.name is still intact as the key,
            // because the move happens only inside the assignment.
            screen = &(screens_[s.name] = std::move(s));
        } else if (keyword == "menu") {
            if (screen != nullptr || menu != nullptr) p.fail("missing end before menu");
            MenuDef m;
            m.name = dos_name(p.word());
            m.source = source;
            auto earlier = menus_.find(m.name);
            claim(p, "menu", m.name, earlier == menus_.end() ? nullptr : &earlier->second.source);
            m.title = p.rest_of_line();
            menu = &(menus_[m.name] = std::move(m));
        } else if (menu != nullptr && keyword == "entry") {
            MenuEntry e;
            e.code = p.word();
            // The size is in bytes, so a character outside ASCII uses up more than one of the
            // four.
            if (e.code.size() > 4) p.fail("a menu code has at most 4 characters");
            e.label = p.rest_of_line();
            menu->entries.push_back(std::move(e));
        } else if (screen != nullptr && keyword == "field") {
            screen->fields.push_back(parse_field(p));
        } else if (screen != nullptr && keyword == "item") {
            screen->items.push_back(parse_choice(p, false));
        } else if (screen != nullptr && keyword == "items") {
            screen->items_field = dos_name(p.word());
        } else if (screen != nullptr && keyword == "help") {
            screen->help = p.rest_of_line();
            if (screen->help.empty()) p.fail("help without its text");
        } else if (screen != nullptr && keyword == "button") {
            screen->buttons.push_back(parse_choice(p, true));
        } else {
            // Keywords of the wrong block land here too, such as a field line inside a menu.
            p.fail("unknown line \"" + keyword + "\"");
        }
    }
    if (screen != nullptr || menu != nullptr) throw std::runtime_error(source + ": missing end at the end of the file");
}

// The path serves as the source name, so adding a file again counts as the same source only under
// the same spelling. Malformed content throws rather than returning false.
bool ScreenLibrary::add_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    add_text(text.str(), path);
    return true;
}

const ScreenDef* ScreenLibrary::screen(const std::string& name) const {
    auto it = screens_.find(dos_name(name));
    return it == screens_.end() ? nullptr : &it->second;
}

const MenuDef* ScreenLibrary::menu(const std::string& name) const {
    auto it = menus_.find(dos_name(name));
    return it == menus_.end() ? nullptr : &it->second;
}

}  // namespace scrmgr
