// The planner's screens against the real cashplan: scripted runs on the
// sample company are replayed command by command over the screens the
// screen manager would show (the planner's library first, then a screen
// file of its own), and every screen named, every field addressed and every
// value shown must be there, with enough instances and room for the value;
// the edit box of a list value must open on that value.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "channel/channel.hpp"
#include "planner/data/other_forms_catalogue.hpp"
#include "scrmgr/screen_library.hpp"
#include "test_support/company.hpp"
#include "test_support/temp_folder.hpp"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---------------------------------------------------------------- screens

// What the screen manager finds under a name: the planner's library first,
// then the screen files beside it.
class PlannerScreens {
public:
    PlannerScreens() {
        library_.add_file((fs::path(SCREENS_DIR) / "TRAVONAK.LBR").string());
        for (const auto& entry : fs::directory_iterator(SCREENS_DIR))
            if (scrmgr::dos_name(entry.path().extension().string()) == ".AID") files_.add_file(entry.path().string());
    }
    const scrmgr::ScreenDef* find(const std::string& name) const {
        if (const scrmgr::ScreenDef* s = library_.screen(name)) return s;
        return files_.screen(name);
    }
    // Where the screen the manager shows under `name` comes from.
    std::string source(const std::string& name) const {
        return name + (library_.screen(name) ? " of TRAVONAK.LBR" : " of its own file");
    }
    bool in_library(const std::string& name) const { return library_.screen(name) != nullptr; }

private:
    scrmgr::ScreenLibrary library_, files_;
};

const PlannerScreens& screens() {
    static const PlannerScreens s;
    return s;
}

// ---------------------------------------------------------------- runs

struct PlannerRun {
    int status = -1;
    std::vector<std::string> commands;
};

std::string without_comments(const std::string& text) {
    std::istringstream in(text);
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (line.empty() || line[0] != '#') kept += line + "\n";
    return kept;
}

class RunFolder {
public:
    RunFolder() { fs::create_directories(root_ / "data"); }
    fs::path data() const { return root_ / "data"; }
    fs::path root() const { return root_; }

    void copy_sample() {
        for (const auto& entry : fs::directory_iterator(test_support::sample_folder()))
            fs::copy_file(entry.path(), data() / entry.path().filename(), fs::copy_options::overwrite_existing);
    }

    // cashplan in the data folder, its replies on standard input.
    PlannerRun run(const std::string& replies_file) const {
        const fs::path in = root_ / "replies.txt", out = root_ / "out.bin", printer = root_ / "PRN.TXT";
        std::ofstream(in, std::ios::binary) << without_comments(read_file(fs::path(REPLIES_DIR) / replies_file));
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int fd0 = ::open(in.c_str(), O_RDONLY);
            const int fd1 = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int fd2 = ::open("/dev/null", O_WRONLY);
            if (fd0 < 0 || fd1 < 0 || fd2 < 0 || ::chdir(data().c_str()) != 0) ::_exit(127);
            ::dup2(fd0, 0), ::dup2(fd1, 1), ::dup2(fd2, 2);
            ::setenv("SUITE_PRINTER", printer.c_str(), 1);
            ::unsetenv("SUITE_SCREEN");
            ::alarm(30);
            ::execl(CASHPLAN, "cashplan", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int wstatus = 0;
        ::waitpid(pid, &wstatus, 0);
        PlannerRun r;
        r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        r.commands = channel::decode_frames(read_file(out));
        return r;
    }

private:
    test_support::TempFolder folder_{test_support::TempFolder::Enter::no};
    const fs::path& root_ = folder_.path();
};

// ---------------------------------------------------------------- replay

// The comma-separated items of a command; item 0 is the command word.
std::vector<std::string> items_of(std::string_view text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = text.find(',', start);
        items.emplace_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return items;
        start = comma + 1;
    }
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s;
}

// The index in an item ("         3", "3" or empty for 1); 0 when unreadable.
int index_in(const std::vector<std::string>& items, std::size_t at) {
    if (at >= items.size() || trimmed(items[at]).empty()) return 1;
    return channel::parse_int(items[at]).value_or(0);
}

// A list line: a caption of 50, a blank, the bar, then the value in 14.
constexpr int list_value_offset = 52;
constexpr int list_value_width = 14;

// The widths of the names of the name table, by the fields that show them:
// area and product names have up to 16 characters, currency names 12.
const std::map<std::string, int> name_widths = {{"AREA", 16}, {"LISAREA", 16}, {"LISPROD", 16}, {"CUR", 12},
                                                {"CCC", 12},  {"LISCUR", 12},  {"NAMCURH", 12}, {"NAMCURV", 12}};

