// Failed login attempts counted per key (a team, an address): after a few
// free ones each further attempt must wait, twice as long each time, up to
// a cap. Time is passed in, so the rule is tested without waiting.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <string>

namespace scrmgr {

class AttemptLimiter {
public:
    using Clock = std::chrono::steady_clock;
    struct Rule {
        int free_failures = 3;  // failures without a wait; the attempt after them waits first_delay
        Clock::duration first_delay = std::chrono::seconds(1);
        Clock::duration longest_delay = std::chrono::minutes(5);
        std::size_t most_keys = 10000;  // beyond: the longest-quiet keys are forgotten
    };
    AttemptLimiter() = default;
    explicit AttemptLimiter(Rule rule) : rule_(rule) {}

    // How long `key` must still wait before its next attempt (zero: now).
    Clock::duration wait_left(const std::string& key, Clock::time_point now) const;
    void record_failure(const std::string& key, Clock::time_point now);
    void record_success(const std::string& key) { entries_.erase(key); }

private:
    struct Entry {
        int failures = 0;
        Clock::time_point last;
        Clock::time_point next_allowed;
    };
    void forget_quiet_keys(Clock::time_point now);
    Rule rule_;
    std::map<std::string, Entry> entries_;
};

}  // namespace scrmgr
