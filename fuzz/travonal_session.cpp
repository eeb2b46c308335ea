// TRAVONAL from start-up to shutdown on the sample company, the screen
// manager's replies taken from the input: every menu, selection, ratio
// screen, table and worksheet question the replies reach.
#include "channel/channel.hpp"
#include "grapher/graph_main.hpp"
#include "platform/files.hpp"
#include "session_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fuzz_support;
    fresh_sample_company({"COMPANY.DAT", "COMPANY.DBK"});
    static grapher::GraphModel model;
    model = grapher::GraphModel{};
    channel::MemoryTransport transport(reply_lines(as_text(data, size)));
    channel::Channel ch(transport);
    try {
        grapher::graph_main(ch, model);
    } catch (const channel::ChannelClosed&) {
    } catch (const platform::FileError&) {
    }
    return 0;
}
