/*
 * Checks the screen command channel from both ends: the bytes written for a command, the replies
 * read back, and the tables that say which reply a command gives. Many tests give a
 * MemoryTransport prepared reply lines, send commands through a Channel and compare the raw output
 * or the decoded commands. A command has to be sent before its reply is read, and the reply read
 * to its end before the next send, unless check_reads(false) lifts that rule. The last test puts a
 * real pipe in place of standard input.
 */
#include "channel/channel.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

using namespace channel;

// A frame is the bytes 13 FF 01, the text and a closing 01. CR LF stands before the second frame
// as a separator; of the two at the end, one comes from the read and one from finish.
TEST(ChannelFraming, FirstRecordHasNoLeadingLineEndAndReadsEndTheLine) {
    MemoryTransport t({"ESC"});
    t.check_reads(false);  // MOUSE has no reply: only the line ends matter here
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

// The 56 empty lines come on top of the line end written by the read. In both cases one more CR LF
// follows them: in the first it ends the output, in the second the MODE frame comes after it and
// finish adds another.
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

// The three prefix bytes count towards the 79. Here the frame has 3 + 161 + 1 = 165 bytes, which
// make lines of 79, 79 and 7, and decoding must join them into the one command again.
TEST(ChannelFraming, LongFrameContinuesAfter79Characters) {
    MemoryTransport t;
    Channel ch(t);
    std::string text = "DISPLAY,X,=" + std::string(150, 'a');
    ch.send(text);
    const std::string& out = t.output();
    std::size_t first_break = out.find("\r\n");
    ASSERT_EQ(first_break, 79u);
    // The second line starts at 81, after the 79 characters and the two bytes of CR LF.
    EXPECT_EQ(out.find("\r\n", 81), 81u + 79u);
    ASSERT_EQ(t.commands().size(), 1u);
    EXPECT_EQ(t.commands()[0], text);
}

// Left as it is, the first 01 in the text would end the frame and CLOSE would decode as a command
// of its own. Each 01 inside the text therefore becomes a blank, while 13 FF may stay because a
// prefix has no meaning within a frame.
TEST(ChannelFraming, SuffixByteInsideATextCannotEndTheFrame) {
    MemoryTransport t;
    Channel ch(t);
    // The literal is split before CLOSE because C is a hex digit and would be taken into the
    // escape.
    ch.send("DISPLAY,AREA,1,=Nord\x01\x13\xFF\x01" "CLOSE");
    EXPECT_EQ(t.commands(), std::vector<std::string>{"DISPLAY,AREA,1,=Nord \x13\xFF CLOSE"});
}

TEST(ChannelReplies, KeyAndTextArePaddedOrCut) {
    MemoryTransport t({"RE", "RETURN", "ab", "abcdef"});
    // No command has been sent, so these reads answer to no expected reply.
    t.check_reads(false);
    Channel ch(t);
    EXPECT_EQ(ch.read_key(), "RE ");
    EXPECT_EQ(ch.read_key(), "RET");
    EXPECT_EQ(ch.read_text(4), "ab  ");
    EXPECT_EQ(ch.read_text(4), "abcd");
}

// A real may have blanks around it, a plus sign and a D exponent, but must be finite. An integer
// is held to more: 1.5E3 is whole in value yet gives nothing, and 99999999999 is a good real but
// too large for a 32-bit int.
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

// SCREEN makes a reply due, so the read passes the reply check and fails on the missing input
// itself.
TEST(ChannelReplies, EndOfInputThrows) {
    MemoryTransport t;
    Channel ch(t);
    ch.send("SCREEN,RC");
    EXPECT_THROW(ch.read_key(), ChannelClosed);
}

// An int takes 11 positions, just enough for -2147483648. A real takes 24 and shows 15 significant
// digits, plain from 0.1 to below 1E15 and with an exponent outside that range; zero is plain and
// has no sign. The form is chosen after rounding: 999999999999999.88 becomes 1E15 and gets an
// exponent, while 0.099999999999999992 becomes 0.1 and stays plain.
TEST(ChannelNumbers, Layouts) {
    EXPECT_EQ(int_field(7), "          7");
    EXPECT_EQ(int_field(-12345), "     -12345");
    // Written as a subtraction because the literal 2147483648 does not fit an int.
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

// A line end inside a frame is only a continuation, so B and C join to BC. Those between frames
// are left out of the other bytes too, which leaves xy.
TEST(ChannelDecode, SeparatesFramesFromOtherBytes) {
    std::string outside;
    auto cmds = decode_frames("\x13\xFF\x01" "A\x01\r\n\r\nxy\x13\xFF\x01" "B\r\nC\x01", &outside);
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[1], "BC");
    EXPECT_EQ(outside, "xy");
}

// The reply called "next" stands for a line that must stay unread, which shows as an empty second.
// Whether there is a second line depends on command and key together: Esc ends INPUT and ZMENU,
// HSMENU goes on only after *M*, and COORD reads two lines even when the first is ESC, since they
// are a row and a column.
TEST(ChannelReplies, ReadReplyReadsWhatTheReplyTableGives) {
    struct Case {
        const char* command;
        std::vector<std::string> replies;
        const char* key;
        std::optional<std::string> second;
    };
    const Case cases[] = {
        {"INPUT,AMOUNT,RC", {"RET", "12.5"}, "RET", "12.5"},
        {"INPUT,AMOUNT,RC", {"ESC", "next"}, "ESC", std::nullopt},
        {"MENU,          2,RC", {"XXX", "3"}, "XXX", "3"},
        {"ZMENU,          1,RC", {"ESC", "next"}, "ESC", std::nullopt},
        {"HSMENU,INPUT/RC", {"*M*", "S1"}, "*M*", "S1"},
        {"HSMENU,INPUT/RC", {"RET", "next"}, "RET", std::nullopt},
        {"CURRENT", {"LISTA", "4"}, "LIS", "4"},
        {"COORD,CUR,          1", {"ESC", "9"}, "ESC", "9"},
        {"SCREEN,RC", {"PGD", "next"}, "PGD", std::nullopt},
        {"YMENU", {"0", "next"}, "0  ", std::nullopt},
    };
    for (const Case& c : cases) {
        MemoryTransport t(c.replies);
        Channel ch(t);
        ch.send(c.command);
        const Reply r = ch.read_reply();
        EXPECT_EQ(r.key(), c.key) << c.command;
        EXPECT_EQ(r.second, c.second) << c.command;
    }
}

// The second line is kept as typed and parsed on request, so 1.5E3 is a real, no whole number, and
// "1.5" as a three-character text. Without a second line the text is still blank-padded to the
// width asked for, so a caller may index into it.
TEST(ChannelReplies, SecondLineParsedOrBlankWhenNone) {
    MemoryTransport t({"RET", "1.5E3", "ESC"});
    Channel ch(t);
    ch.send("INPUT,X,RC");
    Reply typed = ch.read_reply();
    EXPECT_EQ(typed.real(), 1500.0);
    EXPECT_EQ(typed.whole(), std::nullopt);
    EXPECT_EQ(typed.text(3), "1.5");
    ch.send("INPUT,X,RC");
    Reply left = ch.read_reply();
    EXPECT_TRUE(left.key() == Key::escape);
    EXPECT_EQ(left.real(), std::nullopt);
    EXPECT_EQ(left.text(2), "  ");
}

TEST(ChannelReplies, ReadsAgainstTheTableAreChecked) {
    {
        MemoryTransport t({"RET"});
        Channel ch(t);
        ch.send("DISPLAY,X,=1");
        EXPECT_THROW(ch.read_key(), ReadMismatch) << "DISPLAY gives no reply";
    }
    {
        MemoryTransport t({"RET", "7"});
        Channel ch(t);
        ch.send("INPUT,X,RC");
        (void)ch.read_key();
        EXPECT_THROW(ch.send("CLOSE"), ReadMismatch) << "the value after RET is still unread";
    }
    {
        MemoryTransport t({"ESC", "RET", "2"});
        Channel ch(t);
        ch.send("MENU,          1,RC");
        (void)ch.read_key();
        // This send is allowed because Esc came without an item, which leaves nothing of the first
        // reply unread.
        ch.send("MENU,          1,RC");
        (void)ch.read_key();
        (void)ch.read_int();
        ch.send("CLOSE");
        EXPECT_THROW(ch.read_line(), ReadMismatch) << "both replies were read already";
    }
}

// The loop walks the key table itself, so a key added there is checked too. Codes must have three
// characters because read_key pads or cuts what it reads to three.
TEST(ChannelKeys, EveryCodeNamesItsKeyAndButtonsNameNone) {
    for (const KeyName& k : key_names) {
        EXPECT_EQ(key_named(k.code), k.key) << k.code;
        EXPECT_TRUE(k.code == k.key);
        EXPECT_EQ(k.code.size(), 3u);
    }
    // After FK there is room for one digit, so the tenth function key ends in 0.
    EXPECT_EQ(key_code(function_key(10)), "FK0");
    EXPECT_TRUE(is_function_key(function_key(1)));
    EXPECT_FALSE(is_function_key(Key::escape));
    EXPECT_TRUE(is_keyboard_key(Key::f10));
    EXPECT_FALSE(is_keyboard_key(Key::moved));
    EXPECT_FALSE(is_keyboard_key(Key::menu_entry));
    for (const char* button : {"001", "BAR", "GRA", "ES", "ESCX", ""}) EXPECT_EQ(key_named(button), std::nullopt) << button;
    // The comparison covers the whole text, so a trailing blank already makes it another code.
    EXPECT_FALSE(std::string_view("ESC ") == Key::escape);
}

// The first word alone does not settle the reply. SCREEN gives a key but SCREEN,RECOVER one
// character; HSMENU replies here only in its INPUT form; MODE is a question when nothing but
// blanks follows. In DISPLAY,INPUT the second word is just a name, so no reply is due.
TEST(ChannelCommands, ShapesAndHandlersOfTheCommandTable) {
    using S = ReplyShape;
    using C = Command;
    struct Case {
        const char* command;
        C command_kind;
        S shape;
    };
    const Case cases[] = {
        {"INPUT,AMOUNT,RC", C::input, S::key_then_value},
        {"INPUT,LISTA/RC", C::input, S::key_then_value},
        {"SCREEN,RC", C::screen, S::key},
        {"SCREEN,VERIFY,+", C::screen, S::key},
        {"SCREEN,INPUT/RC", C::screen, S::key},
        {"SCREEN,RECOVER,C,          3", C::screen_recover, S::one_char},
        {"RECOVER,FIELD,          2", C::recover, S::value},
        {"CURRENT", C::current, S::name_and_index},
        {"COORD,CUR,          1", C::coord, S::row_and_column},
        {"ZMENU,          1,RC", C::zmenu, S::key_then_item},
        {"MENU,          2,RC", C::menu, S::key_then_item},
        {"YMENU", C::ymenu, S::one_number},
        {"HSMENU,INPUT/RC", C::hsmenu_input, S::key_then_menu_code},
        {"HSMENU,NAME,GRMNUPRI.MNU", C::hsmenu, S::none},
        {"HSMENU,FIRST,S1", C::hsmenu, S::none},
        {"MODE", C::mode_query, S::video_mode},
        {"MODE,  ", C::mode_query, S::video_mode},
        {"MODE,16", C::mode, S::none},
        {"MODE,          3", C::mode, S::none},
        {"EXIT=RET=V,ESC=A", C::exit, S::none},
        {"OPTION,VERTICAL,YES", C::option_vertical, S::none},
        {"OPTION,INITIAL", C::option, S::none},
        {"DISPLAY,INPUT,=x", C::display, S::none},
        {"FROB,1", C::unknown, S::none},
        {"", C::unknown, S::none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(command_of(c.command), c.command_kind) << c.command;
        EXPECT_EQ(reply_shape(c.command), c.shape) << c.command;
    }
    EXPECT_FALSE(second_reply_follows(S::key_then_value, "ESC"));
    EXPECT_TRUE(second_reply_follows(S::key_then_item, "XXX"));
    EXPECT_FALSE(second_reply_follows(S::key_then_menu_code, "RET"));
    EXPECT_TRUE(second_reply_follows(S::key_then_menu_code, "*M*"));
}

// Frames can arrive in pieces, so the decoder must remember a half-seen prefix. The input has two
// traps: the first of two 13 bytes is ordinary and the second starts a frame, and the closing 13
// FF x never becomes a prefix, so its bytes must come out unchanged.
TEST(ChannelDecode, SplitAnywhereDecodesTheSame) {
    const std::string bytes = std::string("\x13\xFF\x01" "USE,A\r\n.AID\x01\r\nab\x13\x13\xFF\x01" "CLOSE\x01\x13\xFF") + "x\x13";
    std::string outside;
    const std::vector<std::string> whole = decode_frames(bytes, &outside);
    EXPECT_EQ(whole, (std::vector<std::string>{"USE,A.AID", "CLOSE"}));
    EXPECT_EQ(outside, "ab\x13\x13\xFFx\x13");
    for (std::size_t piece = 1; piece < bytes.size(); ++piece) {
        struct Collect : FrameSink {
            std::string seen;
            void command(std::string text) override { seen += "[" + text + "]"; }
            void outside(std::string_view b) override { seen += b; }
            void line_end() override { seen += '|'; }
        } collect;
        // The decoder carries state from one feed to the next, so each piece size starts with a
        // new one.
        FrameDecoder decoder;
        for (std::size_t at = 0; at < bytes.size(); at += piece) decoder.feed(std::string_view(bytes).substr(at, piece), collect);
        // The last 13 could still have begun a prefix; finish marks the end of input, after which
        // it must have been handed over.
        decoder.finish(collect);
        // The single bar is the CR LF between the frames; the one inside USE,A.AID is not
        // reported.
        EXPECT_EQ(collect.seen, "[USE,A.AID]|ab\x13[CLOSE]\x13\xFFx\x13") << piece;
    }
}

// Replies come through a read buffer: lines longer than the buffer, CR LF,
// empty lines and a last line without its line end all read as sent.
TEST(StdioReplies, LinesReadThroughTheBufferAreTheLinesSent) {
    const std::string long_line(5000, 'x');
    const std::string sent = "ESC\r\n" + long_line + "\n\n  12.5\r\nlast";
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Nothing reads yet, so the pipe has to hold the whole text, a little over 5000 bytes, or this
    // write would block.
    ASSERT_EQ(::write(fds[1], sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    ::close(fds[1]);
    // Descriptor 0 belongs to the whole test process, so a copy is kept and put back before the
    // result is checked.
    const int saved_stdin = ::dup(0);
    ::dup2(fds[0], 0);
    ::close(fds[0]);

    StdioTransport t;
    std::vector<std::string> lines;
    // The loop ends because the write end is already closed; while it stayed open, read_line would
    // wait for more.
    for (std::string line; t.read_line(line);) lines.push_back(line);
    ::dup2(saved_stdin, 0);
    ::close(saved_stdin);
    EXPECT_EQ(lines, (std::vector<std::string>{"ESC", long_line, "", "  12.5", "last"}));
}
