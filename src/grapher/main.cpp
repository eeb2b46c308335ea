// TRAVONAL: charts and value tables of a company's last twelve periods.
#include <cstdio>
#include <exception>

#include "channel/channel.hpp"
#include "grapher/graph_main.hpp"
#include "platform/files.hpp"

int main() {
    grapher::GraphModel model;  // the one model of the run
    channel::StdioTransport transport;
    channel::Channel ch(transport);
    try {
        grapher::graph_main(ch, model);
    } catch (const channel::ChannelClosed& e) {
        std::fprintf(stderr, "TRAVONAL: %s\n", e.what());
        return 2;
    } catch (const platform::FileError& e) {
        std::fprintf(stderr, "TRAVONAL: %s\n", e.what());
        return 1;
    }
    return 0;
}
