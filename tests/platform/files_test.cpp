/*
 * Checks the file layer on real files in a temporary folder that is also the working folder, so
 * plain names in the tests land there. Names are first resolved from their DOS form, without
 * regard to case and through the drive map, and reading, deleting and replacing all build on that
 * lookup. The later tests cover replacing a file as a whole, the fixed-size records and their
 * fields, and the removal of leftover temporaries. Failures are expected as FileError, or as false
 * or an empty result from the lookups.
 */
#include "platform/files.hpp"
#include "platform/safe_files.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "test_support/file_size_limit.hpp"
#include "test_support/temp_folder.hpp"

namespace fs = std::filesystem;
using test_support::ScopedEnv;
using test_support::TempFolder;

namespace {

class FilesTest : public ::testing::Test {
protected:
    TempFolder dir;
};

}  // namespace

TEST_F(FilesTest, ExistingFileIsFoundIgnoringCaseNewFileIsUpperCase) {
    TempFolder::write("company.dat", "x");
    EXPECT_TRUE(platform::file_exists("COMPANY.DAT     "));
    // Trailing blanks of a padded name are dropped, and an existing file keeps its own spelling. A
    // name that matches nothing still resolves, to upper case, so a result here does not mean that
    // the file exists.
    EXPECT_EQ(platform::resolve_dos_name("COMPANY.DAT     "), fs::path("company.dat"));
    EXPECT_EQ(platform::resolve_dos_name("decfor.oth"), fs::path("DECFOR.OTH"));
    EXPECT_FALSE(platform::file_exists("DECFOR.OTH"));
}

TEST_F(FilesTest, UpperCaseSpellingWinsWhenSeveralMatch) {
    TempFolder::write("Company.dat", "a");
    TempFolder::write("COMPANY.DAT", "b");
    // The name asked for matches neither spelling exactly, so the choice must come from the
    // upper-case rule and not from the order of the folder listing.
    EXPECT_EQ(platform::resolve_dos_name("company.DAT"), fs::path("COMPANY.DAT"));
}

// More entries than one read of the folder returns: every spelling is seen.
TEST_F(FilesTest, OtherSpellingIsFoundInALargeFolder) {
    TempFolder::write("decfor.oth", "x");  // first made: listed last where the newest come first
    for (int i = 0; i < 1500; ++i) TempFolder::write("filler-with-a-long-name-" + std::to_string(i) + ".txt", "");
    EXPECT_EQ(platform::resolve_dos_name("DECFOR.OTH"), fs::path("decfor.oth"));
    // Opening goes through the same search, and the caller owns the descriptor and has to close
    // it.
    const int fd = platform::open_existing_regular_file("DECFOR.OTH");
    EXPECT_GE(fd, 0);
    if (fd >= 0) ::close(fd);
}

TEST_F(FilesTest, DriveLetterGoesThroughTheDriveMap) {
    fs::create_directory("floppy");
    TempFolder::write("floppy/Company.Dat", "x");
    // The drive letter itself may be in either case. The mapped folder is used as given, and only
    // the file name is matched or put in upper case.
    ScopedEnv drive("SUITE_DRIVE_A", (dir.path() / "floppy").string());
    EXPECT_TRUE(platform::file_exists("a:COMPANY.DAT"));
    EXPECT_EQ(platform::resolve_dos_name("A:COMPANY.EST"), dir.path() / "floppy" / "COMPANY.EST");
}

TEST_F(FilesTest, UnusableNamesFailTheExistenceTest) {
    test_support::ScopedEnv unmapped("SUITE_DRIVE_Z", std::nullopt);
    // The file is there so that a name wrongly cut down to COMPANY.DAT would be found. A bad
    // drive, a blank name, a folder part, ".." or a drive without a name must all fail before
    // that.
    TempFolder::write("COMPANY.DAT", "x");
    for (const char* name : {"Z:COMPANY.DAT", "1:COMPANY.DAT", " :COMPANY.DAT", "", "                ", "../COMPANY.DAT",
                             "sub/COMPANY.DAT", "..", "A:"}) {
        EXPECT_FALSE(platform::file_exists(name)) << name;
        EXPECT_FALSE(platform::resolve_dos_name(name)) << name;
    }
    // The lookups answer quietly, but reading has no empty answer to give and throws.
    EXPECT_THROW(platform::read_whole_file("Z:COMPANY.DAT"), platform::FileError);
}

