// What both faces (terminal and web) need around the shared command core:
// finding and loading the screen files, writing to the program, stopping it.
#pragma once

#include "scrmgr/child_options.hpp"
#include "scrmgr/screen_library.hpp"

#include <string>
#include <string_view>
#include <sys/types.h>

namespace scrmgr {

// --screens, else the installed screen files (PREFIX/share/cashplan/screens).
std::string screens_folder(const Options& options);
// Every .LBR, .MNU and .AID file of `folder`; throws naming what is wrong.
void load_libraries(ScreenLibrary& library, const std::string& folder);
// False when the program stopped reading.
bool write_all(int fd, std::string_view bytes);
// One read of what the program wrote, when poll says `fd` is readable: the
// bytes go onto `pending` (true when there were some); `closed` is set when
// the program's output has ended or cannot be read any more.
bool read_child_output(int fd, std::string& pending, bool& closed);
// What the program writes on standard error, kept (up to 64 KiB) to be
// shown once the display is free again.
class ChildErrors {
public:
    explicit ChildErrors(int fd) : fd_(fd) {}
    ~ChildErrors();
    ChildErrors(const ChildErrors&) = delete;
    ChildErrors& operator=(const ChildErrors&) = delete;
    int fd() const { return fd_; }  // -1 once the program closed it
    void read_some();               // when poll says fd() is readable
    // What is still unread, without waiting (a program it started may
    // still hold the pipe open); closes it.
    void drain();
    const std::string& text() const { return text_; }

private:
    void keep(const char* bytes, ssize_t n);
    int fd_;
    std::string text_;
};

// A folder only this user can enter (mkdtemp makes it 0700), for a
// program's chart socket and printout copy; removed with everything in it.
class PrivateFolder {
public:
    explicit PrivateFolder(const std::string& prefix);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Asks the program to stop; one that does not within two seconds is killed.
// The exit status is left for the caller to collect.
void stop_child(int pid);

}  // namespace scrmgr
