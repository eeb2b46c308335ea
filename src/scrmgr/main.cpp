// scrmgr: the screen manager. Decodes a recorded output, runs a program
// against a reply script, or runs it on the terminal.
#include "platform/command_line.hpp"
#include "scrmgr/child_options.hpp"
#include "scrmgr/class_server.hpp"
#include "scrmgr/headless.hpp"
#include "scrmgr/interactive.hpp"
#include "scrmgr/passwords.hpp"
#include "scrmgr/web_face.hpp"

#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>

// Parses the options, hands over to the one mode they select and passes that mode's result on as
// the exit status. Status 2 stands for bad options or an exception, but a mode may also return 2
// itself.
int main(int argc, char** argv) {
    std::string error;
    std::optional<scrmgr::Options> options = scrmgr::parse_options(std::vector<std::string>(argv, argv + argc), error);
    if (!options) {
        std::cerr << "scrmgr: " << error << '\n' << scrmgr::usage_text;
        return 2;
    }
    try {
        switch (options->mode) {
        case scrmgr::Options::Mode::version:
            std::cout << "scrmgr " << platform::suite_version()
                      << ": headless (--decode, --script), interactive terminal and web (--web) screen manager\n";
            return 0;
        case scrmgr::Options::Mode::help:
            std::cout << scrmgr::usage_text;
            return 0;
        case scrmgr::Options::Mode::decode: {
            // All of standard input is read before decoding starts, so the transcript appears only
            // after the input has ended. Iterating over the stream buffer keeps blanks and line
            // ends, which formatted reading would skip.
            std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
            scrmgr::decode_output(bytes, std::cout);
            return 0;
        }
        case scrmgr::Options::Mode::script:
            return scrmgr::run_script(*options, std::cout);
        case scrmgr::Options::Mode::interactive:
            return scrmgr::run_interactive(*options);
        case scrmgr::Options::Mode::web:
            return scrmgr::run_web(*options);
        case scrmgr::Options::Mode::serve:
            return scrmgr::run_class_server(*options);
        case scrmgr::Options::Mode::hash_password:
            return scrmgr::run_hash_password();
        }
    } catch (const std::exception& e) {
        // Errors thrown before a mode gets going end up here, such as run_interactive finding no
        // terminal.
        std::cerr << "scrmgr: " << e.what() << '\n';
        return 2;
    }
    // Reached only if the mode matches none of the cases, since each case returns.
    return 2;
}
