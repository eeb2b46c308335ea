// Helpers of the fault tests: a folder snapshot, and a save run with each of
// its steps failing in turn.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "platform/fault_injection.hpp"
#include "platform/files.hpp"
#include "test_support/company.hpp"
#include "test_support/temp_folder.hpp"

namespace fault_tests {

using Folder = std::map<std::string, std::string>;  // file name -> bytes

inline Folder snapshot(const std::filesystem::path& folder = ".") {
    Folder f;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.is_regular_file()) f[e.path().filename().string()] = test_support::TempFolder::read(e.path());
    return f;
}

// Switches the hook off whatever a test does.
struct FaultsOff {
    ~FaultsOff() { platform::fault_injection::fail_step(0); }
};

struct StepOutcome {
    unsigned long step;      // the step that failed
    bool reported;           // the save threw
    std::string message;     // what it said
};

// Runs `prepare` then `save` with step 1, 2, 3 ... failing, until a run
// needs fewer steps than the one chosen (that run saved with no fault);
// `after_failure` checks the files after each failed run. Returns the
// number of steps of a whole save. `save` reports failure by throwing an
// exception of type E.
template <class E = platform::FileError>
unsigned long fail_each_step(const std::function<void()>& prepare, const std::function<void()>& save,
                             const std::function<void(const StepOutcome&)>& after_failure) {
    FaultsOff off;
    for (unsigned long n = 1; n < 1000; ++n) {
        prepare();
        platform::fault_injection::fail_step(n);
        StepOutcome outcome{n, false, {}};
        try {
            save();
        } catch (const E& e) {
            outcome.reported = true;
            outcome.message = e.what();
        }
        const unsigned long taken = platform::fault_injection::steps_taken();
        platform::fault_injection::fail_step(0);
        if (taken < n) {
            EXPECT_FALSE(outcome.reported) << "the save without a fault failed: " << outcome.message;
            return n - 1;
        }
        SCOPED_TRACE("step " + std::to_string(n) + " failing");
        after_failure(outcome);
    }
    ADD_FAILURE() << "the save never finished";
    return 0;
}

}  // namespace fault_tests
