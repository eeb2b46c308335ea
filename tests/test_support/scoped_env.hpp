// An environment variable set (or unset) for the lifetime of the object; the
// value from before comes back at the end.
#pragma once

#include <optional>
#include <string>

namespace test_support {

class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace test_support
