/*
 * Runs the graph program's start-up and its menu against a scripted screen and compares the
 * commands they send. Replies are handed out in the order listed, so a script has to follow the
 * exact sequence of questions. The expected commands are put together from shared blocks for
 * preparation, title, drive question and menu. The tests work in a temporary folder, where the
 * presence of a company file decides whether the drive question appears.
 */
#include <gmock/gmock.h>

#include "graph_fixture.hpp"
#include "grapher/graph_main.hpp"
#include "platform/files.hpp"

using namespace grapher;
using graph_test::InTempFolder;
using graph_test::Screen;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> prepare = {"OPTION,INITIAL", "LIBRARY,MEMO,TRAVONAL.LBR", "MODE", "MODE,16",
                                          "OPTION,FONT,CORNER", "MOUSE,YES", "MOUSE,RIGHT,ESC"};
const std::vector<std::string> title = {"USE,GRMAIN.AID", "EXIT,RET=C", "EXIT,RET=V,ESC=A", "INPUT,PAKTC,RC"};
const std::vector<std::string> drive_question = {"OPEN,CFDD.AID", "EXIT,ESC=A", "INPUT,DRIVE,RC"};
const std::vector<std::string> menu = {"USE,CLS.AID", "HSMENU,NAME,GRMNUPRI.MNU"};

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> r;
    for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}

// The channel's own int_field formats the number, so the comparison does not depend on knowing its
// padding.
std::string mode_3_shutdown() { return "MODE," + channel::int_field(3); }

// The 56 empty lines of the shutdown sit between the last command and MODE,3.
bool screen_cleared_before_mode_3(const std::string& output) {
    std::string expected;
    for (int i = 0; i < 57; ++i) expected += "\r\n";
    // The search runs from the end, so an earlier command with the same mode cannot be taken for
    // the shutdown.
    const auto mode = output.rfind(std::string(channel::frame_prefix) + "MODE," + channel::int_field(3));
    // 57 line ends are 114 characters and one more makes 116, the stretch compared before the
    // frame. The size check has to come first: mode is unsigned, and mode - 116 would wrap round
    // on short output.
    return mode != std::string::npos && mode >= expected.size() + 2 &&
           output.substr(mode - expected.size() - 2, expected.size() + 2) == expected + "\r\n";
}

class Startup : public InTempFolder {
protected:
    GraphModel model;
};

TEST_F(Startup, CompanyFileHereGoesStraightToTheMenuAndQuits) {
    graph_test::write_company(dir());
    // RET and the blank answer INPUT,PAKTC,RC, first the key and then the field. The menu is
    // answered the same way, *M* before the chosen code.
    Screen s({"3", "RET", " ", "*M*", "Q   "});
    graph_main(s.ch, model);
    EXPECT_EQ(s.commands(), join({prepare, title,
                                  {"USE,CLS.AID", "MESSAGE,Reading data, please wait ...", "MESSAGE, "}, menu,
                                  {"HSMENU,FIRST,IA  ", "HSMENU,INPUT/RC", mode_3_shutdown()}}));
    EXPECT_TRUE(screen_cleared_before_mode_3(s.transport.output()));
    // The name fills 16 characters, 11 for COMPANY.DBK and 5 blanks.
    EXPECT_EQ(model.files.history.str(), "COMPANY.DBK     ");
    EXPECT_EQ(model.names.area(2), "SOUTHLAND");
    EXPECT_EQ(model.names.product(1), "WIDGET");
    EXPECT_EQ(model.names.currency(5), "(NOT USED)");
}

TEST_F(Startup, ReadingMessageReachesTheScreenManagerBeforeTheCompanyFileIsRead) {
    graph_test::write_company(dir());
    graph_test::FlushWatcher watcher({"3", "RET", " ", "*M*", "Q   "});
    channel::Channel ch(watcher);
    graph_main(ch, model);
    // A flush that ends with the message shows that it went out by itself and was not held back
    // until a later command.
    const auto reading = std::find_if(watcher.flushes.begin(), watcher.flushes.end(), [](const auto& f) {
        return !f.commands.empty() && f.commands.back() == "MESSAGE,Reading data, please wait ...";
    });
    EXPECT_NE(reading, watcher.flushes.end());
}

