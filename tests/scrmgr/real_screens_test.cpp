// The manager driven by the programs' own command sequences on the screens
// of screens/, checked on the screen it draws.
#include "scrmgr/manager.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <stdexcept>

namespace {

using scrmgr::Key;
using Replies = std::vector<std::string>;

class ScriptedKeys : public scrmgr::KeySource {
public:
    ScriptedKeys(std::initializer_list<Key> keys) : keys_(keys) {}
    Key next_key(const scrmgr::Manager&) override {
        if (keys_.empty()) throw std::logic_error("the test ran out of keys");
        Key k = keys_.front();
        keys_.erase(keys_.begin());
        return k;
    }
    bool used_up() const { return keys_.empty(); }

private:
    std::vector<Key> keys_;
};

Key k(const char* code) { return Key::named(code); }

class RealScreens : public testing::Test {
protected:
    RealScreens() : manager(library) {
        for (const auto& e : std::filesystem::directory_iterator(SCREENS))
            if (e.path().extension() != ".md") library.add_file(e.path().string());
    }
    Replies run(const std::string& command, std::initializer_list<Key> keys = {}) {
        ScriptedKeys source(keys);
        Replies r = manager.execute(command, source);
        EXPECT_TRUE(source.used_up()) << command;
        return r;
    }
    // Commands of a fixture file; reads are answered with Esc, which the
    // stacking of screens does not depend on.
    void replay(const std::string& fixture) {
        std::ifstream in(std::string(FIXTURES) + "/" + fixture);
        ASSERT_TRUE(in) << fixture;
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line.starts_with("#")) continue;
            ScriptedKeys escape({k("ESC")});
            manager.execute(line, escape);
        }
    }
    int count_on_screen(const std::string& text) const {
        const std::string screen = manager.render().text();
        int n = 0;
        for (std::size_t at = screen.find(text); at != std::string::npos; at = screen.find(text, at + 1)) ++n;
        return n;
    }
    scrmgr::ScreenLibrary library;
    scrmgr::Manager manager;
};

// The views save the currency list once and restore it after each statement:
// every kind list opens alone over it, and a second currency's list does not
// keep the own currency's fourth entry.
TEST_F(RealScreens, ViewsKindListsOpenOverTheSavedCurrencyListEachTime) {
    replay("views_two_currencies.commands");
    EXPECT_EQ(count_on_screen("Statement"), 1) << manager.render().text();
    EXPECT_EQ(count_on_screen("FINAL RESULT"), 0) << manager.render().text();
    EXPECT_EQ(count_on_screen("4.BACK"), 1) << manager.render().text();
    EXPECT_EQ(count_on_screen("Currency"), 1) << manager.render().text();
}

// After a worksheet save the chart program restores the screen with its icon
// bar and merges the bar again: it stays one bar, so one step right from
// "Bars" is "Stacked bars" however often a worksheet was saved.
TEST_F(RealScreens, IconBarMergedAgainAfterAWorksheetSaveStaysOneBar) {
    run("USE,CLSBORD.AID");
    run("MERGE,GRICON.AID");
    Key worksheet = k("CLICK");
    worksheet.row = 23, worksheet.col = 46;
    for (int save = 1; save <= 3; ++save) {
        ASSERT_EQ(run("SCREEN,INPUT", {worksheet}), Replies{"WKS"}) << save;
        run("SAVE");
        run("OPEN,ASKNAME.AID");
        run("EXIT=RET=V,ESC=A");
        EXPECT_EQ(run("INPUT,DESTIN/RC", {k("ESC")}), Replies{"ESC"});
        run("CLOSE");
        run("RESTORE");
        run("MERGE,GRICON.AID");
    }
    EXPECT_EQ(run("SCREEN,INPUT", {k("RIA"), k("RET")}), Replies{"SBR"});
    EXPECT_EQ(count_on_screen("[Bars]"), 1);
}

