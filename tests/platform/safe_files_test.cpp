// Saves in a folder that others share: planted links, owners and modes,
// locks, and the leftovers of interrupted saves.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support/other_user.hpp"
#include "platform/printer.hpp"
#include "platform/safe_files.hpp"
#include "test_support/temp_folder.hpp"

namespace fs = std::filesystem;
using test_support::OtherUser;
using test_support::TempFolder;

namespace {

// A file elsewhere that a planted link points to.
struct Victim {
    fs::path path;
    // Put in a subfolder so that a link in the current folder points outside it; the subfolder is
    // created first because writing a file does not create its parents.
    explicit Victim(const fs::path& folder) : path(folder / "elsewhere" / "victim") {
        fs::create_directories(path.parent_path());
        TempFolder::write(path, "victim's own bytes\n");
    }
    bool untouched() const { return TempFolder::read(path) == "victim's own bytes\n"; }
};

}  // namespace

TEST(SafeReplace, ALinkAtANameWeWriteIsFollowedOnlyWhenItAndItsTargetAreTheUsers) {
    const std::optional<OtherUser> other = test_support::other_user();
    struct Case {
        const char* name;
        platform::Links links;
        bool link_is_others, target_is_others;
        bool followed;
    };
    // With refuse, even a link is turned down whose two ends both belong to the user. With
    // own_only, one foreign owner, of the link or of the target, is enough for a refusal.
    const Case cases[] = {
        {"G.TMP", platform::Links::refuse, false, false, false},
        {"G1.HSD", platform::Links::refuse, false, false, false},
        {"COMPANY.EST", platform::Links::own_only, false, false, true},
        {"COMPANY.EST", platform::Links::own_only, true, false, false},
        {"SALES.WKS", platform::Links::own_only, false, true, false},
        {"SALES.WKS", platform::Links::own_only, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.link_is_others ? ", link of another user" : ", own link") +
                     (c.target_is_others ? ", target of another user" : ", own target"));
        if ((c.link_is_others || c.target_is_others) && !other) continue;  // needs a second user (root only)
        TempFolder dir;
        const Victim victim(dir.path());
        fs::create_symlink(victim.path, c.name);
        if (c.target_is_others) {
            ASSERT_EQ(::chown(victim.path.c_str(), other->uid, other->gid), 0);
        }
        if (c.link_is_others) {
            // lchown changes the link itself; chown would follow it and give away the victim
            // instead.
            ASSERT_EQ(::lchown(c.name, other->uid, other->gid), 0);
        }

        if (c.followed) {
            platform::replace_file_atomically(c.name, "new", c.links);
            EXPECT_EQ(TempFolder::read(victim.path), "new");
            EXPECT_TRUE(fs::is_symlink(c.name)) << "the user's own link survives";
        } else {
            EXPECT_THROW(platform::replace_file_atomically(c.name, "new", c.links), platform::FileRefused);
            EXPECT_TRUE(victim.untouched());
            EXPECT_TRUE(fs::is_symlink(c.name));
        }
    }
    if (!other) GTEST_SKIP() << "the cases with another user's link or file need root (useradd)";
}

TEST(SafeReplace, ALinkPlantedAtTheNameOfATemporaryIsNeverWrittenThrough) {
    TempFolder dir;
    const Victim victim(dir.path());
    // With process id 4321 the planted names are .COMPANY.DAT.4321.0.tmp to
    // .COMPANY.DAT.4321.2.tmp, the same pattern that remove_stale_temporaries recognises.
    for (int n = 0; n < 3; ++n)
        fs::create_symlink(victim.path, ".COMPANY.DAT." + std::to_string(::getpid()) + "." + std::to_string(n) + ".tmp");
    TempFolder::write("COMPANY.DAT", "old");
    platform::replace_file_atomically("COMPANY.DAT", "new");
    EXPECT_EQ(TempFolder::read("COMPANY.DAT"), "new");
    EXPECT_TRUE(victim.untouched());
}