// The result tells whether a file was removed, so a second delete returns false and does not
// throw.
TEST_F(FilesTest, DeleteRemovesOnlyExistingFiles) {
    TempFolder::write("G.TMP", "x");
    EXPECT_TRUE(platform::delete_file("g.tmp"));
    EXPECT_FALSE(fs::exists("G.TMP"));
    EXPECT_FALSE(platform::delete_file("G.TMP"));
}

TEST_F(FilesTest, ReplaceCreatesUpperCaseFileAndKeepsExistingNameAndPermissions) {
    platform::replace_file_atomically("new.est", "abc");
    EXPECT_EQ(TempFolder::read("NEW.EST"), "abc");

    TempFolder::write("company.est", "old");
    ::chmod("company.est", 0640);
    // The new contents go in under the old lower-case name. The permissions have to be carried
    // over as well, or the file would end up with the default ones.
    platform::replace_file_atomically("COMPANY.EST", "new contents");
    EXPECT_EQ(TempFolder::read("company.est"), "new contents");
    struct stat st {};
    ASSERT_EQ(::stat("company.est", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // NEW.EST and company.est make two entries, and a forgotten temporary would be a third.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2) << "no temporary left";
}

// A write that runs out of room (here: the file-size limit) must leave the
// old file as it was and no temporary behind.
TEST_F(FilesTest, FailedReplaceLeavesOldFileByteIdentical) {
    const std::string old(100, '\x7F');
    TempFolder::write("COMPANY.DAT", old);
    {
        // The limit of 50 bytes stops the 200-byte write partway. The inner scope keeps it to this
        // one call, so the checks that follow run without it.
        test_support::FileSizeLimit limit(50);
        EXPECT_THROW(platform::replace_file_atomically("COMPANY.DAT", std::string(200, 'n')), platform::FileError);
    }
    EXPECT_EQ(TempFolder::read("COMPANY.DAT"), old);
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST_F(FilesTest, ReplaceRefusesWhatIsNotARegularFile) {
    fs::create_directory("COMPANY.DAT");
    EXPECT_THROW(platform::replace_file_atomically("COMPANY.DAT", "x"), platform::FileError);
    EXPECT_TRUE(fs::is_directory("COMPANY.DAT"));
}

TEST_F(FilesTest, BinaryRecordsAreFortyEightBytesAndAMissingRecordNamesFileAndRecord) {
    // 106 bytes hold two whole records and 10 bytes over, and the incomplete tail is not counted.
    // Records are numbered from 1, so byte 48 is the first byte of record 2 and record 0 is
    // refused.
    std::string bytes(48 * 2 + 10, '\0');
    bytes[48] = 'R';
    TempFolder::write("COMPANY.DAT", bytes);
    platform::BinaryRecordFile file("COMPANY.DAT     ");
    EXPECT_EQ(file.record_count(), 2u);
    EXPECT_EQ(file.record(2)[0], 'R');
    EXPECT_EQ(file.display_name(), "COMPANY.DAT");
    try {
        (void)file.record(3);
        FAIL() << "record 3 should be missing";
    } catch (const platform::FileError& e) {
        EXPECT_NE(std::string(e.what()).find("COMPANY.DAT"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("record 3"), std::string::npos);
    }
    EXPECT_THROW((void)file.record(0), platform::FileError);
    EXPECT_THROW(platform::BinaryRecordFile("MISSING.DAT"), platform::FileError);
}

TEST(RecordValues, DoublesAreLittleEndianAndTextIsBlankPadded) {
    std::string record(48, '\0');
    // Doubles are addressed by index, eight bytes each, so index 1 is bytes 8 to 15. Text fields
    // below are addressed by byte offset and width.
    platform::put_double(record, 1, 1.0);
    EXPECT_EQ(record.substr(8, 8), std::string("\0\0\0\0\0\0\xF0\x3F", 8));
    EXPECT_EQ(platform::get_double(record, 1), 1.0);
    platform::put_text(record, 16, 6, "ABC");
    EXPECT_EQ(platform::get_text(record, 16, 6), "ABC   ");
    // Text that is too long is cut to the field: only W and X are written, and the C from before
    // stays.
    platform::put_text(record, 16, 2, "WXYZ");
    EXPECT_EQ(platform::get_text(record, 16, 6), "WXC   ") << "only the field's width is written";
    // Index 6 would need bytes 48 to 55 of a 48-byte record, and the text field after it would end
    // at byte 49.
    EXPECT_THROW(platform::get_double(record, 6), std::out_of_range);
    EXPECT_THROW(platform::put_text(record, 40, 9, "x"), std::out_of_range);
}

TEST_F(FilesTest, AFolderIsNotReadAsAnEmptyFile) {
    fs::create_directory("DECFOR.TXT");
    EXPECT_THROW(platform::read_whole_file("DECFOR.TXT"), platform::FileError);
    EXPECT_FALSE(platform::file_exists("DECFOR.TXT"));
}

TEST_F(FilesTest, WholeFileReadsEveryByteAndRefusesWhatIsNoFile) {
    std::string bytes;
    // 7 and 256 have no common factor, so the bytes run through all 256 values over and over.
    for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7 % 256);  // NULs, 0x1A, CR, LF
    for (const std::string& content : {std::string(), std::string("\0", 1), bytes}) {
        TempFolder::write("COMPANY.DAT", content);
        // Compared inside EXPECT_TRUE so that a failure prints the size and not the whole
        // contents.
        EXPECT_TRUE(platform::read_whole_file("COMPANY.DAT") == content) << content.size() << " bytes";
    }
    // A plain open of a pipe for reading blocks until a writer comes, which would hang the
    // program.
    ASSERT_EQ(::mkfifo("DECFOR.FUT", 0600), 0);
    try {
        platform::read_whole_file("DECFOR.FUT");  // must not wait for a writer
        ADD_FAILURE() << "a named pipe was read";
    } catch (const platform::FileError& e) {
        EXPECT_STREQ(e.what(), "DECFOR.FUT: not a regular file");
    }
}

TEST_F(FilesTest, ReplacingALinkedFileKeepsTheLink) {
    fs::create_directory("shared");
    TempFolder::write("shared/COMPANY.DAT", "old");
    fs::create_symlink("shared/COMPANY.DAT", "COMPANY.DAT");
    // Renaming a new file onto the link's own name would turn the link into a separate copy. The
    // link must be followed first, so that the shared file is the one replaced.
    platform::replace_file_atomically("COMPANY.DAT", "new");
    EXPECT_TRUE(fs::is_symlink("COMPANY.DAT"));
    EXPECT_EQ(TempFolder::read("shared/COMPANY.DAT"), "new");
}

TEST_F(FilesTest, OnlyOurTemporariesOfEndedProgramsAreRemoved) {
    const pid_t child = ::fork();
    // _exit leaves the child without running the test program's exit handlers or flushing its
    // copied output a second time. The wait that follows frees the process number, which would
    // otherwise still count as in use.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);  // a program that has ended
    const std::string dead = std::to_string(child), alive = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool removed;
    };
    // A leftover is removed when its name is a dot, a file name, the number of an ended process, a
    // counter and ".tmp", as in the first two rows. The others each break one part: a running
    // process, no leading dot, an empty file name, no counter, a capital ending, a ten-digit
    // number, a letter in the number, or a line break in the name.
    const Case cases[] = {
        {".COMPANY.DAT." + dead + ".0.tmp", true},
        {".A.B." + dead + ".12.tmp", true},
        {".COMPANY.DAT." + alive + ".0.tmp", false},
        {"COMPANY.DAT." + dead + ".0.tmp", false},
        {".." + dead + ".0.tmp", false},
        {".X." + dead + ".tmp", false},
        {".X." + dead + ".0.TMP", false},
        {".X.1234567890.0.tmp", false},
        {".X." + dead + "a.0.tmp", false},
        {".X\nY." + dead + ".0.tmp", false},
    };
    for (const Case& c : cases) TempFolder::write(c.name, "x");
    // The count covers removed files only, here the two rows marked true.
    EXPECT_EQ(platform::remove_stale_temporaries("."), 2);
    for (const Case& c : cases) EXPECT_EQ(fs::exists(c.name), !c.removed) << c.name;
}
