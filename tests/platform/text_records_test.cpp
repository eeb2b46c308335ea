// Text record files read front to back.
#include "platform/text_records.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/files.hpp"
#include "test_support/temp_folder.hpp"

namespace fs = std::filesystem;
using platform::TextRecordFile;
using test_support::TempFolder;

namespace {

class TextRecords : public ::testing::Test {
protected:
    TempFolder dir;
};

}  // namespace

TEST_F(TextRecords, CrLfAndLfOnlyFilesReadAlike) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"fixed CR LF", "ABCDE\r\nFGHIJ\r\nKLMNO\r\n"},
        {"LF only", "ABCDE\nFGHIJ\nKLMNO\n"},
        {"short lines, no final line end", "ABCDE\r\nFGHIJ\nKLMNO"},
        {"DOS end-of-file mark", "ABCDE\r\nFGHIJ\r\nKLMNO\r\n\x1A"},
    };
    for (const auto& c : cases) {
        TempFolder::write("DECFOR.TXT", c.bytes);
        TextRecordFile file("decfor.txt", 5);
        EXPECT_EQ(file.next(), "ABCDE") << c.what;
        EXPECT_EQ(file.next(), "FGHIJ") << c.what;
        EXPECT_EQ(file.next(), "KLMNO") << c.what;
        EXPECT_EQ(file.next(), std::nullopt) << c.what;
        EXPECT_EQ(file.next(), std::nullopt) << c.what;
    }
}

TEST_F(TextRecords, RecordsArePaddedOrCutToTheRecordLength) {
    TempFolder::write("DECFOR.FUT", "AB\r\n\r\nABCDEFGH\n");
    TextRecordFile file("DECFOR.FUT", 4);
    EXPECT_EQ(file.next(), "AB  ");
    EXPECT_EQ(file.next(), "    ");
    EXPECT_EQ(file.next(), "ABCD");
    EXPECT_EQ(file.next(), std::nullopt);
}

TEST_F(TextRecords, EmptyFilesHoldNoRecords) {
    for (const std::string bytes : {"", "\x1A"}) {
        TempFolder::write("DECFOR.OTH", bytes);
        TextRecordFile file("DECFOR.OTH", 50);
        EXPECT_EQ(file.next(), std::nullopt) << bytes.size();
    }
}

// The buffer is 64 KiB: a record never needs more, whatever the line.
TEST_F(TextRecords, LinesLongerThanTheBufferAreCutAndTheNextLineFollows) {
    std::string bytes;
    for (int i = 0; i < 3; ++i) bytes += std::string(100000, static_cast<char>('a' + i)) + "\r\n";
    bytes += "xy";  // the last line without a line end
    TempFolder::write("LONG.TXT", bytes);
    TextRecordFile file("LONG.TXT", 5);
    EXPECT_EQ(file.next(), "aaaaa");
    EXPECT_EQ(file.next(), "bbbbb");
    EXPECT_EQ(file.next(), "ccccc");
    EXPECT_EQ(file.next(), "xy   ");
    EXPECT_EQ(file.next(), std::nullopt);
}

// A file of some megabytes is read ahead by a second thread, each part by
// whichever thread gets to it first: every record comes out as from a small
// file, in order, whatever the lines' lengths and ends, and a file left
// half read is let go at once.
TEST_F(TextRecords, LargeFilesReadAsSmallOnesWhicheverThreadReadsAhead) {
    std::string bytes;
    std::vector<std::string> expected;
    for (int i = 0; i < 30000; ++i) {
        std::string line = std::to_string(i) + std::string(static_cast<std::size_t>(i * 7919 % 90), 'a' + i % 26);
        if (i % 7000 == 6999) line += std::string(70000, 'z');  // longer than the buffer
        bytes += line + (i % 3 == 0 ? "\n" : "\r\n");
        line.resize(50, ' ');
        expected.push_back(line);
    }
    ASSERT_GT(bytes.size(), 1u << 20);
    TempFolder::write("LARGE.TXT", bytes);
    for (int run = 0; run < 5; ++run) {
        TextRecordFile file("LARGE.TXT", 50);
        for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(file.next(), expected[i]) << "record " << i;
        EXPECT_EQ(file.next(), std::nullopt);
        EXPECT_EQ(file.next(), std::nullopt);
    }
    for (std::size_t stop : {std::size_t{5000}, std::size_t{20000}}) {
        TextRecordFile file("LARGE.TXT", 50);
        for (std::size_t i = 0; i < stop; ++i) ASSERT_EQ(file.next(), expected[i]) << "record " << i;
    }
}

TEST_F(TextRecords, MissingUnusableOrFolderIsAFileErrorNamingIt) {
    fs::create_directory("DECFOR.TXT");
    for (const char* name : {"MISSING.TXT", "Q:X.TXT", "DECFOR.TXT"}) {
        try {
            TextRecordFile file(name, 4);
            ADD_FAILURE() << name << ": no error";
        } catch (const platform::FileError& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

// The calculation looks each forms file up once: what is not a readable
// regular file is absent, not an error, and no lookup blocks.
TEST_F(TextRecords, OpenIfPresentFindsRegularFilesOnlyAndAnySpelling) {
    fs::create_directory("FOLDER.TXT");
    ASSERT_EQ(::mkfifo("PIPE.TXT", 0600), 0);
    TempFolder::write("lower.txt", "ABC\r\n");
    TempFolder::write("DECFOR.TXT", "XYZ\r\n");
    for (const char* name : {"MISSING.TXT", "Q:X.TXT", "FOLDER.TXT", "PIPE.TXT", "", "A/B.TXT"})
        EXPECT_FALSE(TextRecordFile::open_if_present(name, 3)) << name;
    for (const auto& [name, first] : {std::pair{"LOWER.TXT", "ABC"}, {"decfor.txt", "XYZ"}, {"DECFOR.TXT  ", "XYZ"}}) {
        auto file = TextRecordFile::open_if_present(name, 3);
        ASSERT_TRUE(file) << name;
        EXPECT_EQ(file->next(), first) << name;
        EXPECT_EQ(file->next(), std::nullopt) << name;
    }
}

TEST_F(TextRecords, OpenIfPresentReportsAFileThatCannotBeRead) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    TempFolder::write("LOCKED.TXT", "ABC\r\n");
    fs::permissions("LOCKED.TXT", fs::perms::none);
    try {
        (void)TextRecordFile::open_if_present("LOCKED.TXT", 3);
        ADD_FAILURE() << "no error";
    } catch (const platform::FileError& e) {
        EXPECT_NE(std::string(e.what()).find("LOCKED.TXT: cannot open"), std::string::npos) << e.what();
    }
}
