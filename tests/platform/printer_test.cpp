/*
 * Sends print jobs through platform::print_job and checks what arrives in the file, in the kept
 * copy or on the command's input. File targets get their name directly, while command targets go
 * through the same setting parser that has tests of its own. Expected failures come back as
 * message text, so a test can look for the words and names in it. The tests that write files run
 * inside a TempFolder, so a relative name such as PRN lands in a fresh current folder.
 */
#include "platform/printer.hpp"

#include <sys/resource.h>

#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "test_support/temp_folder.hpp"

using platform::PrinterError;
using platform::PrinterTarget;
using test_support::ScopedEnv;
using test_support::TempFolder;

namespace {

PrinterTarget file_target(std::string name) {
    PrinterTarget t;
    t.file = std::move(name);
    return t;
}

PrinterTarget command_target(std::string setting) { return platform::parse_printer_setting(setting); }

// Turns a PrinterError into its message; an empty result means the job went through, and any other
// type of exception escapes and fails the test.
std::string error_of(const PrinterTarget& target, std::string_view bytes) {
    try {
        platform::print_job(target, bytes);
    } catch (const PrinterError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(PrinterSetting, NamesTheFileOrTheCommand) {
    struct Case {
        std::optional<std::string> value;
        PrinterTarget::Kind kind;
        std::string file;
        std::vector<std::string> command;
    };
    // An unset and an empty value both select the file PRN. After a bar, words are split at runs
    // of blanks and tabs, and the file field keeps its default PRN, which is compared for commands
    // too.
    const Case cases[] = {
        {std::nullopt, PrinterTarget::Kind::file, "PRN", {}},
        {"", PrinterTarget::Kind::file, "PRN", {}},
        {"/var/spool/report.prn", PrinterTarget::Kind::file, "/var/spool/report.prn", {}},
        {"|lp -o landscape -o cpi=17", PrinterTarget::Kind::command, "PRN",
         {"lp", "-o", "landscape", "-o", "cpi=17"}},
        {"|  lpr   -P\tdesk ", PrinterTarget::Kind::command, "PRN", {"lpr", "-P", "desk"}},
    };
    for (const auto& c : cases) {
        const auto t = platform::parse_printer_setting(c.value);
        EXPECT_EQ(t.kind, c.kind) << c.value.value_or("(unset)");
        EXPECT_EQ(t.file, c.file) << c.value.value_or("(unset)");
        EXPECT_EQ(t.command, c.command) << c.value.value_or("(unset)");
    }
    EXPECT_THROW(platform::parse_printer_setting(std::string("|   ")), PrinterError);
}

TEST(PrinterSetting, ComesFromSuitePrinter) {
    ScopedEnv printer("SUITE_PRINTER", "|lp -d office");
    const auto t = platform::printer_target();
    EXPECT_EQ(t.kind, PrinterTarget::Kind::command);
    EXPECT_EQ(t.command, (std::vector<std::string>{"lp", "-d", "office"}));
}

TEST(PrinterFile, JobsAreAppendedAfterWhatTheFileHeld) {
    TempFolder dir;
    TempFolder::write("PRN", "old report\r\n");
    // The length is given because the string would otherwise stop at the zero byte: 5 letters,
    // NUL, escape and form feed make 8 bytes.
    platform::print_job(file_target("PRN"), std::string("first\0\x1b\x0c", 8));
    platform::print_job(file_target("PRN"), "second\r\n");
    EXPECT_EQ(TempFolder::read("PRN"), "old report\r\n" + std::string("first\0\x1b\x0c", 8) + "second\r\n");
}

TEST(PrinterCopy, EveryPrintedJobIsAlsoKeptForThePageAndAFailedCopyCostsThePrintNothing) {
    TempFolder dir;
    {
        ScopedEnv copy("SUITE_PRINT_COPY", "COPY.PRN");
        platform::print_job(file_target("PRN"), "first\x0c");
        platform::print_job(file_target("PRN"), "second\x0c");
    }
    EXPECT_EQ(TempFolder::read("COPY.PRN"), "first\x0csecond\x0c");
    ScopedEnv copy("SUITE_PRINT_COPY", "no/such/folder/COPY.PRN");
    EXPECT_NO_THROW(platform::print_job(file_target("PRN"), "third"));
    EXPECT_EQ(TempFolder::read("PRN"), "first\x0csecond\x0cthird");
}

TEST(PrinterFile, UnopenableFileIsAnErrorNamingIt) {
    TempFolder dir;
    const auto message = error_of(file_target("no/such/folder/PRN"), "x");
    EXPECT_NE(message.find("no/such/folder/PRN"), std::string::npos) << message;
    EXPECT_NE(message.find("cannot be opened"), std::string::npos) << message;
}

TEST(PrinterFile, FailedWriteLeavesTheEarlierContentIntact) {
    TempFolder dir;
    TempFolder::write("PRN", "old report\r\n");
    // A file-size limit makes the write fail half-way, like a full disk.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    // Only the soft limit is lowered, so an ordinary process can raise it again. PRN already holds
    // 12 bytes, so at most 88 of the 1000 fit below 100, and those must be gone again after the
    // failure.
    rlimit small = old_limit;
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    const auto message = error_of(file_target("PRN"), std::string(1000, 'x'));
    // The limit and the signal setting hold for the whole process, so both are restored before the
    // checks, which may write output of their own.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_NE(message.find("cannot be written"), std::string::npos) << message;
    EXPECT_EQ(TempFolder::read("PRN"), "old report\r\n");
}

TEST(PrinterCommand, BytesReachTheCommandsInputWithoutAShell) {
    TempFolder dir;
    // Shell syntax in the setting is passed as plain arguments.
    platform::print_job(command_target("|tee out;echo $HOME"), "line 1\r\n\x0c");
    // The setting splits at blanks into tee, out;echo and $HOME, so tee writes two files with
    // exactly those names.
    EXPECT_EQ(TempFolder::read("out;echo"), "line 1\r\n\x0c");
    EXPECT_EQ(TempFolder::read("$HOME"), "line 1\r\n\x0c");
}

TEST(PrinterCommand, FailuresAreErrorsNotCrashes) {
    struct Case {
        std::string setting;
        std::size_t bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"|no-such-print-command-here -x", 10, "no-such-print-command-here cannot be started"},
        {"|false", 10, "false ended with status 1"},
        // Far more than a pipe holds: the command exits without reading.
        {"|true", 1 << 20, "true stopped reading"},
    };
    for (const auto& c : cases) {
        const auto message = error_of(command_target(c.setting), std::string(c.bytes, 'x'));
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.setting << ": " << message;
    }
}