// Who replaces the file, and what it looks like afterwards.
TEST(SafeReplace, OwnerGroupAndModeAreKeptAndAFileTheUserCannotWriteIsRefused) {
    const std::optional<OtherUser> other = test_support::other_user();
    TempFolder dir;
    ::chmod(dir.path().c_str(), 0777);  // a shared folder: everybody may create files in it
    struct Case {
        const char* what;
        bool owner_is_other;  // else root
        bool group_is_team;
        mode_t mode;
        bool replaced_by_other;  // else by root
        bool refused;
        const char* note;  // part of the note, "" when none
    };
    // The first case is refused even when root runs the test, whom the system would let write to a
    // 0444 file, so the refusal cannot rest on a failed open. In the last case, mode 0644 gives
    // the team no write bit.
    const Case cases[] = {
        {"read-only file of the user", false, false, 0444, false, true, ""},
        {"teammate's file replaced by root keeps its owner", true, true, 0640, false, false, ""},
        {"owner's team file replaced by the teammate keeps group and mode", false, true, 0660, true, false,
         "now belongs to suitetest:suiteteam"},
        {"a file the teammate may only read", false, true, 0644, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!other && (c.owner_is_other || c.group_is_team || c.replaced_by_other)) continue;
        // Each case starts with a new file; writing over the last one would keep its owner and
        // mode.
        fs::remove("COMPANY.EST");
        TempFolder::write("COMPANY.EST", "old");
        const uid_t uid = c.owner_is_other ? other->uid : 0;
        // The team's group when asked for, else the other user's own group, else group 0. The ids
        // are applied only when a second user exists; otherwise the file stays with whoever runs
        // the test.
        const gid_t gid = c.group_is_team ? other->team_gid : (c.owner_is_other ? other->gid : 0);
        if (other) {
            ASSERT_EQ(::chown("COMPANY.EST", uid, gid), 0);
        }
        ASSERT_EQ(::chmod("COMPANY.EST", c.mode), 0);
        const std::string note_wanted = c.note;

        // Answers with a number, so that the result can come back from the run as another user: 0
        // is done with the wanted note, 1 refused, 2 another file error, 3 a note present or
        // absent against expectation, 4 a note with other text.
        auto replace = [&]() -> int {
            try {
                const std::string note = platform::replace_file_atomically("COMPANY.EST", "new");
                // Needed beside the search below: every text contains the empty one, so an
                // unexpected note would pass that search when none is wanted.
                if (note_wanted.empty() != note.empty()) return 3;
                if (note.find(note_wanted) == std::string::npos) return 4;
                return 0;
            } catch (const platform::FileRefused&) {
                return 1;
            } catch (const platform::FileError&) {
                return 2;
            }
        };
        const int outcome = c.replaced_by_other ? test_support::run_as(*other, replace) : replace();
        EXPECT_EQ(outcome, c.refused ? 1 : 0);
        EXPECT_EQ(TempFolder::read("COMPANY.EST"), c.refused ? "old" : "new");
        struct stat st {};
        ASSERT_EQ(::stat("COMPANY.EST", &st), 0);
        if (other) {
            // Saving swaps in a new file, which belongs to whoever made it, and only a privileged
            // process may give it away. So the root-owned 0660 file ends up with the teammate as
            // owner, while root's replacement of the teammate's file keeps that teammate.
            EXPECT_EQ(st.st_uid, c.replaced_by_other && !c.refused ? other->uid : uid);
            EXPECT_EQ(st.st_gid, gid);
        }
        // The mask keeps the permission and set-id bits and drops the file type that st_mode also
        // carries.
        EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1) << "a temporary was left";
    if (!other) GTEST_SKIP() << "the cases with a teammate need root (useradd)";
}