// Follows the screens shown as the screen manager stacks them (USE replaces,
// OPEN and a pop-up USE stack a window, MERGE adds to the top one, CLOSE
// drops it, SAVE keeps the stack and every RESTORE brings back the latest
// one kept) and notes every command that addresses something no shown
// screen has.
class Replay {
public:
    explicit Replay(std::string run) : run_(std::move(run)) {}

    void command(const std::string& cmd) {
        ++number_;
        const std::vector<std::string> items = items_of(cmd);
        const std::string& word = items[0];
        if (word == "USE" || word == "OPEN" || word == "MERGE") show(word, items);
        else if (word == "CLOSE") { if (layers_.size() > 1) layers_.pop_back(); }
        else if (word == "SAVE") saved_.push_back(layers_);
        else if (word == "RESTORE") { if (!saved_.empty()) layers_ = saved_.back(); }
        else if (word == "DISPLAY") display(cmd);
        else if (word == "RECOVER" || word == "FIRST") field_at(cmd, items.size() > 1 ? items[1] : "", index_in(items, 2));
        else if (word == "COORD") field_at(cmd, items.size() > 1 ? items[1] : "", index_in(items, 2));
        else if (word == "INPUT") field_at(cmd, items.size() > 1 ? items[1].substr(0, items[1].find('/')) : "", 1);
        else if (word == "SUP" || word == "SDOWN") list_field(cmd, items.size() > 1 ? items[1] : "");
        else if ((word == "SELECT" || word == "VERIFY") && items.size() > 2 && items[2] != "*") field_at(cmd, items[2], 1);
        else if (word == "MENU" || word == "ZMENU") menu(cmd, index_in(items, 1));
    }

    const std::vector<std::string>& problems() const { return problems_; }
    const std::set<std::string>& named() const { return named_; }

private:
    // A screen where the manager puts it: offsets of its row 1 and column 1.
    struct Placed {
        const scrmgr::ScreenDef* def;
        int row, col;
    };
    using Layer = std::vector<Placed>;

    void problem(const std::string& cmd, const std::string& what) {
        problems_.push_back(run_ + " command " + std::to_string(number_) + " \"" + cmd.substr(0, 60) + "\" on " +
                            stack_text() + ": " + what);
    }

    std::string stack_text() const {
        std::string s;
        for (const Layer& layer : layers_) {
            s += s.empty() ? "[" : " | [";
            for (std::size_t i = 0; i < layer.size(); ++i) s += (i ? " + " : "") + screens().source(layer[i].def->name);
            s += "]";
        }
        return s.empty() ? "no screen" : s;
    }

    void show(const std::string& word, const std::vector<std::string>& items) {
        const std::string name = scrmgr::dos_name(items.size() > 1 ? items[1] : "");
        named_.insert(name);
        const scrmgr::ScreenDef* def = screens().find(name);
        if (def == nullptr) {
            problems_.push_back(run_ + ": screen " + name + " is neither in the library nor a file of its own");
            return;
        }
        const std::optional<int> row = items.size() > 3 ? channel::parse_int(items[2]) : std::nullopt;
        const std::optional<int> col = items.size() > 3 ? channel::parse_int(items[3]) : std::nullopt;
        Placed p{def, 0, 0};
        if (row && col) {
            p.row = std::clamp(*row - 1, 0, scrmgr::screen_rows - def->rows);
            p.col = std::clamp(*col - 1, 0, scrmgr::screen_cols - def->cols);
        } else if (word == "MERGE" && !layers_.empty() && !layers_.back().empty()) {
            p.row = layers_.back().front().row;
            p.col = layers_.back().front().col;
        } else if (def->is_window()) {
            p.row = (scrmgr::screen_rows - def->rows) / 2;
            p.col = (scrmgr::screen_cols - def->cols) / 2;
        }
        if (name == "CFMODI.AID") edit_box_over_list_value(p);
        if (word == "MERGE" && !layers_.empty()) layers_.back().push_back(p);
        else if (word == "OPEN" || (row && col && def->is_window())) layers_.push_back({p});
        else layers_.assign(1, {p});
    }

