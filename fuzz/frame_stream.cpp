// The screen manager's command decoder: a program's output split into
// frames (whole or in pieces), the reply rules of each command, the
// readable transcript, and the commands carried out by the screen manager
// on a small library, with keys taken from the input.
#include <sstream>
#include <string>
#include <vector>

#include "channel/channel.hpp"
#include "fuzz_support.hpp"
#include "scrmgr/frame_stream.hpp"
#include "scrmgr/headless.hpp"
#include "scrmgr/manager.hpp"
#include "channel/commands.hpp"

namespace {

constexpr const char* library_text =
    "screen FUZZ.AID\n"
    "|Name:\n"
    "field NAME 1 7 10 input\n"
    "field LIST 3 1 20 count=5 list\n"
    "field TICK 9 1 1 count=3 tick across step=2\n"
    "button ESC 12 1 5\n"
    "item 14 1 10\n"
    "item 15 1 10\n"
    "end\n"
    "window SMALL.AID 5 20\n"
    "field X 1 1 5 input\n"
    "end\n"
    "menu GRMNUPRI.MNU Graphs\n"
    "entry S1 First\n"
    "entry Q Quit\n"
    "end\n";

// The person at the keyboard has stopped: the run ends here, as when the
// terminal closes. (Answering Esc forever instead sends screens that take
// Esc as "stay" round until the wait limit, which looks like a hang.)
struct KeysRanOut {};

// Keys from the input bytes; at their end the run stops.
class InputKeys : public scrmgr::KeySource {
public:
    explicit InputKeys(std::string_view bytes) : bytes_(bytes) {}
    scrmgr::Key next_key(const scrmgr::Manager&) override {
        static const char* const named[] = {"ESC", "RET", "UPA", "DNA", "PGU", "PGD", "HOM", "END",
                                            "TAB", "BSP", "DEL", "FK0", "LEA", "RIA", "CLICK"};
        if (used_ >= bytes_.size() || ++waits_ > 256) throw KeysRanOut{};
        const unsigned char b = static_cast<unsigned char>(bytes_[used_++]);
        if (b < 15) {
            scrmgr::Key k = scrmgr::Key::named(named[b]);
            k.row = 1 + b % 25;
            k.col = 1 + b % 80;
            return k;
        }
        return scrmgr::Key::typed(static_cast<char>(b));
    }

private:
    std::string_view bytes_;
    std::size_t used_ = 0;
    int waits_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz_support::as_text(data, size);
    (void)channel::decode_frames(bytes);

    std::vector<std::string> commands;
    scrmgr::FrameStream stream([&](const scrmgr::StreamEvent& event) {
        (void)scrmgr::describe(event);
        if (event.kind != scrmgr::StreamEvent::Kind::command) return 0;
        commands.push_back(event.text);
        const channel::ReplyShape shape = channel::reply_shape(event.text);
        (void)channel::command_item(event.text, 1);
        return channel::has_two_replies(shape) ? 2 : (shape == channel::ReplyShape::none ? 0 : 1);
    });
    const std::size_t piece = size > 0 ? 1 + data[0] % 16 : 1;
    for (std::size_t at = 0; at < bytes.size(); at += piece) stream.feed(bytes.substr(at, piece));
    stream.finish();

    std::ostringstream transcript;
    scrmgr::decode_output(bytes, transcript);

    static scrmgr::ScreenLibrary library = [] {
        scrmgr::ScreenLibrary l;
        l.add_text(library_text, "fuzz library");
        return l;
    }();
    scrmgr::Manager manager(library);
    InputKeys keys(bytes);
    try {
        for (const std::string& command : commands) {
            (void)manager.execute(command, keys);
            (void)manager.render();
        }
    } catch (const KeysRanOut&) {
    }
    return 0;
}
