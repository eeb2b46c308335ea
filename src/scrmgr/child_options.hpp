// The command line of the screen manager: mode, drive map, program to run.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace scrmgr {

struct Options {
    enum class Mode { decode, script, interactive, web, serve, hash_password, version, help };
    Mode mode = Mode::interactive;
    std::string script_path;
    std::string screens_folder;             // interactive and web: where the libraries are
    std::string listen = "127.0.0.1:0";    // web: ADDRESS:PORT (port 0: any free one)
    bool listen_given = false;             // serve: --listen overrides the class file
    std::string class_file;                 // serve: the class file
    std::string folder;                     // the folder the program starts in (empty: ours)
    std::vector<std::string> environment;   // "SUITE_DRIVE_A=DIR", ...
    std::string program;
    std::vector<std::string> args;
};

// Parses argv; on a usage error returns nullopt and sets `error`.
std::optional<Options> parse_options(const std::vector<std::string>& argv, std::string& error);

extern const char* const usage_text;

// The drive letters the program will see set: SUITE_DRIVE_<L> of our own
// environment, then the --drive options, which win.
std::map<char, std::string> drive_map(const Options& options);

}  // namespace scrmgr
