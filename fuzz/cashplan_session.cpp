// cashplan from start-up to the save on quitting, on the sample company,
// the screen manager's replies taken from the input: every menu, view,
// input screen, form editor and print choice the replies reach.
#include "channel/channel.hpp"
#include "planner/screens/planner_model.hpp"
#include "planner/app/session.hpp"
#include "planner/app/startup.hpp"
#include "platform/files.hpp"
#include "session_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fuzz_support;
    fresh_sample_company({"COMPANY.DAT", "COMPANY.EST", "DECFOR.TXT", "DECFOR.FUT"});
    static planner::PlannerModel model;
    model = planner::PlannerModel{};
    channel::MemoryTransport transport(reply_lines(as_text(data, size)));
    channel::Channel ch(transport);
    try {
        planner::run_planner(model, ch, planner::run_session);
    } catch (const channel::ChannelClosed&) {
    } catch (const platform::FileError&) {
    }
    return 0;
}