TEST_F(Startup, DriveLetterPrefixesBothFileNames) {
    fs::create_directory("drive_a");
    graph_test::write_company(dir() / "drive_a");
    const test_support::ScopedEnv drive_a("SUITE_DRIVE_A", (dir() / "drive_a").string());
    // RET with Q names a drive without a company file, so the question is closed and asked again.
    // RET with A then leads to the folder set in SUITE_DRIVE_A.
    Screen s({"3", "RET", " ", "RET", "Q", "RET", "A", "*M*", "Q   "});
    graph_main(s.ch, model);
    EXPECT_EQ(s.commands(), join({prepare, title, drive_question, {"CLOSE"}, drive_question, {"CLOSE"},
                                  {"USE,CLS.AID", "MESSAGE,Reading data, please wait ...", "MESSAGE, "}, menu,
                                  {"HSMENU,FIRST,IA  ", "HSMENU,INPUT/RC", mode_3_shutdown()}}));
    // The prefix takes the place of two padding blanks, so the length stays 13 + 3 = 16.
    EXPECT_EQ(model.files.company.str(), "A:COMPANY.DAT   ");
    EXPECT_EQ(model.files.history.str(), "A:COMPANY.DBK   ");
}

TEST_F(Startup, EscOnTitleShutsDownAndEscOnDriveQuestionEndsAtOnce) {
    Screen t({"3", "ESC"});
    graph_main(t.ch, model);
    EXPECT_EQ(t.commands(), join({prepare, title, {mode_3_shutdown()}}));
    EXPECT_TRUE(screen_cleared_before_mode_3(t.transport.output()));

    // There is no company file here, so RET on the title leads to the drive question. After ESC
    // the commands stop at CLOSE, without MODE,3.
    Screen d({"3", "RET", " ", "ESC"});
    graph_main(d.ch, model);
    EXPECT_EQ(d.commands(), join({prepare, title, drive_question, {"CLOSE"}}));
    std::string ten_empty_lines;
    for (int i = 0; i < 10; ++i) ten_empty_lines += "\r\n";
    EXPECT_EQ(d.transport.output().find(ten_empty_lines), std::string::npos);  // no screen clearing
}

TEST_F(Startup, ShortCompanyFileEndsTheProgramWithItsName) {
    // The file exists, so the drive question is skipped, but its 480 blanks are too few. The
    // temporary stream closes at the end of the statement, so the bytes are written before
    // graph_main runs.
    std::ofstream("COMPANY.DAT", std::ios::binary) << std::string(48 * 10, ' ');
    Screen s({"3", "RET", " "});
    try {
        graph_main(s.ch, model);
        FAIL() << "a short company file was accepted";
    } catch (const platform::FileError& e) {
        EXPECT_NE(std::string(e.what()).find("COMPANY.DAT"), std::string::npos);
    }
}

class GraphMenu : public InTempFolder {
protected:
    GraphModel model;
};

TEST_F(GraphMenu, OnlyAChosenEntryCountsAndTheLastCodeIsOfferedFirst) {
    model.names = graph_test::names_for_test();
    // XXX and ESC carry no code, so the menu asks three times before *M* delivers S3. The next ESC
    // leaves the area selection. S0, SX and Z send no commands of their own; they only come back
    // as the entry offered first.
    Screen s({"XXX", "ESC", "*M*", "S3  ", "ESC", "*M*", "S0  ", "*M*", "SX  ", "*M*", "Z   ", "*M*", "Q   "});
    graph_menu(s.ch, model);
    const std::vector<std::string> area = {"USE,SELEAREA.AID", "DISPLAY,AREA,1=NORTHLAND", "DISPLAY,AREA,2=SOUTHLAND",
                                           "DISPLAY,AREA,3=EASTLAND", "SCREEN,INPUT"};
    EXPECT_EQ(s.commands(),
              join({menu, {"HSMENU,FIRST,IA  ", "HSMENU,INPUT/RC", "HSMENU,INPUT/RC", "HSMENU,INPUT/RC"},  //
                    {"USE,CLSSELE.AID"}, area,                                                          //
                    menu, {"HSMENU,FIRST,S3  ", "HSMENU,INPUT/RC"},                                      //
                    menu, {"HSMENU,FIRST,S0  ", "HSMENU,INPUT/RC"},                                      //
                    menu, {"HSMENU,FIRST,SX  ", "HSMENU,INPUT/RC"},                                      //
                    menu, {"HSMENU,FIRST,Z   ", "HSMENU,INPUT/RC"}}));
    EXPECT_EQ(model.last_menu_code.str(), "Q   ");
}

TEST_F(GraphMenu, EndOfInputStopsTheProgram) {
    // XXX chooses nothing, so the menu asks again and finds no reply left. The exception keeps it
    // from asking for ever.
    Screen s({"XXX"});
    EXPECT_THROW(graph_menu(s.ch, model), channel::ChannelClosed);
}

}  // namespace
