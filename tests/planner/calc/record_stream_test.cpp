// Reading a forms file front to back.
#include "calc_fixture.hpp"
#include "planner/calc/record_stream.hpp"
#include "platform/files.hpp"

using planner::RecordStream;

TEST(RecordStream, CrLfAndLfOnlyFilesReadAlikePaddedOrCut) {
    calc_test::TempDrive drive;
    const std::pair<const char*, std::string> files[] = {
        {"CRLF.TXT", "ab\r\ncdefgh\r\n\r\n"},
        {"LF.TXT", "ab\ncdefgh\n\n"},
        {"NOEND.TXT", "ab\r\ncdefgh\r\n\r\n\x1A"},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the reader opens the file.
        std::ofstream(drive.dir() / name, std::ios::binary) << bytes;
        RecordStream in(std::string("T:") + name, 4);
        EXPECT_EQ(in.next(), "ab  ");
        EXPECT_EQ(in.next(), "cdef");
        // An empty line is a record of blanks, not the end of the file.
        EXPECT_EQ(in.next(), "    ");
        // Neither the last line end nor the 0x1A after it yields another record.
        EXPECT_EQ(in.next(), std::nullopt);
    }
}

TEST(RecordStream, UnusableOrMissingFileIsAFileErrorNamingIt) {
    calc_test::TempDrive drive;
    try {
        RecordStream in("T:MISSING.TXT", 4);
        FAIL() << "no error";
    } catch (const platform::FileError& e) {
        // The message must carry the name as the caller gave it, with its drive letter.
        EXPECT_NE(std::string(e.what()).find("T:MISSING.TXT"), std::string::npos) << e.what();
    }
    EXPECT_THROW(RecordStream("Q:X.TXT", 4), platform::FileError);
}

TEST(RecordStream, LinesLongerThanTheBufferAreCutAndTheNextLineFollows) {
    calc_test::TempDrive drive;
    std::string bytes;
    // Each line has its own letter, so a remainder of a long line returned as a record would show
    // up as the wrong letter.
    for (int i = 0; i < 3; ++i) bytes += std::string(100000, static_cast<char>('a' + i)) + "\r\n";
    bytes += "xy";  // the last line without a line end
    std::ofstream(drive.dir() / "LONG.TXT", std::ios::binary) << bytes;
    RecordStream in("T:LONG.TXT", 5);
    EXPECT_EQ(in.next(), "aaaaa");
    EXPECT_EQ(in.next(), "bbbbb");
    EXPECT_EQ(in.next(), "ccccc");
    // A last line without a line end still counts and is padded to the width of 5.
    EXPECT_EQ(in.next(), "xy   ");
    EXPECT_EQ(in.next(), std::nullopt);
}
