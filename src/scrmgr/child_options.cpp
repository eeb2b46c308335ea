/*
 * Turns the command line into an Options value and works out which folder each drive letter stands
 * for. parse_options reads options up to the first word that is not one, takes that word as the
 * program and the rest as its arguments, then checks that the chosen mode fits what was given.
 * Settings for the program are collected in Options::environment as NAME=VALUE strings, in the
 * order they were given, and drive_map later reads them on top of the process's own environment.
 */
#include "scrmgr/child_options.hpp"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <unistd.h>

namespace scrmgr {

// The pointer itself is const, so it would be local to this file without the extern declaration in
// the header.
const char* const usage_text =
    "usage: scrmgr [--screens DIR] [--drive A=DIR]... PROGRAM [ARGS]\n"
    "       scrmgr --script FILE [--drive A=DIR]... PROGRAM [ARGS]\n"
    "       scrmgr --web [--listen ADDRESS:PORT] [--screens DIR] [--drive A=DIR]... PROGRAM [ARGS]\n"
    "       scrmgr --serve CLASS_FILE [--listen ADDRESS:PORT] [--screens DIR]\n"
    "       scrmgr --hash-password\n"
    "       scrmgr --decode < OUTPUT\n"
    "       scrmgr --help | --version\n"
    "Runs PROGRAM (cashplan, TRAVONAL) and shows its screens on the terminal,\n"
    "serves them to a browser, answers its reads from a reply script, or decodes\n"
    "a recorded output.\n"
    "\n"
    "options:\n"
    "  --screens DIR           folder of the screen libraries (default: beside the program)\n"
    "  --drive A=DIR           drive letter A: stands for folder DIR (sets SUITE_DRIVE_A)\n"
    "  --web                   serve the screens to a browser; prints the address to open\n"
    "  --listen ADDRESS:PORT   where --web listens (default 127.0.0.1 and any free port)\n"
    "  --serve CLASS_FILE      serve a whole class: team logins, one program per team\n"
    "  --hash-password         read a password (echo off), print its hash for a class file\n"
    "  --script FILE           answer every read from FILE, print the transcript\n"
    "  --decode                print the commands of a recorded output, one a line\n"
    "  --help                  print this help and end\n"
    "  --version               print the version and end\n"
    "\n"
    "settings (environment variables, passed on to PROGRAM):\n"
    "  SUITE_DRIVE_<L>=DIR     folder that drive letter L: stands for\n"
    "  SUITE_SCREEN            set to interactive (web) for PROGRAM by the terminal (web) manager\n"
    "  SUITE_RECONNECT_SECONDS --web: how long a lost page may take to come back (600)\n"
    "  SUITE_SHARE_DIR         folder of screens/ instead of ../share/cashplan beside scrmgr\n"
    "  ESCDELAY                milliseconds the terminal waits after Esc (short is best)\n";

namespace {

// "a=/srv/x" becomes "SUITE_DRIVE_A=/srv/x". The minimum of three characters refuses "A=", so an
// empty folder cannot be set this way.
std::optional<std::string> drive_setting(const std::string& recipe) {
    if (recipe.size() < 3 || recipe[1] != '=' || !std::isalpha(static_cast<unsigned char>(recipe[0]))) return std::nullopt;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(recipe[0])));
    return std::string("SUITE_DRIVE_") + letter + "=" + recipe.substr(2);
}

// The programs find their graph program along PATH; the folder they came
// from goes at its end, so HSGRUN.EXE beside them is found without the user
// touching PATH, and the user's own PATH still wins.
std::optional<std::string> path_with_program_folder(const std::string& program) {
    // A name without a slash is looked up along PATH, so there is no folder to read off it.
    if (program.find('/') == std::string::npos) return std::nullopt;
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(program, ec).parent_path();
    if (ec) return std::nullopt;
    const char* path = std::getenv("PATH");
    // An unset or empty PATH gets no colon in front of the folder, since an empty PATH entry would
    // mean the current directory.
    std::string value = path != nullptr && *path != '\0' ? std::string(path) + ":" : std::string();
    return "PATH=" + value + folder.lexically_normal().string();
}

}  // namespace