// Twelve-character legends and the widest values of six series stay apart,
// and the sixth series still ends within the 80 columns.
TEST_F(RealScreens, ValueTablesKeepSixFullLegendsAndValuesApart) {
    struct Case {
        const char* screen;
        const char* value;  // as the chart program sends it
        const char* shown;
    };
    const Case cases[] = {{"TABLA.AID", "-12345678.9", "-12345678.90"}, {"TABLADEC.AID", "-123456.789", "-123456.7890"}};
    const std::string legends[] = {"COST/UNIT P1", "PRODUCT. P1 ", "COST/UNIT P2", "PRODUCT. P2 ", "COST/UNIT P3", "PRODUCT. P3 "};
    for (const Case& t : cases) {
        run(std::string("USE,") + t.screen);
        std::string legend_row = " Q ", value_row = " 1 ";
        for (int i = 1; i <= 6; ++i) {
            run("DISPLAY,YNAME,          " + std::to_string(i) + "=" + legends[i - 1]);
            run("DISPLAY,Y,          " + std::to_string(i) + "=" + t.value);
            legend_row += legends[i - 1] + (i < 6 ? " " : "");
            value_row += std::string(t.shown) + (i < 6 ? " " : "");
        }
        run("DISPLAY,Q,          1=          1");
        const scrmgr::Canvas screen = manager.render();
        EXPECT_EQ(screen.line(3), legend_row.substr(0, legend_row.find_last_not_of(' ') + 1)) << t.screen;
        EXPECT_EQ(screen.line(5), value_row) << t.screen;
        EXPECT_EQ(value_row.size(), 80u);
    }
}

// The ratio screen is filled in down its columns (company ratios, then
// industry, markets, products) while the vertical option is on; both forms of
// the option switch it, and "NO" goes back to the rows.
TEST_F(RealScreens, VerticalOptionChoosesColumnsOrRowsOnTheRatioScreen) {
    struct Case {
        const char* option;
        Replies second;              // CURRENT after one step from the first field
        Replies after_first_column;  // and after one step from the last company ratio
    };
    const Replies c2{"C         ", "2"}, i1{"I         ", "1"}, i19{"I         ", "19"};
    const Case cases[] = {
        {"OPTION,VERTICAL,YES", c2, i1},
        {"OPTION,VERTICAL,NO", i1, i19},
        {"VERTICAL,YES", c2, i1},
        {"VERTICAL,NO", i1, i19},
    };
    for (const Case& t : cases) {
        run(t.option);
        run("USE,RATIOS.AID");
        run("EXIT,RET=N,FK0=V,ESC=A,LEA=P,RIA=N,UPA=U,DNA=D,TAB=N,BAT=P");
        EXPECT_EQ(run("SCREEN,INPUT/RC", {k("RET"), k("FK0")}), Replies{"FK0"}) << t.option;
        EXPECT_EQ(run("CURRENT"), t.second) << t.option;
        run("FIRST,C,         19");
        EXPECT_EQ(run("SCREEN,INPUT/RC", {k("TAB"), k("FK0")}), Replies{"FK0"}) << t.option;
        EXPECT_EQ(run("CURRENT"), t.after_first_column) << t.option;
        // The arrows go to the tick beside, whichever way next goes.
        run("FIRST,C,          5");
        EXPECT_EQ(run("SCREEN,INPUT/RC", {k("RIA"), k("FK0")}), Replies{"FK0"}) << t.option;
        EXPECT_EQ(run("CURRENT"), (Replies{"I         ", "5"})) << t.option;
        EXPECT_EQ(run("SCREEN,INPUT/RC", {k("LEA"), k("FK0")}), Replies{"FK0"}) << t.option;
        EXPECT_EQ(run("CURRENT"), (Replies{"C         ", "5"})) << t.option;
    }
}

// A help line's "[Key][Key] verb" pairs, with the keys as the manager names them.
std::vector<std::pair<std::string, std::string>> help_actions(const std::string& line) {
    static const std::map<std::string, std::string> codes = {
        {"Tab", "TAB"}, {"Enter", "RET"}, {"Esc", "ESC"}, {"F10", "FK0"}, {"↑", "UPA"}, {"↓", "DNA"}};
    std::vector<std::pair<std::string, std::string>> actions;
    static const std::regex group(R"(((?:\[[^\]]+\])+) (\w+))");
    for (auto m = std::sregex_iterator(line.begin(), line.end(), group); m != std::sregex_iterator(); ++m) {
        const std::string keys = (*m)[1], verb = (*m)[2];
        for (std::size_t at = 0; at < keys.size();) {
            const std::size_t close = keys.find(']', at);
            const std::string name = keys.substr(at + 1, close - at - 1);
            actions.emplace_back(codes.count(name) ? codes.at(name) : name, verb);
            at = close + 1;
        }
    }
    return actions;
}

