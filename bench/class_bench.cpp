// The class server under a class's load, in one run: memory per session
// (the server's growth and each planner's own) and key press to repainted
// screen at 1, 10 and 100 sessions. All 100 teams log in and open their
// planner's main menu; then, in turns, 1, 10 or 100 of them move the
// highlight right and left, each at its own steady pace (a key every
// INTERVAL_MS, 50 by default: a brisk typist's rate several times over),
// while the others stay idle at their menu. A key counts as repainted once
// the page's screen, painted from the WebSocket frames, shows the new item's
// description. The ratios p99@10/p99@1 and p99@100/p99@1 are printed as the
// median over the rounds with their range.
//
//   class_bench [INTERVAL_MS [ROUNDS]]
#include "class_client.hpp"
#include "load_fixture.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>
#include <random>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;
using class_client::Clock;
using class_client::Page;

constexpr std::size_t most_sessions = 100;
constexpr const char* view_text = "View area or Home Office";
constexpr const char* input_text = "Input of assumptions, estimates";

struct Session {
    class_client::Login login;
    std::unique_ptr<Page> page;
};

Session open_session(const LoadFixture& f, std::size_t team) {
    std::optional<class_client::Login> login = class_client::log_in(f.server(), f.name(team), f.password(team));
    if (!login) throw std::runtime_error("no login for " + f.name(team));
    if (!class_client::start_program(f.server(), *login, "planner")) throw std::runtime_error("no planner for " + f.name(team));
    auto page = std::make_unique<Page>(f.server(), *login, false);
    if (!page->wait_for("Press Enter to start", 60s)) throw std::runtime_error("no start screen for " + f.name(team));
    page->key("RET");
    if (!page->wait_for("TO CONTINUE MAKE A SELECTION", 60s)) throw std::runtime_error("no main menu for " + f.name(team));
    return {*login, std::move(page)};
}

// Opens sessions up to `count`, several at once as a class logs in.
void open_sessions(const LoadFixture& f, std::vector<Session>& sessions, std::size_t count) {
    const std::size_t first = sessions.size();
    sessions.resize(count);
    std::vector<std::thread> openers;
    std::vector<std::string> failures(count);
    for (std::size_t t = first; t < count; ++t)
        openers.emplace_back([&, t] {
            try {
                sessions[t] = open_session(f, t);
            } catch (const std::exception& e) {
                failures[t] = e.what();
            }
        });
    for (std::thread& o : openers) o.join();
    for (const std::string& why : failures)
        if (!why.empty()) throw std::runtime_error(why);
}

struct Stats {
    double median_us = 0, p99_us = 0;
};

Stats stats_of(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

// `keys` keys on each of the first `active` sessions, each session at its
// own pace from its own random start; the latencies of them all.
Stats drive(std::vector<Session>& sessions, std::size_t active, int keys, std::chrono::milliseconds interval) {
    std::vector<std::vector<double>> us(active);
    std::vector<std::string> failures(active);
    std::vector<std::thread> drivers;
    const Clock::time_point start = Clock::now() + 100ms;
    for (std::size_t s = 0; s < active; ++s)
        drivers.emplace_back([&, s] {
            std::mt19937 random(static_cast<unsigned>(s));
            Clock::time_point next = start + std::chrono::microseconds(random() % (interval.count() * 1000));
            Page& page = *sessions[s].page;
            for (int k = 0; k < keys; ++k) {
                std::this_thread::sleep_until(next);
                next += interval;
                const Clock::time_point pressed = Clock::now();
                page.key(k % 2 == 0 ? "RIA" : "LEA");
                if (!page.wait_for(k % 2 == 0 ? view_text : input_text, 30s)) {
                    failures[s] = "no repaint for session " + std::to_string(s);
                    return;
                }
                us[s].push_back(std::chrono::duration<double, std::micro>(Clock::now() - pressed).count());
            }
            // Back where it started, so that the next round begins alike.
            if (keys % 2 == 1) {
                page.key("LEA");
                page.wait_for(input_text, 30s);
            }
        });
    for (std::thread& d : drivers) d.join();
    for (const std::string& why : failures)
        if (!why.empty()) throw std::runtime_error(why);
    std::vector<double> all;
    for (const auto& v : us) all.insert(all.end(), v.begin(), v.end());
    return stats_of(std::move(all));
}

struct MemoryPerSession {
    double server_growth_kib = 0, child_rss_kib = 0, child_own_kib = 0;
};

MemoryPerSession memory_at(const LoadFixture& f, const class_client::Memory& idle, std::size_t sessions) {
    const std::optional<class_client::Memory> server = class_client::memory_of(f.server().pid());
    if (!server) throw std::runtime_error("the server's memory cannot be read");
    MemoryPerSession m;
    m.server_growth_kib = static_cast<double>(server->rss_kib - idle.rss_kib) / static_cast<double>(sessions);
    const std::vector<pid_t> children = class_client::children_of(f.server().pid());
    for (pid_t child : children)
        if (std::optional<class_client::Memory> c = class_client::memory_of(child)) {
            m.child_rss_kib += static_cast<double>(c->rss_kib);
            m.child_own_kib += static_cast<double>(c->anon_kib);
        }
    if (!children.empty()) {
        m.child_rss_kib /= static_cast<double>(children.size());
        m.child_own_kib /= static_cast<double>(children.size());
    }
    return m;
}

// CPU time (clock ticks) of each thread of `pid`.
std::map<std::string, long> thread_ticks(pid_t pid) {
    std::map<std::string, long> ticks;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) utime = std::stol(field);
            if (i == 15) stime = std::stol(field);
        }
        ticks[task.path().filename().string()] = utime + stime;
    }
    return ticks;
}

