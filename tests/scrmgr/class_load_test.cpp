// A whole class at once on one server: every team logged in together, each
// driving its own planner over its WebSocket through a walk (main menu, a
// view, an estimate change, quit with save). Every team's folder must end
// holding its own change only, and no page may show another team's screen.
#include "class_client.hpp"
#include "load_fixture.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;
using class_client::Page;

struct WalkResult {
    std::string failure;      // empty: the walk completed
    std::set<std::string> marks;  // the teams' marks this page was shown
};

// One team's walk; the first step that does not come stops it, named.
WalkResult walk(const LoadFixture& f, std::size_t team) {
    WalkResult r;
    const std::string step_failed = " did not come for " + f.name(team);
    std::optional<class_client::Login> login = class_client::log_in(f.server(), f.name(team), f.password(team));
    if (!login) return {"no login" + step_failed, {}};
    if (!class_client::start_program(f.server(), *login, "planner")) return {"no planner" + step_failed, {}};
    try {
        Page page(f.server(), *login);
        const auto step = [&](const std::vector<std::string>& keys, const std::string& text) {
            for (const std::string& k : keys) k.size() == 3 && std::isupper(static_cast<unsigned char>(k[0])) ? page.key(k) : page.type(k);
            if (!page.wait_for(text, 60s))
                throw std::runtime_error("\"" + text + "\"" + step_failed + (page.closed() ? " (the page was closed)" : "") +
                                         "; the screen:\n" + page.screen());
        };
        step({}, "Press Enter to start");
        step({"RET"}, "TO CONTINUE MAKE A SELECTION");
        step({"RIA", "RET"}, "VIEW AREA OR HOME OFFICE");
        step({}, f.mark(team));
        page.key("ESC");
        if (!page.wait_until_gone("VIEW AREA OR HOME OFFICE", 60s)) throw std::runtime_error("the view menu stayed");
        step({"LEA", "RET"}, "INPUT MENU");
        step({"2"}, "Choose the area");
        step({"2"}, "ESTIMATES FOR THIS PERIOD of");
        step({"RET", f.estimate_text(team), "RET"}, f.estimate_text(team) + ".00");
        step({"ESC"}, "Choose the area");
        step({"ESC", "ESC"}, "TO CONTINUE MAKE A SELECTION");
        page.key("ESC");
        const std::optional<std::string> ended = page.wait_for_end(60s);
        if (!ended || ended->find("your data was saved") == std::string::npos)
            throw std::runtime_error("the planner of " + f.name(team) + " ended with: " + ended.value_or("(nothing)"));
        r.marks = LoadFixture::marks_in(page.seen());
    } catch (const std::exception& e) {
        r.failure = e.what();
    }
    return r;
}

TEST(ClassLoad, EveryTeamAtOnceWalksItsOwnPlannerAndKeepsItsOwnChange) {
    LoadFixture f(LOAD_TEAMS);
    std::vector<WalkResult> results(f.teams());
    std::vector<std::thread> walkers;
    for (std::size_t t = 0; t < f.teams(); ++t) walkers.emplace_back([&, t] { results[t] = walk(f, t); });
    for (std::thread& w : walkers) w.join();

    std::size_t completed = 0;
    for (std::size_t t = 0; t < f.teams(); ++t) {
        EXPECT_EQ(results[t].failure, "");
        if (!results[t].failure.empty()) continue;
        ++completed;
        EXPECT_EQ(results[t].marks, std::set<std::string>{f.mark(t)}) << f.name(t) << " was shown another team's screen";
        EXPECT_EQ(f.estimates_in_folder(t), std::vector<std::size_t>{t}) << f.name(t) << "'s COMPANY.EST";
        EXPECT_TRUE(f.folder_holds_its_mark(t)) << f.name(t) << "'s COMPANY.DAT";
    }
    EXPECT_EQ(completed, f.teams());
    EXPECT_TRUE(f.server().running());
    for (std::size_t t = 0; t < f.teams(); ++t)
        EXPECT_TRUE(f.server().wait_for_log("end of cashplan for team " + f.name(t) + ", status 0", 30s)) << f.name(t);
}

}  // namespace
