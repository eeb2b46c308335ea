// The class server's parts that need no network: the class file, password
// hashes, the attempt limiter, form fields and cookies.
#include "scrmgr/attempt_limiter.hpp"
#include "scrmgr/class_file.hpp"
#include "scrmgr/form_fields.hpp"
#include "scrmgr/passwords.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ClassFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("class_file_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "red");
        fs::create_directories(dir_ / "blue");
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string write(const std::string& text) {
        const std::string path = (dir_ / "class.toml").string();
        std::ofstream(path) << text;
        return path;
    }
    std::string team(const std::string& name, const std::string& folder, const std::string& hash = "") {
        return "[[team]]\nname = \"" + name + "\"\nfolder = \"" + folder + "\"\npassword_hash = \"" +
               (hash.empty() ? hash_ : hash) + "\"\n";
    }
    std::string folder(const std::string& name) { return (dir_ / name).string(); }
    fs::path dir_;
    std::string hash_ = "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA";
};

TEST_F(ClassFile, ReadsTeamsAndSettings) {
    const scrmgr::ClassSettings s = scrmgr::read_class_file(
        write("listen = \"0.0.0.0:9000\"\nprint_command = \"lp -d room12\"\nsession_minutes = 90\nsecure_cookie = true\n" +
              team("red", folder("red")) + team("blue", folder("blue"))));
    ASSERT_EQ(s.teams.size(), 2u);
    EXPECT_EQ(s.teams[1].name, "blue");
    EXPECT_EQ(s.teams[1].folder, folder("blue"));
    EXPECT_EQ(s.listen, "0.0.0.0:9000");
    EXPECT_EQ(s.print_command, "lp -d room12");
    EXPECT_EQ(s.session_lifetime, 90min);
    EXPECT_TRUE(s.secure_cookie);
    EXPECT_EQ(scrmgr::find_team(s, "red"), &s.teams[0]);
    EXPECT_EQ(scrmgr::find_team(s, "Red"), nullptr);
}

TEST_F(ClassFile, ABadFileNamesWhatIsWrong) {
    struct Case {
        std::string text;
        std::string expected;  // in the message
    };
    const std::vector<Case> cases = {
        {"\nlisten = \"x\n", "2 | listen"},
        {"session_minutes = \"ten\"\n" + team("red", folder("red")), "session_minutes"},
        {"session_minutes = 0\n" + team("red", folder("red")), "out of range"},
        {"listen = \"0.0.0.0:1\"\n", "no [[team]]"},
        {"[[team]]\nname = \"red\"\nfolder = \"" + folder("red") + "\"\n", "password_hash"},
        {team("red team", folder("red")), "not usable"},
        {team("red", folder("red")) + team("red", folder("blue")), "listed twice"},
        {team("red", folder("red")) + team("blue", folder("red") + "/"), "another team's"},
        {team("red", "red"), "full path"},
        {team("red", folder("nowhere")), "full path"},
        {team("red", folder("red"), "secret"), "Argon2id"},
    };
    for (const Case& c : cases) {
        try {
            scrmgr::read_class_file(write(c.text));
            ADD_FAILURE() << "accepted:\n" << c.text;
        } catch (const scrmgr::ClassFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(scrmgr::read_class_file(folder("missing.toml")), scrmgr::ClassFileError);
}

TEST(Passwords, AHashMatchesItsPasswordOnly) {
    const std::string hash = scrmgr::hash_password("correct horse");
    EXPECT_TRUE(hash.starts_with("$argon2id$"));
    EXPECT_EQ(hash.find("correct"), std::string::npos);
    EXPECT_NE(hash, scrmgr::hash_password("correct horse"));  // salted
    EXPECT_TRUE(scrmgr::password_matches(hash, "correct horse"));
    EXPECT_FALSE(scrmgr::password_matches(hash, "correct horse "));
    EXPECT_FALSE(scrmgr::password_matches(hash, ""));
    EXPECT_FALSE(scrmgr::password_matches("$argon2id$garbage", "correct horse"));
}

TEST(Passwords, ReadsOneLineFromAPipe) {
    std::istringstream in("s3cret\r\nnext\n");
    EXPECT_EQ(scrmgr::read_password(in, -1, "Password: "), "s3cret");
    std::istringstream empty("");
    EXPECT_EQ(scrmgr::read_password(empty, -1, "Password: "), std::nullopt);
}

TEST(AttemptLimiter, DelaysGrowAfterTheFreeFailuresAndStopAtTheCap) {
    scrmgr::AttemptLimiter limiter({.free_failures = 2, .first_delay = 1s, .longest_delay = 4s, .most_keys = 100});
    const auto t0 = scrmgr::AttemptLimiter::Clock::time_point{} + 1h;
    const std::vector<std::chrono::seconds> waits = {0s, 1s, 2s, 4s, 4s};
    for (std::size_t i = 0; i < waits.size(); ++i) {
        limiter.record_failure("team:red", t0);
        EXPECT_EQ(limiter.wait_left("team:red", t0), waits[i]) << "after failure " << i + 1;
    }
    EXPECT_EQ(limiter.wait_left("team:blue", t0), 0s);  // keys are apart
    EXPECT_EQ(limiter.wait_left("team:red", t0 + 4s), 0s);
    limiter.record_success("team:red");
    limiter.record_failure("team:red", t0);
    EXPECT_EQ(limiter.wait_left("team:red", t0), 0s);
}

TEST(AttemptLimiter, AQuietKeyStartsAfreshAndAFloodOfKeysStaysBounded) {
    scrmgr::AttemptLimiter limiter({.free_failures = 1, .first_delay = 1s, .longest_delay = 4s, .most_keys = 10});
    const auto t0 = scrmgr::AttemptLimiter::Clock::time_point{} + 1h;
    for (int i = 0; i < 3; ++i) limiter.record_failure("a", t0);
    limiter.record_failure("a", t0 + 1min);
    EXPECT_EQ(limiter.wait_left("a", t0 + 1min), 1s);
    for (int i = 0; i < 1000; ++i) limiter.record_failure("k" + std::to_string(i), t0 + 2min);
    EXPECT_EQ(limiter.wait_left("k999", t0 + 2min), 1s);  // the newest is still counted
}

TEST(FormFields, DecodesTheBrowsersEncodingAndRefusesMalformedOnes) {
    const auto f = scrmgr::form_fields("team=red+team&password=a%26b%3D%25&csrf=&x");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->at("team"), "red team");
    EXPECT_EQ(f->at("password"), "a&b=%");
    EXPECT_EQ(f->at("csrf"), "");
    EXPECT_EQ(f->at("x"), "");
    for (const char* bad : {"a=%4", "a=%zz", "a=%", "a=1&a=2"}) EXPECT_FALSE(scrmgr::form_fields(bad)) << bad;
}

TEST(FormFields, FindsACookieByItsWholeName) {
    EXPECT_EQ(scrmgr::cookie_value("x_session=1; session=abc;other=2", "session"), "abc");
    EXPECT_EQ(scrmgr::cookie_value("other=2", "session"), "");
    EXPECT_EQ(scrmgr::cookie_value("", "session"), "");
}

}  // namespace
