// The chart program's screens against what the chart program really sends:
// a scripted run of TRAVONAL on the sample company goes through every screen
// it names, and each command must find its screen, its field, the field's
// instance and room for the value on the screens shown at that moment.
#include "channel/channel.hpp"
#include "channel/commands.hpp"
#include "platform/process.hpp"
#include "scrmgr/screen_library.hpp"
#include "test_support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> screen_files() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(GRAPH_SCREENS_DIR)) if (e.path().extension() != ".md") files.push_back(e.path());
    return files;
}

// Every file of the screen folder on its own: a malformed one names itself.
TEST(GraphScreens, EveryScreenFileParsesAndAScreenFileHoldsTheScreenItIsNamedFor) {
    for (const fs::path& file : screen_files()) {
        scrmgr::ScreenLibrary lib;
        ASSERT_NO_THROW(lib.add_file(file.string())) << file;
        if (scrmgr::dos_name(file.extension().string()) != ".AID") continue;
        EXPECT_EQ(lib.screen_count(), 1u) << file;
        EXPECT_NE(lib.screen(file.filename().string()), nullptr) << file;
    }
}

// The terminal manager reads the whole folder as one library: a name defined
// in two files would be drawn from whichever the folder happens to list last.
TEST(GraphScreens, TheWholeFolderLoadsAsOneLibraryWithOneDefinitionPerName) {
    scrmgr::ScreenLibrary lib;
    for (const fs::path& file : screen_files()) ASSERT_NO_THROW(lib.add_file(file.string())) << file;
    ASSERT_NE(lib.screen("CFDD.AID"), nullptr);
    EXPECT_EQ(fs::path(lib.screen("CFDD.AID")->source).filename(), "CFDD.AID");
}

#ifdef GRAPH_SCREENS_TRAVONAL

// A fresh folder for one run, the current folder while it lasts.
class RunFolder {
public:
    RunFolder() {
        fs::create_directory(root() / "run");
        fs::create_directory(root() / "disk");
        fs::current_path(root() / "run");
    }
    const fs::path& root() const { return folder_.path(); }

private:
    test_support::TempFolder folder_;  // entered first, so the end goes back to where the test began
};

struct Exchange {
    std::string command;
    std::vector<std::string> replies;
};

struct TravonalRun {
    std::vector<Exchange> exchanges;
    std::string transcript;
};

// TRAVONAL under `scrmgr --script` in an empty folder, its company on drive A.
TravonalRun run_travonal(const std::string& script) {
    RunFolder folder;
    for (const char* name : {"COMPANY.DAT", "COMPANY.DBK"})
        fs::copy_file(fs::path(GRAPH_SCREENS_SAMPLE) / name, folder.root() / "disk" / name);
    const fs::path script_file = folder.root() / "replies";
    std::ofstream(script_file, std::ios::binary) << script;

    std::optional<platform::PipedChild> child = platform::start_on_pipes(
        GRAPH_SCREENS_SCRMGR,
        {"--script", script_file.string(), "--drive", "A=" + (folder.root() / "disk").string(), GRAPH_SCREENS_TRAVONAL},
        {"SUITE_SCREEN="});
    if (!child) throw std::runtime_error("cannot start scrmgr");
    ::close(child->to_child);
    TravonalRun run;
    char buffer[4096];
    for (ssize_t n; (n = ::read(child->from_child, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        run.transcript.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(child->from_child);
    platform::wait_for_child(child->pid);

    std::istringstream lines(run.transcript);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("> ")) run.exchanges.push_back({line.substr(2), {}});
        else if (line.starts_with("< ") && !run.exchanges.empty()) run.exchanges.back().replies.push_back(line.substr(2));
    }
    return run;
}

// The screens shown, as the manager stacks them: USE starts afresh, OPEN
// opens a window above, MERGE lays a screen into the top window (once), CLOSE
// drops the top window, SAVE keeps the lot and every RESTORE brings back
// the latest one kept.
class ShownScreens {
public:
    explicit ShownScreens(const scrmgr::ScreenLibrary& lib) : lib_(lib) { layers_.emplace_back(); }

    // Carries out a screen command; false when its screen is not defined.
    bool show(std::string_view command) {
        const std::string word(channel::command_word(command));
        if (word == "CLOSE") {
            if (layers_.size() > 1) layers_.pop_back();
            return true;
        }
        if (word == "SAVE") return saved_.push_back(layers_), true;
        if (word == "RESTORE") {
            if (!saved_.empty()) layers_ = saved_.back();
            return true;
        }
        const scrmgr::ScreenDef* def = lib_.screen(std::string(channel::command_item(command, 1)));
        if (def == nullptr) return false;
        const bool placed = !channel::command_item(command, 3).empty();
        if (word == "MERGE") {
            if (std::find(layers_.back().begin(), layers_.back().end(), def) == layers_.back().end())
                layers_.back().push_back(def);
        }
        else if (word == "OPEN" || (placed && def->is_window())) layers_.push_back({def});
        else layers_ = {{def}};
        return true;
    }

    // The field as the manager finds it: the top window first.
    const scrmgr::FieldDef* field(const std::string& name) const {
        for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer)
            for (auto s = layer->rbegin(); s != layer->rend(); ++s)
                if (const scrmgr::FieldDef* f = (*s)->field(name)) return f;
        return nullptr;
    }

    bool offers_button(const std::string& code) const {
        for (const scrmgr::ScreenDef* s : layers_.back())
            for (const scrmgr::ChoiceDef& b : s->buttons)
                if (b.code == code) return true;
        return false;
    }

    bool offers_input() const {
        for (const scrmgr::ScreenDef* s : layers_.back()) {
            if (!s->buttons.empty()) return true;
            for (const scrmgr::FieldDef& f : s->fields)
                if (f.input || f.tick) return true;
        }
        return false;
    }

    std::string names() const {
        std::string r;
        for (const auto& layer : layers_)
            for (const scrmgr::ScreenDef* s : layer) r += (r.empty() ? "" : " + ") + s->name;
        return r;
    }

private:
    using Layer = std::vector<const scrmgr::ScreenDef*>;
    const scrmgr::ScreenLibrary& lib_;
    std::vector<Layer> layers_;
    std::vector<std::vector<Layer>> saved_;
};