TEST(PendingReplace, NothingIsReplacedUntilCommittedAndAnUncommittedTemporaryGoes) {
    TempFolder dir;
    TempFolder::write("COMPANY.DAT", "old dat");
    TempFolder::write("COMPANY.EST", "old est");
    {
        // Both replacements are pending side by side here. The end of the block destroys both
        // objects, and the checks after it depend on the uncommitted one having cleaned up in its
        // destructor.
        platform::PendingReplace est("COMPANY.EST", "new est");
        platform::PendingReplace dat("COMPANY.DAT", "new dat");
        EXPECT_EQ(TempFolder::read("COMPANY.EST"), "old est");
        est.commit();
        EXPECT_EQ(TempFolder::read("COMPANY.EST"), "new est");
    }  // dat never committed
    EXPECT_EQ(TempFolder::read("COMPANY.DAT"), "old dat");
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
}

TEST(FileIdentity, ChangesWhenTheFileIsReplacedOrRewritten) {
    TempFolder dir;
    TempFolder::write("COMPANY.DAT", "first");
    const auto loaded = platform::identity_of("COMPANY.DAT");
    ASSERT_TRUE(loaded);
    // The lower-case spelling finds the same file, so the identity does not depend on how the name
    // is typed.
    EXPECT_EQ(platform::identity_of("company.dat"), loaded);
    // The new content has 5 bytes like the old, so the size cannot be what tells the two apart.
    platform::replace_file_atomically("COMPANY.DAT", "other");
    EXPECT_NE(platform::identity_of("COMPANY.DAT"), loaded) << "a new inode";
    fs::remove("COMPANY.DAT");
    EXPECT_EQ(platform::identity_of("COMPANY.DAT"), std::nullopt);
}

TEST(FolderLock, ASecondHolderIsToldWhoHoldsTheFolderAndTheLockGoesWithItsHolder) {
    TempFolder dir;
    auto try_in_child = [] {
        const pid_t pid = ::fork();
        // The child leaves through _exit on each path, so it neither runs the TempFolder
        // destructor, which would delete the folder under the parent, nor goes on with the tests.
        // Its status is 0 when it got the lock, 1 when refused with the expected text, 2 for
        // another busy text and 3 for any other exception.
        if (pid == 0) {
            try {
                platform::FolderLock lock(".", "TRAVONAL");
                ::_exit(0);
            } catch (const platform::FolderBusy& e) {
                const std::string said = e.what();
                const std::string wanted = "in use by cashplan, pid " + std::to_string(::getppid()) + ", user ";
                ::_exit(said.starts_with(wanted) ? 1 : 2);
            } catch (...) {
                ::_exit(3);
            }
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WEXITSTATUS(status);
    };
    {
        platform::FolderLock lock(".", "cashplan");
        EXPECT_TRUE(fs::exists(platform::FolderLock::file_name));
        EXPECT_EQ(try_in_child(), 1) << "the second start must be refused, naming the holder";
    }
    EXPECT_FALSE(fs::exists(platform::FolderLock::file_name)) << "the lock file goes with its holder";
    EXPECT_EQ(try_in_child(), 0);
}

TEST(FolderLock, ALinkPlantedAsTheLockFileIsRefused) {
    TempFolder dir;
    const Victim victim(dir.path());
    fs::create_symlink(victim.path, std::string(platform::FolderLock::file_name));
    EXPECT_THROW(platform::FolderLock(".", "cashplan"), platform::FileError);
    EXPECT_TRUE(victim.untouched());
}

TEST(StaleTemporaries, OnlyOurOwnOfDeadProcessesAreRemoved) {
    TempFolder dir;
    // A child that has ended and been waited for leaves a process id no longer in use; before the
    // wait it would still exist as a zombie.
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const std::string dead_one = ".COMPANY.DAT." + std::to_string(dead) + ".0.tmp";
    const std::string live_one = ".G1.SVG." + std::to_string(::getpid()) + ".0.tmp";
    for (const std::string& name : {dead_one, live_one, std::string("NOTOURS.tmp"), std::string(".X.tmp")})
        TempFolder::write(name, "x");
    // Of the four names only the one of the ended process goes: the live one carries this
    // process's own id, and the other two have no process id in them.
    EXPECT_EQ(platform::remove_stale_temporaries("."), 1);
    EXPECT_FALSE(fs::exists(dead_one));
    EXPECT_TRUE(fs::exists(live_one));
    EXPECT_TRUE(fs::exists("NOTOURS.tmp"));
}

TEST(PrinterFile, ALinkAtThePrinterFileIsFollowedOnlyWhenItAndItsTargetAreTheUsers) {
    const std::optional<OtherUser> other = test_support::other_user();
    struct Case {
        bool link_is_others, target_is_others, followed;
    };
    for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(std::string(c.link_is_others ? "link of another user" : "own link") +
                     (c.target_is_others ? ", target of another user" : ", own target"));
        if ((c.link_is_others || c.target_is_others) && !other) continue;
        TempFolder dir;
        const Victim victim(dir.path());
        fs::create_symlink(victim.path, "PRN");
        if (c.target_is_others) {
            ASSERT_EQ(::chown(victim.path.c_str(), other->uid, other->gid), 0);
        }
        if (c.link_is_others) {
            ASSERT_EQ(::lchown("PRN", other->uid, other->gid), 0);
        }
        // Left at its defaults, which select the file PRN, the name of the link.
        platform::PrinterTarget prn;
        if (c.followed) {
            platform::print_job(prn, "report\n");
            EXPECT_EQ(TempFolder::read(victim.path), "victim's own bytes\nreport\n");
        } else {
            EXPECT_THROW(platform::print_job(prn, "report\n"), platform::PrinterError);
            EXPECT_TRUE(victim.untouched());
        }
    }
    if (!other) GTEST_SKIP() << "the cases with another user's link or file need root (useradd)";
}

