#include "channel/channel.hpp"

#include <gtest/gtest.h>

using namespace channel;

TEST(ChannelFraming, FirstRecordHasNoLeadingLineEndAndReadsEndTheLine) {
    MemoryTransport t({"ESC"});
    Channel ch(t);
    ch.send("LIBRARY,TRAVONAK.LBR");
    ch.send("MOUSE,YES");
    EXPECT_EQ(ch.read_key(), "ESC");
    ch.finish();
    EXPECT_EQ(t.output(),
              "\x13\xFF\x01LIBRARY,TRAVONAK.LBR\x01"
              "\r\n\x13\xFF\x01MOUSE,YES\x01"
              "\r\n"
              "\r\n");
}

TEST(ChannelFraming, EmptyLinesAtTheEndAreFiftySixWhateverFollows) {
    std::string empty56;
    for (int i = 0; i < 56; ++i) empty56 += "\r\n";
    const std::string menu = "\x13\xFF\x01HSMENU,INPUT/RC\x01";

    MemoryTransport planner({"ESC"});
    Channel to_planner(planner);
    to_planner.send("HSMENU,INPUT/RC");
    (void)to_planner.read_key();
    to_planner.finish_with_empty_lines();
    EXPECT_EQ(planner.output(), menu + "\r\n" + empty56 + "\r\n") << "reply line end, 56 lines, exit";

    MemoryTransport grapher({"ESC"});
    Channel to_grapher(grapher);
    to_grapher.send("HSMENU,INPUT/RC");
    (void)to_grapher.read_key();
    to_grapher.finish_with_empty_lines();
    to_grapher.send("MODE,3");
    to_grapher.finish();
    EXPECT_EQ(grapher.output(), menu + "\r\n" + empty56 + "\r\n\x13\xFF\x01MODE,3\x01\r\n");
}

TEST(ChannelFraming, LongFrameContinuesAfter79Characters) {
    MemoryTransport t;
    Channel ch(t);
    std::string text = "DISPLAY,X,=" + std::string(150, 'a');
    ch.send(text);
    const std::string& out = t.output();
    std::size_t first_break = out.find("\r\n");
    ASSERT_EQ(first_break, 79u);
    EXPECT_EQ(out.find("\r\n", 81), 81u + 79u);
    ASSERT_EQ(t.commands().size(), 1u);
    EXPECT_EQ(t.commands()[0], text);
}

TEST(ChannelFraming, SuffixByteInsideATextCannotEndTheFrame) {
    MemoryTransport t;
    Channel ch(t);
    ch.send("DISPLAY,AREA,1,=Nord\x01\x13\xFF\x01" "CLOSE");
    EXPECT_EQ(t.commands(), std::vector<std::string>{"DISPLAY,AREA,1,=Nord \x13\xFF CLOSE"});
}

TEST(ChannelReplies, KeyAndTextArePaddedOrCut) {
    MemoryTransport t({"RE", "RETURN", "ab", "abcdef"});
    Channel ch(t);
    EXPECT_EQ(ch.read_key(), "RE ");
    EXPECT_EQ(ch.read_key(), "RET");
    EXPECT_EQ(ch.read_text(4), "ab  ");
    EXPECT_EQ(ch.read_text(4), "abcd");
}

TEST(ChannelReplies, NumbersAreFreeFormAndGarbageIsReported) {
    struct Case { const char* line; std::optional<double> real; std::optional<int> integer; };
    const Case cases[] = {
        {"  42 ", 42.0, 42},    {"-1.5", -1.5, std::nullopt}, {"+3", 3.0, 3},
        {"1.5E3", 1500.0, std::nullopt}, {"abc", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt}, {"nan", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt}, {"1e999", std::nullopt, std::nullopt},
        {"99999999999", 99999999999.0, std::nullopt},
        {"+-3", std::nullopt, std::nullopt}, {"1.5D3", 1500.0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_real(c.line), c.real) << c.line;
        EXPECT_EQ(parse_int(c.line), c.integer) << c.line;
    }
}

TEST(ChannelReplies, EndOfInputThrows) {
    MemoryTransport t;
    Channel ch(t);
    EXPECT_THROW(ch.read_key(), ChannelClosed);
}

TEST(ChannelNumbers, Layouts) {
    EXPECT_EQ(int_field(7), "          7");
    EXPECT_EQ(int_field(-12345), "     -12345");
    EXPECT_EQ(int_field(-2147483647 - 1), "-2147483648");

    struct Case { double value; const char* field; };
    const Case cases[] = {
        {1234.5, "        1234.50000000000"},
        {-0.25, "      -0.250000000000000"},
        {0.0, "       0.000000000000000"},
        {-0.0, "       0.000000000000000"},
        {0.05, "    5.00000000000000E-02"},
        {-1.5e-300, "  -1.50000000000000E-300"},
        {1.5e20, "    1.50000000000000E+20"},
        {-1.7976931348623157e308, "  -1.79769313486232E+308"},
        {1e14, "         100000000000000"},
        {-123456789012345.6, "        -123456789012346"},
        // Rounding to 15 digits carries into a new digit: still 15 digits.
        {0.99999999999999989, "        1.00000000000000"},
        {9.9999999999999982, "        10.0000000000000"},
        {0.099999999999999992, "       0.100000000000000"},
        {999999999999999.88, "    1.00000000000000E+15"},
        {-999999999999999.88, "   -1.00000000000000E+15"},
    };
    for (const Case& c : cases) EXPECT_EQ(real_field(c.value), c.field) << c.value;
}

TEST(ChannelDecode, SeparatesFramesFromOtherBytes) {
    std::string outside;
    auto cmds = decode_frames("\x13\xFF\x01" "A\x01\r\n\r\nxy\x13\xFF\x01" "B\r\nC\x01", &outside);
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[1], "BC");
    EXPECT_EQ(outside, "xy");
}
