#include "scrmgr/attempt_limiter.hpp"

#include <algorithm>

namespace scrmgr {

AttemptLimiter::Clock::duration AttemptLimiter::wait_left(const std::string& key, Clock::time_point now) const {
    const auto found = entries_.find(key);
    if (found == entries_.end() || found->second.next_allowed <= now) return Clock::duration::zero();
    return found->second.next_allowed - now;
}

void AttemptLimiter::record_failure(const std::string& key, Clock::time_point now) {
    if (entries_.size() >= rule_.most_keys && !entries_.contains(key)) forget_quiet_keys(now);
    Entry& e = entries_[key];
    // A key quiet for longer than the longest delay starts afresh.
    if (e.failures > 0 && now - e.last > rule_.longest_delay) e = Entry{};
    ++e.failures;
    e.last = now;
    const int over = e.failures - rule_.free_failures + 1;  // the attempt after the last free one waits
    if (over <= 0) return;
    Clock::duration delay = rule_.first_delay;
    for (int i = 1; i < over && delay < rule_.longest_delay; ++i) delay *= 2;
    e.next_allowed = now + std::min(delay, rule_.longest_delay);
}

void AttemptLimiter::forget_quiet_keys(Clock::time_point now) {
    std::erase_if(entries_, [&](const auto& kv) { return now - kv.second.last > rule_.longest_delay; });
    // Still full (a flood from many keys at once): start over rather than grow.
    if (entries_.size() >= rule_.most_keys) entries_.clear();
}

}  // namespace scrmgr