// Every key a form's help line names does what it says under the key map the
// form editor sends: "next" and "move" keep the input going at another field,
// "store" and "accept" end it with the key, "back" and "leave" with Esc.
TEST_F(RealScreens, FormHelpLinesSayWhatTheKeysDoUnderTheEditorsKeyMap) {
    const char* const editor_keys = "EXIT,ESC=A,UPA=U,DNA=D,LEA=P,FK0=V,RIA=N,RET=N,TAB=N,BAT=P";
    struct Case {
        const char* screen;
        const char* window;  // opened over the form, or null
    };
    const Case cases[] = {{"CFOFH3.AID", nullptr}, {"CFOFH4.AID", nullptr},         {"CFOFH5.AID", nullptr},
                          {"CFOFH6.AID", nullptr}, {"CFOFH7.AID", nullptr},         {"CFOFW1.AID", nullptr},
                          {"CFOFW2.AID", nullptr}, {"CFOFL1.AID", nullptr},         {"CFOFL2.AID", nullptr},
                          {"CFOFH5.AID", "CFOFH5UL.AID"}, {"CFOFH5.AID", "CFOFH5RL.AID"}};
    for (const Case& t : cases) {
        const std::string name = t.window ? t.window : t.screen;
        auto open = [&] {
            run(std::string("USE,") + t.screen);
            run("SELECT,+,*");
            run("VERTICAL,NO");
            run(editor_keys);
            if (t.window) run(std::string("OPEN,") + t.window);
        };
        std::string help;
        for (const std::string& line : library.screen(name)->lines)
            if (line.find("[Esc]") != std::string::npos) help = line;
        const auto actions = help_actions(help);
        ASSERT_FALSE(actions.empty()) << name << " has no help line";
        for (const auto& [key, verb] : actions) {
            open();
            const Replies first = (run("SCREEN,RC", {k("ESC")}), run("CURRENT"));
            open();
            const bool goes_on = verb == "next" || verb == "move";
            const Replies reply =
                goes_on ? run("SCREEN,RC", {k(key.c_str()), k("ESC")}) : run("SCREEN,RC", {k(key.c_str())});
            if (goes_on) {
                EXPECT_EQ(reply, Replies{"ESC"}) << name << ": [" << key << "] " << verb << " ended the input";
                EXPECT_NE(run("CURRENT"), first) << name << ": [" << key << "] " << verb << " stayed";
            } else if (verb == "store" || verb == "accept") {
                EXPECT_EQ(reply, Replies{key}) << name << ": [" << key << "] " << verb;
            } else if (verb == "back" || verb == "leave") {
                EXPECT_EQ(reply, Replies{"ESC"}) << name << ": [" << key << "] " << verb;
            } else {
                ADD_FAILURE() << name << ": no check for \"" << verb << "\" in " << help;
            }
        }
    }
}

// The exchange-rate screen redraws its table each time a value is left, so
// the manager reports leaving any field of "SCREEN,VERIFY,RC"; Esc ends it.
TEST_F(RealScreens, RateScreenReportsEveryFieldLeftAndEscEndsIt) {
    run("EXIT,ESC=A");
    run("OPEN,CFRATE.AID");
    run("DISPLAY,GR,          2=1.5");
    run("SELECT,+,GR");
    // An unchanged value left: CURRENT names the field reached.
    EXPECT_EQ(run("SCREEN,VERIFY,RC", {k("TAB")}), Replies{"XXX"});
    EXPECT_EQ(run("CURRENT"), (Replies{"GR        ", "2"}));
    // A changed one: CURRENT still names the field left, the next input goes on beside it.
    EXPECT_EQ(run("SCREEN,VERIFY,RC", {Key::typed('2'), k("RET")}), Replies{"XXX"});
    EXPECT_EQ(run("CURRENT"), (Replies{"GR        ", "2"}));
    EXPECT_EQ(run("RECOVER,GR,          2"), Replies{"2"});
    EXPECT_EQ(run("SCREEN,VERIFY,RC", {k("ESC")}), Replies{"ESC"});
    EXPECT_EQ(run("CURRENT"), (Replies{"GR        ", "3"}));
    // Only the fields VERIFY names are reported under "SCREEN,VERIFY,+".
    EXPECT_EQ(run("SCREEN,VERIFY,+", {k("TAB"), k("ESC")}), Replies{"ESC"});
}

}  // namespace
