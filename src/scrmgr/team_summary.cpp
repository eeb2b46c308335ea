/*
 * Gets one team folder's figures by running a separate tool and reading its JSON answer.
 * summarize_team_folder locks the folder, run_tool collects the output within a time and size
 * limit, and parse_summary_answer checks the answer before it is used. Expected failures come back
 * as a SummaryResult with a reason, and a busy folder has its own kind so callers can tell it
 * apart.
 */
#include "scrmgr/team_summary.hpp"

#include "platform/process.hpp"
#include "platform/safe_files.hpp"

#include <nlohmann/json.hpp>

#include <csignal>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace scrmgr {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t most_answer_bytes = 1 << 20;  // one folder's row is a few hundred bytes

SummaryResult failed(std::string why) { return SummaryResult{SummaryResult::Kind::failed, {}, std::move(why)}; }

struct ToolRun {
    std::optional<int> status;  // nullopt: stopped at the time limit or for a runaway answer
    std::string out, errors, stopped_why;
};

// Reads both pipes until the child closes them, the limit passes or the
// answer grows past what one folder can give.
ToolRun run_tool(const std::string& tool, const std::vector<std::string>& args, std::chrono::milliseconds limit) {
    std::optional<platform::PipedChild> child = platform::start_on_pipes(tool, args, {}, true);
    if (!child) return ToolRun{std::nullopt, {}, {}, "cannot start " + tool};
    ::close(child->to_child);
    ToolRun run;
    int fds[2] = {child->from_child, child->errors_from_child};
    // fds and into share their index: 0 is the answer, 1 the error text.
    std::string* into[2] = {&run.out, &run.errors};
    const Clock::time_point deadline = Clock::now() + limit;
    while (fds[0] >= 0 || fds[1] >= 0) {
        // Rounded up, so 0.4 ms left becomes 1 and poll still waits; rounding down would end the
        // run before its deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            // Whole seconds, cut off: a limit of 1500 ms is reported as 1 s.
            run.stopped_why = "the summary took longer than " + std::to_string(limit.count() / 1000) + " s";
            break;
        }
        pollfd p[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};  // a negative fd is passed over
        if (::poll(p, 2, static_cast<int>(left)) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // Any event counts, hang-up included, since the read must then return 0 for the pipe
            // to be closed and the loop to end.
            if (fds[i] < 0 || !p[i].revents) continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i], buf, sizeof buf);
            // Text past the limit is still read but thrown away, so a child writing many errors
            // does not block on a full pipe. The last append may overshoot by up to 4095 bytes.
            if (n > 0 && into[i]->size() < most_answer_bytes) into[i]->append(buf, static_cast<std::size_t>(n));
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                ::close(fds[i]);
                fds[i] = -1;
            }
        }
        if (run.out.size() >= most_answer_bytes) {
            run.stopped_why = "the summary's answer is far too long";
            break;
        }
    }
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
    // The kill comes before the wait, which could otherwise last as long as the child keeps
    // running. The wait follows in both cases, so no zombie is left.
    if (!run.stopped_why.empty()) ::kill(child->pid, SIGKILL);
    const int status = platform::wait_for_child(child->pid);
    if (run.stopped_why.empty()) run.status = status;
    return run;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

SummaryResult parse_summary_answer(std::string_view text) {
    // With exceptions turned off, malformed text gives a discarded value, which is not an array
    // and fails the next test.
    const nlohmann::json all = nlohmann::json::parse(text, nullptr, false);
    if (!all.is_array() || all.size() != 1 || !all[0].is_object()) return failed("the summary's answer is not one folder's row");
    const nlohmann::json& row = all[0];
    // Looked at before the figures, because a row with an error is reported by its own text
    // whatever else it holds.
    if (row.contains("error")) {
        if (!row["error"].is_string()) return failed("the summary's answer is not one folder's row");
        return failed(row["error"].get<std::string>());
    }
    SummaryResult result{SummaryResult::Kind::figures, {}, {}};
    const auto integer = [&](const char* key, int& to) {
        // A number written as 2.0 is a float to the parser and is refused here, while the cash
        // amounts below accept both forms.
        if (!row.contains(key) || !row[key].is_number_integer()) return false;
        to = row[key].get<int>();
        return true;
    };
    if (!integer("company", result.figures.company) || !integer("period", result.figures.period) ||
        !row.contains("final_cash") || !row["final_cash"].is_object())
        return failed("the summary's answer lacks the company, the period or the final cash");
    // The order fixes the meaning of the final_cash index: 0 to 2 are the areas, 3 is the home
    // office.
    const char* places[] = {"area_1", "area_2", "area_3", "home_office"};
    for (std::size_t i = 0; i < 4; ++i) {
        const nlohmann::json& cash = row["final_cash"];
        if (!cash.contains(places[i]) || !cash[places[i]].is_number())
            return failed(std::string("the summary's answer lacks the final cash of ") + places[i]);
        result.figures.final_cash[i] = cash[places[i]].get<double>();
    }
    return result;
}

SummaryResult summarize_team_folder(const std::string& tool, const std::string& folder, std::chrono::milliseconds limit) {
    // Declared outside the try block so the lock is held until the function returns, through the
    // tool's whole run.
    std::optional<platform::FolderLock> lock;
    try {
        lock.emplace(folder, "scrmgr summary");
    } catch (const platform::FolderBusy& busy) {
        return SummaryResult{SummaryResult::Kind::in_use, {}, busy.what()};
    } catch (const std::exception& e) {
        return failed(e.what());
    }
    const ToolRun run = run_tool(tool, {"--summary", "--json", folder}, limit);
    // Without a status the output may be cut short, so it is not parsed.
    if (!run.status) return failed(run.stopped_why);
    // Status 1 is a folder that could not be read: the answer says why.
    if (*run.status != 0 && *run.status != 1)
        return failed("the summary ended with status " + std::to_string(*run.status) +
                      (run.errors.empty() ? std::string() : ": " + first_line(run.errors)));
    return parse_summary_answer(run.out);
}

}  // namespace scrmgr