// Later entries replace earlier ones for the same letter, so reading our own environment first is
// what lets --drive win. Entries with other names, such as the PATH setting added by
// parse_options, are passed over.
std::map<char, std::string> drive_map(const Options& options) {
    std::map<char, std::string> drives;
    auto take = [&](std::string_view entry) {
        constexpr std::string_view prefix = "SUITE_DRIVE_";
        // The prefix has 12 characters, so the letter is at index 12 and '=' must be at 13. A
        // longer name such as SUITE_DRIVE_AB fails that test.
        if (!entry.starts_with(prefix) || entry.size() < prefix.size() + 2 || entry[prefix.size() + 1] != '=') return;
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(entry[prefix.size()])));
        if (!std::isalpha(static_cast<unsigned char>(letter))) return;
        std::string folder(entry.substr(prefix.size() + 2));
        // An empty value takes the letter out again instead of mapping it to an empty folder.
        if (folder.empty()) drives.erase(letter);
        else drives[letter] = folder;
    };
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) take(*e);
    for (const std::string& e : options.environment) take(e);
    return drives;
}

// When several mode options are given, the last one decides. Errors are reported through the
// return value and `error`; nothing is printed here.
std::optional<Options> parse_options(const std::vector<std::string>& argv, std::string& error) {
    Options o;
    bool listen_given = false;
    std::size_t i = 1;
    // Steps i onto the value, so the loop's own increment then goes to the next option. The next
    // word is taken whatever it looks like, even if it starts with '-'.
    auto value_of = [&](const std::string& option) -> std::optional<std::string> {
        if (i + 1 >= argv.size()) {
            error = option + " needs a value";
            return std::nullopt;
        }
        return argv[++i];
    };
    for (; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        if (a == "--version") {
            // Version and help return at once, so words after them are not looked at and the
            // checks below do not apply.
            o.mode = Options::Mode::version;
            return o;
        } else if (a == "--help" || a == "-h") {
            o.mode = Options::Mode::help;
            return o;
        } else if (a == "--decode") {
            o.mode = Options::Mode::decode;
        } else if (a == "--script") {
            auto v = value_of(a);
            if (!v) return std::nullopt;
            o.mode = Options::Mode::script;
            o.script_path = *v;
        } else if (a == "--web") {
            o.mode = Options::Mode::web;
        } else if (a == "--serve") {
            auto v = value_of(a);
            if (!v) return std::nullopt;
            o.mode = Options::Mode::serve;
            o.class_file = *v;
        } else if (a == "--hash-password") {
            o.mode = Options::Mode::hash_password;
        } else if (a == "--listen") {
            auto v = value_of(a);
            if (!v) return std::nullopt;
            o.listen = *v;
            listen_given = true;
        } else if (a == "--screens") {
            auto v = value_of(a);
            if (!v) return std::nullopt;
            o.screens_folder = *v;
        } else if (a == "--drive") {
            auto v = value_of(a);
            if (!v) return std::nullopt;
            auto setting = drive_setting(*v);
            if (!setting) {
                error = "--drive wants LETTER=FOLDER, not " + *v;
                return std::nullopt;
            }
            // A repeated letter is kept twice; drive_map lets the later entry win.
            o.environment.push_back(*setting);
        } else if (a == "--") {
            // Steps past the "--" itself, so the word after it is the program even if its name
            // starts with '-'.
            ++i;
            break;
        } else if (a.starts_with("-") && a.size() > 1) {
            error = "unknown option " + a;
            return std::nullopt;
        } else {
            break;
        }
    }
    // For scrmgr --drive A=/d cashplan -x the loop stops at i = 3: the program is cashplan and its
    // arguments are just -x, which is never tested as an option of ours.
    if (i < argv.size()) {
        o.program = argv[i];
        o.args.assign(argv.begin() + static_cast<long>(i) + 1, argv.end());
        if (auto path = path_with_program_folder(o.program)) o.environment.push_back(*path);
    }
    o.listen_given = listen_given;
    // Checked only after the loop, because --listen may come before the --web or --serve it
    // belongs to.
    if (listen_given && o.mode != Options::Mode::web && o.mode != Options::Mode::serve) {
        error = "--listen goes with --web or --serve";
        return std::nullopt;
    }
    // These two modes return here, ahead of the test below that demands a program.
    if (o.mode == Options::Mode::serve || o.mode == Options::Mode::hash_password) {
        if (!o.program.empty()) {
            error = "--serve and --hash-password run no program of their own";
            return std::nullopt;
        }
        return o;
    }
    if (o.mode == Options::Mode::decode) {
        if (!o.program.empty()) {
            error = "--decode reads standard input and runs no program";
            return std::nullopt;
        }
    } else if (o.program.empty()) {
        error = "no program to run";
        return std::nullopt;
    }
    return o;
}

}  // namespace scrmgr
