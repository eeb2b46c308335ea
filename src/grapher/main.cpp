// TRAVONAL: charts and value tables of a company's last twelve periods.
#include <cstdio>
#include <exception>

#include "channel/channel.hpp"
#include "grapher/graph_main.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"

// Exit status as for cashplan: 3 when the screen manager went away, 2 for a
// data file that cannot be used, 1 for anything else.
int main(int argc, char** argv) {
    // Started at a terminal: run under the screen manager instead of
    // printing raw commands.
    platform::relaunch_under_screen_manager_if_terminal(argc, argv);
    static grapher::GraphModel model;  // the one model of the run
    channel::StdioTransport transport;
    channel::Channel ch(transport);
    try {
        grapher::graph_main(ch, model);
    } catch (const channel::ChannelClosed& e) {
        std::fprintf(stderr, "TRAVONAL: stopped: %s\n", e.what());
        return 3;
    } catch (const platform::FileError& e) {
        channel::finish_if_open(ch);
        std::fprintf(stderr, "TRAVONAL: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        channel::finish_if_open(ch);
        std::fprintf(stderr, "TRAVONAL: internal error: %s\n", e.what());
        return 1;
    }
    return 0;
}
