// cashplan: the cash-flow planner.
#include <cstdio>
#include <exception>

#include "channel/channel.hpp"
#include "planner/app/session.hpp"
#include "planner/app/startup.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"

int main(int argc, char** argv) {
    // Started at a terminal: run under the screen manager instead of
    // printing raw commands.
    platform::relaunch_under_screen_manager_if_terminal(argc, argv);
    // The one model of the run: large, so not on the stack.
    static planner::PlannerModel model;
    channel::StdioTransport transport;
    channel::Channel ch(transport);
    try {
        planner::run_planner(model, ch, planner::run_session);
        return 0;
    } catch (const channel::ChannelClosed& e) {
        std::fprintf(stderr, "cashplan: stopped: %s\n", e.what());
        return 3;
    } catch (const platform::FileError& e) {
        std::fprintf(stderr, "cashplan: %s\n", e.what());
        channel::finish_if_open(ch);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cashplan: stopped on an internal error: %s\n", e.what());
        channel::finish_if_open(ch);
        return 1;
    }
}
