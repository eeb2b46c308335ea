/*
 * Sets SUITE_ variables for the length of a test and checks how drive letters and named settings
 * are looked up through them.
 */
#include "platform/settings.hpp"

#include <gtest/gtest.h>

#include "test_support/temp_folder.hpp"

using test_support::ScopedEnv;

TEST(DriveMap, LetterMapsThroughItsVariableInEitherCase) {
    ScopedEnv drive("SUITE_DRIVE_B", "/data/company");
    EXPECT_EQ(platform::drive_folder('B'), std::filesystem::path("/data/company"));
    EXPECT_EQ(platform::drive_folder('b'), std::filesystem::path("/data/company"));
}

TEST(DriveMap, UnmappedEmptyOrNonLetterHasNoFolder) {
    ScopedEnv empty("SUITE_DRIVE_C", "");
    ScopedEnv unmapped("SUITE_DRIVE_Q", std::nullopt);
    // C has a variable but an empty one, and Q has none. The last value lies outside ASCII and is
    // negative where char is signed.
    for (char c : {'Q', 'C', '1', ':', ' ', '\0', '\xE9'}) EXPECT_FALSE(platform::drive_folder(c)) << int(c);
}

TEST(Settings, PrefixedVariableOrFallback) {
    ScopedEnv title("SUITE_HEADING_TITLE", "Spring course");
    EXPECT_EQ(platform::setting("HEADING_TITLE"), "Spring course");
    ScopedEnv unset("SUITE_HEADING_AUTHORS", std::nullopt);
    EXPECT_EQ(platform::setting("HEADING_AUTHORS"), std::nullopt);
    EXPECT_EQ(platform::setting_or("HEADING_AUTHORS", "none"), "none");
}