    // The edit box of a list value must lie on the value part of the list
    // row it edits (row r of LISTA is opened at screen row r + 5), and show
    // the whole value column.
    void edit_box_over_list_value(const Placed& box) {
        const std::string cmd = "OPEN,CFMODI.AID";
        const int list_row = box.row + 1 - 5;
        for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer)
            for (const Placed& p : *layer)
                if (const scrmgr::FieldDef* lista = p.def->field("LISTA")) {
                    const scrmgr::FieldDef* field = box.def->field("CFMODI");
                    if (field == nullptr) return problem(cmd, "no field CFMODI");
                    if (list_row < 1 || list_row > lista->count) return problem(cmd, "the box is on no list row");
                    const int value_col = p.col + lista->col_of(list_row) + list_value_offset;
                    if (p.row + lista->row_of(list_row) != box.row + field->row_of(1) ||
                        value_col != box.col + field->col_of(1) || field->width < list_value_width)
                        problem(cmd, "the box at row " + std::to_string(box.row + field->row_of(1)) + ", column " +
                                         std::to_string(box.col + field->col_of(1)) + " is not over the value of list row " +
                                         std::to_string(list_row) + " (row " + std::to_string(p.row + lista->row_of(list_row)) +
                                         ", columns " + std::to_string(value_col) + " to " +
                                         std::to_string(value_col + list_value_width - 1) + ")");
                    return;
                }
        problem(cmd, "an edit box over no list");
    }

    const scrmgr::FieldDef* find(const std::string& name) const {
        for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer)
            for (auto s = layer->rbegin(); s != layer->rend(); ++s)
                if (const scrmgr::FieldDef* f = s->def->field(name)) return f;
        return nullptr;
    }

    const scrmgr::FieldDef* field_at(const std::string& cmd, const std::string& name, int index) {
        const scrmgr::FieldDef* f = find(scrmgr::dos_name(name));
        if (f == nullptr) problem(cmd, "no field " + name);
        else if (index < 1 || index > f->count)
            problem(cmd, "field " + name + " has " + std::to_string(f->count) + " instances, not " + std::to_string(index));
        return f;
    }

    void list_field(const std::string& cmd, const std::string& name) {
        const scrmgr::FieldDef* f = field_at(cmd, name, 1);
        if (f != nullptr && !f->list) problem(cmd, "field " + name + " scrolls but is no list");
    }

    // "DISPLAY,<field>,[<i>,]=<value>" or "DISPLAY,<field>,<i>=<value>".
    void display(const std::string& cmd) {
        const std::size_t eq = cmd.find('=');
        if (eq == std::string::npos) return problem(cmd, "no value");
        const std::vector<std::string> head = items_of(std::string_view(cmd).substr(0, eq));
        const std::string name = head.size() > 1 ? head[1] : "";
        const scrmgr::FieldDef* f = field_at(cmd, name, index_in(head, 2));
        if (f == nullptr) return;
        const std::string value = cmd.substr(eq + 1);
        // A number sent to a field of the same name (W2's plant AREA) is no name.
        const auto name_width = name_widths.find(f->name);
        if (name_width != name_widths.end() && !channel::parse_real(value) && f->width < name_width->second)
            problem(cmd, "field " + name + " cannot hold a name of " + std::to_string(name_width->second));
        const std::string shown = shown_text(*f, value);
        if (static_cast<int>(shown.size()) > f->width)
            problem(cmd, "field " + name + " is " + std::to_string(f->width) + " wide, \"" + shown + "\" needs " +
                             std::to_string(shown.size()));
    }

    // What must fit: a number field shows the number rounded; any other
    // field shows the text from its first character on (a right-aligned
    // number with its leading blanks too).
    static std::string shown_text(const scrmgr::FieldDef& f, const std::string& value) {
        if (f.decimals >= 0) {
            if (std::optional<double> x = channel::parse_real(value)) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "%.*f", f.decimals, *x);
                return buf;
            }
        }
        std::string s = value;
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }

    void menu(const std::string& cmd, int highlighted) {
        if (layers_.empty()) return problem(cmd, "a menu on no screen");
        // The manager takes the items of the top window's last screen that has any.
        for (auto s = layers_.back().rbegin(); s != layers_.back().rend(); ++s) {
            int count = static_cast<int>(s->def->items.size());
            if (!s->def->items_field.empty())
                if (const scrmgr::FieldDef* f = s->def->field(s->def->items_field)) count += f->count;
            if (count == 0) continue;
            if (highlighted > count) problem(cmd, "the menu has " + std::to_string(count) + " items");
            return;
        }
        problem(cmd, "no menu items on the top window");
    }

    std::string run_;
    int number_ = 0;
    std::vector<Layer> layers_;
    std::vector<std::vector<Layer>> saved_;
    std::vector<std::string> problems_;
    std::set<std::string> named_;
};

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "\n  " + l;
    return s;
}

struct Tour {
    const char* replies;
    bool with_sample;
    const char* remove;     // a sample file the run must do without, or nullptr
    const char* bad_forms;  // the other parties' forms file the run finds, or nullptr
};

// ---------------------------------------------------------------- tests

