#include "platform/locations.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "test_support/temp_folder.hpp"

namespace fs = std::filesystem;
using test_support::ScopedEnv;

// The test binary lives in build/bin like the programs, so the rule it sees
// is theirs: the data beside the folder of the executable, never a path
// fixed at build time.
TEST(SharedDataFolder, IsShareCashplanBesideTheProgramsFolder) {
    ScopedEnv unset("SUITE_SHARE_DIR", std::nullopt);
    const auto bin = platform::program_folder();
    ASSERT_TRUE(bin);
    EXPECT_EQ(platform::shared_data_folder(), (bin->parent_path() / "share" / "cashplan"));
    EXPECT_TRUE(fs::is_directory(*platform::shared_data_folder() / "screens")) << "the build folder lacks the link";
}

TEST(SharedDataFolder, SettingReplacesItUnlessEmpty) {
    {
        ScopedEnv share("SUITE_SHARE_DIR", "/opt/lab/data");
        EXPECT_EQ(platform::shared_data_folder(), fs::path("/opt/lab/data"));
    }
    ScopedEnv empty("SUITE_SHARE_DIR", "");
    EXPECT_EQ(platform::shared_data_folder(), platform::program_folder()->parent_path() / "share" / "cashplan");
}

TEST(BesideThisProgram, OnlyAnExecutableFileCounts) {
    const fs::path bin = *platform::program_folder();
    EXPECT_EQ(platform::beside_this_program("platform_test"), bin / "platform_test");
    const fs::path plain = bin / "locations_test_not_a_program";
    std::ofstream(plain) << "#!/bin/sh\n";
    EXPECT_FALSE(platform::beside_this_program(plain.filename().string()));
    fs::remove(plain);
    EXPECT_FALSE(platform::beside_this_program("no-such-program-here"));
    EXPECT_FALSE(platform::beside_this_program(""));  // the folder itself is no program
}
