/*
 * Runs scripts against a child program and compares the transcripts with stored ones, turns raw
 * channel bytes into readable lines, and parses command lines. The decoding tests mostly build
 * their input with a real channel::Channel writing into a MemoryTransport, so the sending side and
 * the decoder are checked against each other. Replies handed to the transport must be there before
 * the channel reads them. The text from the one-shot decoder then serves as the expected result
 * for the decoder fed in pieces.
 */
#include "channel/channel.hpp"
#include "channel/commands.hpp"
#include "scrmgr/child_options.hpp"
#include "scrmgr/frame_stream.hpp"
#include "scrmgr/headless.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Binary mode keeps the bytes as stored, so line ends count in a comparison. A file that cannot be
// opened reads as an empty string, and a missing transcript then shows up as a mismatch.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string decoded(std::string_view bytes) {
    std::ostringstream out;
    scrmgr::decode_output(bytes, out);
    return out.str();
}

// The name is used three times: as the stem of the .script and .transcript files and as the test's
// suffix, where GoogleTest takes only letters, digits and underscores.
struct GoldenCase {
    const char* name;
    std::vector<std::string> environment;
    int status;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

class ScriptGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(ScriptGolden, TranscriptMatches) {
    const GoldenCase& c = GetParam();
    scrmgr::Options o;
    o.mode = scrmgr::Options::Mode::script;
    o.script_path = std::string(FIXTURES) + "/" + c.name + ".script";
    o.program = FAKE_CHILD;
    o.environment = c.environment;
    std::ostringstream out;
    // EXPECT and not ASSERT, so that a wrong status still lets the transcript comparison run and
    // show where the run went astray.
    EXPECT_EQ(scrmgr::run_script(o, out), c.status);
    EXPECT_EQ(out.str(), read_file(std::string(FIXTURES) + "/" + c.name + ".transcript"));
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptGolden,
                         testing::Values(GoldenCase{"full_run", {"SUITE_DRIVE_A=/tmp/drive-a"}, 0},
                                         GoldenCase{"escapes_then_runs_out", {}, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A program that cannot be started is an outcome of the run, told in the transcript and by status
// 127. A script that cannot be read throws instead.
TEST(ScriptRun, MissingProgramAndMissingScript) {
    scrmgr::Options o;
    o.script_path = std::string(FIXTURES) + "/full_run.script";
    o.program = "/nonexistent/program";
    std::ostringstream out;
    EXPECT_EQ(scrmgr::run_script(o, out), 127);
    EXPECT_NE(out.str().find("cannot start"), std::string::npos);
    // The program is still the missing one, so the throw also shows that the unreadable script
    // takes precedence over status 127.
    o.script_path = "/nonexistent/replies";
    EXPECT_THROW(scrmgr::run_script(o, out), std::runtime_error);
}

TEST(Decode, ChannelOutputBecomesOneLinePerCommand) {
    channel::MemoryTransport t({"RET", "4"});
    channel::Channel ch(t);
    ch.send("USE,CF1.AID");
    ch.send("DISPLAY,T,=\xC9\xCD\xBB");  // box corners of code page 437
    // int_field pads the number on the left: 1 becomes ten spaces and the digit, as the expected
    // text shows.
    ch.send("MENU," + channel::int_field(1) + ",RC");
    ch.read_key();
    ch.read_line();
    ch.send("MESSAGE," + std::string(100, 'x'));  // continued after CR LF
    ch.finish_with_empty_lines();
    EXPECT_EQ(decoded(t.output()), "> USE,CF1.AID\n"
                                   "> DISPLAY,T,=╔═╗\n"
                                   "> MENU,          1,RC\n"
                                   "> MESSAGE," + std::string(100, 'x') + "\n"
                                   "[56 empty lines]\n");
}

TEST(Decode, BytesOutsideFramesAreShownEscaped) {
    // A lone 0x13 starts no frame: without 0xFF after it, it is shown as stray text along with the
    // Z. The CR LF after the junk ends that piece and is not printed.
    EXPECT_EQ(decoded("junk\x07\r\n\x13\xFF\x01USE,A.AID\x01\r\n\x13Z"),
              "[outside a frame: junk\\x07]\n> USE,A.AID\n[outside a frame: \\x13Z]\n");
    // An unterminated frame at the end is still shown.
    EXPECT_EQ(decoded("\x13\xFF\x01" "CLOSE"), "> CLOSE\n");
}

// Feeding one byte at a time puts a boundary at every place a frame could be cut, including inside
// the start bytes and inside the continued MESSAGE.
TEST(FrameStream, SplitAnywhereDecodesTheSame) {
    channel::MemoryTransport t({"RET"});
    channel::Channel ch(t);
    ch.send("USE,CF1.AID");
    ch.send("SCREEN,RC");
    ch.read_key();
    ch.send("MESSAGE," + std::string(90, 'y'));
    ch.finish_with_empty_lines();
    std::string whole = decoded(t.output());
    std::string split;
    scrmgr::FrameStream stream([&](const scrmgr::StreamEvent& e) {
        split += scrmgr::describe(e) + "\n";
        // The callback's result tells the stream whether the command calls for a reply, judged by
        // the protocol's own table of shapes.
        return e.kind == scrmgr::StreamEvent::Kind::command && channel::reply_shape(e.text) != channel::ReplyShape::none;
    });
    // The view points at the loop variable, so its byte is gone once feed returns; whatever the
    // stream needs later it must have kept itself.
    for (char c : t.output()) stream.feed(std::string_view(&c, 1));
    // A run of empty lines can be counted only when it ends, so the count at the end of the text
    // depends on this call.
    stream.finish();
    EXPECT_EQ(split, whole);
    EXPECT_NE(whole.find("[56 empty lines]"), std::string::npos);
}

TEST(Options, DrivesModesAndErrors) {
    std::string error;
    auto o = scrmgr::parse_options({"scrmgr", "--script", "s.txt", "--drive", "b=/data", "prog", "--x"}, error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->mode, scrmgr::Options::Mode::script);
    // The drive letter is put in upper case. The list holds nothing else, since "prog" names no
    // folder to add to PATH.
    EXPECT_EQ(o->environment, std::vector<std::string>{"SUITE_DRIVE_B=/data"});
    EXPECT_EQ(o->program, "prog");
    // Parsing of options stops at the program's name, so --x goes to the program although it looks
    // like an option.
    EXPECT_EQ(o->args, std::vector<std::string>{"--x"});
    EXPECT_FALSE(scrmgr::parse_options({"scrmgr", "--drive", "1=/x", "prog"}, error));
    EXPECT_FALSE(scrmgr::parse_options({"scrmgr", "--script"}, error));
    EXPECT_FALSE(scrmgr::parse_options({"scrmgr"}, error));
    EXPECT_FALSE(scrmgr::parse_options({"scrmgr", "--decode", "prog"}, error));
    auto web = scrmgr::parse_options({"scrmgr", "--web", "--listen", "0.0.0.0:8080", "prog"}, error);
    ASSERT_TRUE(web);
    EXPECT_EQ(web->mode, scrmgr::Options::Mode::web);
    EXPECT_EQ(web->listen, "0.0.0.0:8080");
    // Without --listen the web mode stays on the loopback address, and port 0 lets the system pick
    // a free port. Below, --listen without --web is refused.
    EXPECT_EQ(scrmgr::parse_options({"scrmgr", "--web", "prog"}, error)->listen, "127.0.0.1:0");
    EXPECT_FALSE(scrmgr::parse_options({"scrmgr", "--listen", "127.0.0.1:80", "prog"}, error));
}

TEST(Options, ProgramFolderGoesAtTheEndOfPath) {
    std::string error;
    auto o = scrmgr::parse_options({"scrmgr", "/opt/suite/bin/TRAVONAL"}, error);
    ASSERT_TRUE(o);
    ASSERT_EQ(o->environment.size(), 1u);
    EXPECT_TRUE(o->environment[0].starts_with("PATH=")) << o->environment[0];
    // Which form appears depends on the PATH the tests run with: a folder list gets
    // ":/opt/suite/bin" appended, and an absent one leaves the folder alone.
    EXPECT_TRUE(o->environment[0].ends_with(":/opt/suite/bin") || o->environment[0] == "PATH=/opt/suite/bin")
        << o->environment[0];
}

}  // namespace
