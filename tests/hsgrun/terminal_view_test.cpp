// HSGRUN.EXE under the interactive screen manager, in a real terminal: a
// private tmux server shows what it draws on /dev/tty and sends the key.
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include <gmock/gmock.h>

#include "test_support/temp_folder.hpp"

using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buf;
        std::size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
        ::pclose(p);
    }
    return out;
}

class TerminalView : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v tmux > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        server_ = "hsgrun-test-" + std::to_string(::getpid());
        fs::copy_file(fs::path(HSGRUN_FIXTURES) / "LINES.HSD", dir_ / "G1.HSD");
    }
    void TearDown() override {
        if (!server_.empty()) std::system(("tmux -L " + server_ + " kill-server > /dev/null 2>&1").c_str());
    }
    std::string tmux(const std::string& args) { return output_of("tmux -L " + server_ + " " + args + " 2>/dev/null"); }
    // Polls the pane until it shows `text`, for at most ten seconds.
    bool wait_for(const std::string& text) {
        for (int i = 0; i < 100; ++i) {
            if (tmux("capture-pane -p -J -t view").find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    test_support::TempFolder folder_{test_support::TempFolder::Enter::no};
    const fs::path& dir_ = folder_.path();
    std::string server_;
};

TEST_F(TerminalView, ShowsTheChartAndWaitsForAKeyFromTheTerminal) {
    std::ofstream(dir_ / "run.sh") << "cd '" << dir_.string() << "' && SUITE_SCREEN=interactive '" << HSGRUN_PROGRAM
                                   << "' G1.HSG ,L=TRAVONAL.LBR < /dev/null > stdout.txt; echo \"ENDED $?\"; sleep 30\n";
    tmux("new-session -d -s view -x 100 -y 30 'sh " + (dir_ / "run.sh").string() + "'");
    ASSERT_TRUE(wait_for("Press any key")) << tmux("capture-pane -p -t view");
    const std::string screen = tmux("capture-pane -p -J -t view");
    EXPECT_THAT(screen, HasSubstr("SALES VS MKTG COST FOR WIDGET IN NORTHLAND"));
    EXPECT_THAT(screen, HasSubstr("Q 1"));
    EXPECT_THAT(screen, HasSubstr("O'NEIL"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(tmux("capture-pane -p -J -t view").find("ENDED"), std::string::npos) << "did not wait for the key";

    tmux("send-keys -t view x");
    ASSERT_TRUE(wait_for("ENDED 0"));
    EXPECT_TRUE(fs::exists(dir_ / "G1.SVG"));
    std::ifstream out(dir_ / "stdout.txt");
    EXPECT_EQ(out.peek(), std::char_traits<char>::eof());  // nothing on standard output
}

// As under the terminal screen manager: the terminal starts without line
// editing and is handed over (screen cleared, line mode back) only after
// the graph program has started. The chart must be drawn after that, and
// one key, not a line, must end it.
TEST_F(TerminalView, DrawsOnlyOnceTheScreenManagerHasHandedTheTerminalOver) {
    std::ofstream(dir_ / "run.sh") << "cd '" << dir_.string() << "' || exit\nstty -icanon -echo\n"
                                   << "( sleep 1; printf '\\033[H\\033[2JHANDED OVER'; stty icanon echo < /dev/tty ) &\n"
                                   << "SUITE_SCREEN=interactive '" << HSGRUN_PROGRAM
                                   << "' G1.HSG ,L=TRAVONAL.LBR < /dev/null > stdout.txt; echo \"ENDED $?\"; sleep 30\n";
    tmux("new-session -d -s view -x 100 -y 30 'sh " + (dir_ / "run.sh").string() + "'");
    ASSERT_TRUE(wait_for("Press any key")) << tmux("capture-pane -p -t view");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the hand-over is over by now
    const std::string screen = tmux("capture-pane -p -J -t view");
    EXPECT_THAT(screen, HasSubstr("SALES VS MKTG COST FOR WIDGET IN NORTHLAND")) << "wiped by the hand-over";
    EXPECT_THAT(screen, HasSubstr("Press any key"));
    tmux("send-keys -t view x");
    EXPECT_TRUE(wait_for("ENDED 0")) << tmux("capture-pane -p -t view");
}

}  // namespace