std::string trimmed_right(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// What a field shows of a value: a number field formats numbers itself.
int shown_width(const scrmgr::FieldDef& f, const std::string& value) {
    if (f.decimals >= 0) {
        if (std::optional<double> x = channel::parse_real(value)) {
            char buf[64];
            return std::snprintf(buf, sizeof buf, "%.*f", f.decimals, *x);
        }
    }
    return static_cast<int>(trimmed_right(value).size());
}

// The widths the chart program reads back from the fields it takes input in.
const std::map<std::string, int> read_widths = {{"PAKTC", 1}, {"DRIVE", 1}, {"ICCPS", 1}, {"DESTIN", 30}};

bool is_plain_key(const std::string& key) {
    return key == "ESC" || key == "RET" || key == "XXX" || key.starts_with("FK");
}

// One command checked against the screens shown; an empty text when it fits.
std::string check(ShownScreens& shown, const Exchange& e, std::set<std::string>& screens_named) {
    const std::string& c = e.command;
    const std::string word(channel::command_word(c));
    const std::string where = " (on " + shown.names() + ")";
    if (word == "USE" || word == "OPEN" || word == "MERGE" || word == "CLOSE" || word == "SAVE" || word == "RESTORE") {
        if (word == "USE" || word == "OPEN" || word == "MERGE") screens_named.insert(scrmgr::dos_name(channel::command_item(c, 1)));
        return shown.show(c) ? "" : "no screen file defines " + std::string(channel::command_item(c, 1));
    }
    auto field_at = [&](std::string_view head, int item) -> std::pair<const scrmgr::FieldDef*, std::string> {
        std::string name(channel::command_item(head, item));
        name = name.substr(0, name.find('/'));
        const scrmgr::FieldDef* f = shown.field(name);
        if (f == nullptr) return {nullptr, "field " + name + " is on no screen shown" + where};
        std::string_view index_text = channel::command_item(head, item + 1);
        int index = index_text.empty() ? 1 : channel::parse_int(index_text).value_or(0);
        if (word != "INPUT" && (index < 1 || index > f->count))
            return {nullptr, "field " + name + " has no instance " + std::to_string(index) + where};
        return {f, ""};
    };
    if (word == "DISPLAY") {
        const std::size_t eq = c.find('=');
        if (eq == std::string::npos) return "DISPLAY without a value";
        auto [f, fault] = field_at(std::string_view(c).substr(0, eq), 1);
        if (f == nullptr) return fault;
        const std::string value = c.substr(eq + 1);
        if (shown_width(*f, value) > f->width)
            return "field " + f->name + " (" + std::to_string(f->width) + " wide) cannot show \"" + value + "\"" + where;
        return "";
    }
    if (word == "INPUT") {
        auto [f, fault] = field_at(c, 1);
        if (f == nullptr) return fault;
        auto width = read_widths.find(f->name);
        if (width == read_widths.end()) return "the test does not know the width TRAVONAL reads from " + f->name;
        if (f->width != width->second)
            return "field " + f->name + " is " + std::to_string(f->width) + " wide, TRAVONAL reads " +
                   std::to_string(width->second);
        return "";
    }
    if (word == "SCREEN" && channel::command_item(c, 1) == "RECOVER") {
        auto [f, fault] = field_at(c, 2);
        if (f == nullptr) return fault;
        return f->tick ? "" : "field " + f->name + " is read as a tick but is no tick box" + where;
    }
    if (word == "SCREEN") {
        if (!shown.offers_input()) return "nothing to choose or fill in on " + shown.names();
        // The key the script gives is one a person can give on this screen.
        if (!e.replies.empty() && !is_plain_key(e.replies[0]) && !shown.offers_button(e.replies[0]))
            return "no button returns " + e.replies[0] + where;
        return "";
    }
    if (word == "FIRST" || word == "RECOVER") return field_at(c, 1).second;
    return "";
}

std::string reply_lines(std::initializer_list<const char*> lines) {
    std::string r;
    for (const char* l : lines) r += std::string(l) + "\n";
    return r;
}

std::string tick_replies(const std::set<std::string>& ticked) {
    std::string r;
    const std::pair<const char*, int> fields[] = {{"C", 19}, {"I", 19}, {"M", 4}, {"P", 2}};
    for (const auto& [field, count] : fields)
        for (int k = 1; k <= count; ++k) r += ticked.count(field + std::to_string(k)) ? "Y\n" : " \n";
    return r;
}

// Every screen of the chart program: the drive question, a time chart with
// its table and worksheet, a six-series x-y chart with its table, too many
// ratios and then a ratio chart with its table.
std::string full_tour() {
    return reply_lines({"# video mode, title screen, drive question", "3", "RET", " ", "RET", "A",
                        "# sales against marketing cost, area 1, both products", "*M*", "S1", "001", "XAY",
                        "# table, worksheet, bars, leave", "TAB", "WKS", "RET", "T.WKS", "BAR", "ESC",
                        "# cost per unit against output per plant, area 3, product Y", "*M*", "S7", "003", "YYY",
                        "TAB", "GRA", "ESC", "# ratios: seven ticked, the warning", "*M*", "M", "FK0"}) +
           tick_replies({"C1", "C2", "C3", "C4", "I1", "I2", "M1", "P1"}) + reply_lines({"RET", " ", "FK0"}) +
           tick_replies({"C1", "I19", "M4", "P1", "P2"}) +
           reply_lines({"# table, leave, back to the menu, quit", "TAB", "ESC", "ESC", "*M*", "Q"});
}

TEST(GraphScreens, EveryScreenAndFieldTravonalAddressesIsThereWithRoomForWhatItSends) {
    scrmgr::ScreenLibrary lib;
    for (const fs::path& file : screen_files()) lib.add_file(file.string());
    const TravonalRun run = run_travonal(full_tour());
    // The script and the program stayed in step to the normal end.
    ASSERT_EQ(run.transcript.find("[script ended"), std::string::npos) << run.transcript;
    ASSERT_NE(run.transcript.find("> MODE,          3\n[exit status 0]"), std::string::npos) << run.transcript;

    ShownScreens shown(lib);
    std::set<std::string> screens_named;
    std::vector<std::string> faults;
    for (const Exchange& e : run.exchanges) {
        if (e.command.starts_with("HSMENU,NAME,") && lib.menu(std::string(channel::command_item(e.command, 2))) == nullptr)
            faults.push_back("no menu file " + std::string(channel::command_item(e.command, 2)));
        if (std::string fault = check(shown, e, screens_named); !fault.empty()) faults.push_back(e.command + ": " + fault);
    }
    std::string listed;
    for (const std::string& f : faults) listed += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " commands find no room on the screens:" << listed;
    // The tour went where it meant to go.
    EXPECT_EQ(screens_named, (std::set<std::string>{"GRMAIN.AID", "CFDD.AID", "CLS.AID", "CLSSELE.AID", "SELEAREA.AID",
                                                    "SELEPRO3.AID", "SELEPRO2.AID", "CLSBORD.AID", "GRICON.AID",
                                                    "GRICONTB.AID", "TABLA.AID", "TABLADEC.AID", "RATIOS.AID",
                                                    "ASKNAME.AID", "2MNYRT.AID"}));
}

#endif

}  // namespace