// The manager finds a screen file by its name and then looks for that screen
// in it, and only when the planner's library lacks the screen: a file of a
// screen the library holds is never shown.
TEST(PlannerScreens, ScreenFilesHoldTheScreenOfTheirNameAndAreNotHiddenByTheLibrary) {
    for (const auto& entry : fs::directory_iterator(SCREENS_DIR)) {
        const std::string name = scrmgr::dos_name(entry.path().filename().string());
        if (scrmgr::dos_name(entry.path().extension().string()) != ".AID") continue;
        scrmgr::ScreenLibrary file;
        ASSERT_NO_THROW(file.add_file(entry.path().string())) << name;
        EXPECT_EQ(file.screen_count(), 1u) << name;
        EXPECT_NE(file.screen(name), nullptr) << name << " holds no screen " << name;
        EXPECT_FALSE(screens().in_library(name)) << name << " is hidden by the one in TRAVONAK.LBR";
    }
}

TEST(PlannerScreens, ScriptedRunsFindEveryScreenFieldAndRoomForEveryValue) {
    const Tour tours[] = {
        {"tour.replies", true, nullptr, nullptr},         // every menu, list, view, form and the print
        {"no_forms.replies", true, "DECFOR.TXT", nullptr},  // the notices of the calculation
        {"no_company.replies", false, nullptr, nullptr},    // the drive question
        {"bad_forms.replies", true, nullptr, "garbage\r\n"},  // the notices of a broken forms file
    };
    std::vector<std::string> problems;
    std::set<std::string> named;
    for (const Tour& t : tours) {
        RunFolder folder;
        if (t.with_sample) folder.copy_sample();
        if (t.remove) fs::remove(folder.data() / t.remove);
        if (t.bad_forms) std::ofstream(folder.data() / "DECFOR.OTH", std::ios::binary) << t.bad_forms;
        const PlannerRun run = folder.run(t.replies);
        EXPECT_EQ(run.status, 0) << t.replies << ": the run did not end as scripted";
        Replay replay(t.replies);
        for (const std::string& c : run.commands) replay.command(c);
        problems.insert(problems.end(), replay.problems().begin(), replay.problems().end());
        named.insert(replay.named().begin(), replay.named().end());
    }
    EXPECT_TRUE(problems.empty()) << joined(problems);

    // The runs stay in step with the script only while they reach all of these.
    std::vector<std::string> missed;
    for (const char* s : {"CFCF.AID",  "CFDD.AID",   "CF1.AID",     "CFCHKLST.AID", "CFSUMM.AID", "CF2.AID",
                          "CFH.AID",   "CFAREA.AID", "CFCALC.AID",  "CFABORT.AID",  "CF3.AID",    "CF4.AID",
                          "CFMODI.AID", "CFRATE.AID", "CFOF00.AID", "CFOF01.AID",   "CFEDOF.AID", "CFDELCHK.AID",
                          "CFEROF.AID", "CFSNFA.AID", "CFOFH5UL.AID", "CFOFH5RL.AID", "CFL2A.AID", "CFL2C.AID",
                          "CFCCC.AID", "CFL3.AID",   "CFL1.AID",    "CFPRINT.AID"})
        if (!named.count(s)) missed.push_back(s);
    for (const planner::FormLayout& form : planner::form_catalogue())
        if (!named.count(std::string(form.screen))) missed.push_back(std::string(form.screen));
    EXPECT_TRUE(missed.empty()) << "not reached:" << joined(missed);
}

// Every field of every form, with room for what its record holds; a
// character field keeps only one character, so it takes only one.
TEST(PlannerScreens, FormScreensHoldEveryFieldOfTheirRecord) {
    std::vector<std::string> problems;
    for (const planner::FormLayout& form : planner::form_catalogue()) {
        const std::string main_screen(form.screen);
        for (const planner::FormField& field : form.fields) {
            const std::string name(field.name);
            std::string screen = main_screen;
            if (!field.on_main_screen)
                screen = name == "ROYALTY" || name == "MING" ? "CFOFH5RL.AID" : "CFOFH5UL.AID";
            const scrmgr::ScreenDef* s = screens().find(screen);
            if (s == nullptr) {
                problems.push_back(screen + " is missing");
                continue;
            }
            screen = screens().source(screen);
            const scrmgr::FieldDef* f = s->field(name);
            if (f == nullptr) {
                problems.push_back(screen + " has no field " + name);
                continue;
            }
            if (f->count < std::max(field.index, 1)) problems.push_back(screen + " " + name + " has too few instances");
            if (field.kind == planner::FieldKind::character ? f->width != 1 : f->width < field.width)
                problems.push_back(screen + " " + name + " is " + std::to_string(f->width) + " wide for a record field of " +
                                   std::to_string(field.width));
            if (field.kind != planner::FieldKind::character && f->decimals < 0)
                problems.push_back(screen + " " + name + " shows the number the planner sends as text, not as a number");
        }
    }
    // The royalty sub-screen takes its own currency field.
    if (const scrmgr::ScreenDef* s = screens().find("CFOFH5RL.AID"); s && !s->field("RLCURR"))
        problems.push_back("CFOFH5RL.AID has no field RLCURR");
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

}  // namespace
