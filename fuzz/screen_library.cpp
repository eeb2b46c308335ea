// Screen libraries, screen files and menu files: the screen manager's one
// parser of them, then every screen and menu it accepted drawn.
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "scrmgr/manager.hpp"
#include "scrmgr/screen_library.hpp"

namespace {

// Keys for the menus and inputs the harness opens: one Return, then Esc.
class FewKeys : public scrmgr::KeySource {
public:
    scrmgr::Key next_key(const scrmgr::Manager&) override {
        return scrmgr::Key::named(++count_ == 1 ? "RET" : "ESC");
    }

private:
    int count_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    scrmgr::ScreenLibrary library;
    try {
        library.add_text(std::string(fuzz_support::as_text(data, size)), "FUZZ.LBR");
    } catch (const std::runtime_error&) {
        return 0;
    }
    // Every screen and menu the text names, shown as the programs would.
    std::vector<std::string> commands;
    std::istringstream lines{std::string(fuzz_support::as_text(data, size))};
    std::string keyword, name;
    for (std::string line; std::getline(lines, line) && commands.size() < 64;) {
        std::istringstream words(line);
        if (!(words >> keyword >> name)) continue;
        if (keyword == "screen" || keyword == "window")
            for (const char* use : {"USE,", "OPEN,", "MERGE,"}) commands.push_back(use + name);
        else if (keyword == "menu")
            commands.push_back("HSMENU,NAME," + name);
        else
            continue;
        for (const char* c : {"DISPLAY,NAME,1,=TEXT", "SCREEN,INPUT/RC", "ZMENU,1,RC", "HSMENU,INPUT/RC"})
            commands.push_back(c);
    }
    scrmgr::Manager manager(library);
    FewKeys keys;
    for (const std::string& command : commands) {
        (void)manager.execute(command, keys);
        (void)manager.render();
    }
    return 0;
}