// The busiest thread's share of one core between two readings.
double busiest_share(const std::map<std::string, long>& before, const std::map<std::string, long>& after,
                     Clock::duration between) {
    long most = 0;
    for (const auto& [tid, t] : after) {
        const auto was = before.find(tid);
        most = std::max(most, t - (was == before.end() ? 0 : was->second));
    }
    return static_cast<double>(most) / static_cast<double>(::sysconf(_SC_CLK_TCK)) /
           std::chrono::duration<double>(between).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const std::chrono::milliseconds interval(argc > 1 ? std::max(1, std::atoi(argv[1])) : 50);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    try {
        LoadFixture f(most_sessions);
        const std::optional<class_client::Memory> idle = class_client::memory_of(f.server().pid());
        if (!idle) throw std::runtime_error("the server's memory cannot be read");
        std::vector<Session> sessions;
        std::printf("memory per session (KiB): server growth, planner resident, planner's own\n");
        for (std::size_t n : {std::size_t{1}, std::size_t{10}, most_sessions}) {
            open_sessions(f, sessions, n);
            const MemoryPerSession m = memory_at(f, *idle, n);
            std::printf("%4zu sessions %10.0f %10.0f %10.0f\n", n, m.server_growth_kib, m.child_rss_kib, m.child_own_kib);
        }

        // Keys per active session: enough for a 99th percentile at each count.
        const struct Level {
            std::size_t active;
            int keys;
        } levels[] = {{1, 200}, {10, 60}, {most_sessions, 20}};
        for (const Level& l : levels) drive(sessions, l.active, 6, interval);  // warm up
        std::vector<std::vector<Stats>> by_level(std::size(levels));
        std::vector<std::vector<double>> busiest(std::size(levels));
        for (int r = 0; r < rounds; ++r)
            for (std::size_t i = 0; i < std::size(levels); ++i) {
                const auto ticks = thread_ticks(f.server().pid());
                const Clock::time_point start = Clock::now();
                by_level[i].push_back(drive(sessions, levels[i].active, levels[i].keys, interval));
                busiest[i].push_back(busiest_share(ticks, thread_ticks(f.server().pid()), Clock::now() - start));
            }

        std::printf("key press to repainted screen, a key every %lld ms a session, %d rounds (medians)\n",
                    static_cast<long long>(interval.count()), rounds);
        std::printf("%-9s %12s %12s %14s\n", "sessions", "median_us", "p99_us", "busiest_thread");
        for (std::size_t i = 0; i < std::size(levels); ++i) {
            std::vector<double> med, p99;
            for (const Stats& s : by_level[i]) med.push_back(s.median_us), p99.push_back(s.p99_us);
            std::printf("%-9zu %12.1f %12.1f %13.0f%%\n", levels[i].active, median(med), median(p99), 100 * median(busiest[i]));
        }
        for (std::size_t i : {std::size_t{1}, std::size_t{2}}) {
            std::vector<double> ratios;
            for (int r = 0; r < rounds; ++r) ratios.push_back(by_level[i][r].p99_us / by_level[0][r].p99_us);
            std::printf("x_p99_%zu_vs_1: %.2f (%.2f to %.2f)\n", levels[i].active, median(ratios),
                        *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
        }
        for (Session& s : sessions) s.page->key("ESC");
        for (Session& s : sessions) s.page->wait_for_end(60s);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "class_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