TEST(PrinterCommand, ACommandThatNeverEndsIsStoppedAfterTheTimeLimit) {
    TempFolder dir;
    // One that never reads, and one that reads everything and then waits on
    // a child of its own: both are ended, with the child.
    TempFolder::write("hangs.sh", "#!/bin/sh\ncat > got.txt\nsleep 300 &\necho $! > child.pid\nwait\n");
    fs::permissions("hangs.sh", fs::perms::owner_all);
    for (const char* setting : {"|sleep 300", "|./hangs.sh"}) {
        SCOPED_TRACE(setting);
        platform::PrinterTarget target = platform::parse_printer_setting(std::string(setting));
        target.time_limit_seconds = 1;
        try {
            // The plain sleep never empties the pipe, so the writing itself has to obey the limit;
            // hangs.sh takes all 200000 bytes and then hangs, so the wait for its end has to obey
            // it too.
            platform::print_job(target, std::string(200000, 'x'));  // more than a pipe holds
            ADD_FAILURE() << "the print did not fail";
        } catch (const platform::PrinterError& e) {
            EXPECT_NE(std::string(e.what()).find("did not finish within 1 seconds"), std::string::npos) << e.what();
        }
    }
    const pid_t child = std::stoi(TempFolder::read("child.pid"));
    // Signal 0 only asks whether the process exists. A killed process stays visible until it is
    // reaped, so the loop allows up to 200 times 10 ms, about 2 seconds.
    for (int i = 0; i < 200 && ::kill(child, 0) == 0; ++i) ::usleep(10000);
    EXPECT_NE(::kill(child, 0), 0) << "the command's own child was left running";
}

TEST(PrinterSettings, TheTimeLimitIsWholeSeconds) {
    EXPECT_EQ(platform::print_time_limit(std::nullopt), 60);
    EXPECT_EQ(platform::print_time_limit(std::string("5")), 5);
    // 99999999999 is beyond the range of a 32-bit int; zero and negative limits are refused along
    // with fractions and words.
    for (const char* bad : {"0", "-1", "1.5", "ten", "99999999999"})
        EXPECT_THROW(platform::print_time_limit(std::string(bad)), platform::PrinterError) << bad;
}
