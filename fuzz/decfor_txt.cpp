// DECFOR.TXT, the own decision forms, through the whole calculation of the
// sample company (the other files as the sample has them).
#include "planner_fixture.hpp"
#include "planner/calc/cash_flow.hpp"
#include "platform/files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fuzz_support;
    static planner::PlannerModel model;
    model = sample_planner();
    put_file("DECFOR.TXT", as_text(data, size));
    put_file("DECFOR.FUT", sample_file("DECFOR.FUT"));
    remove_file("DECFOR.OTH");
    channel::MemoryTransport transport(escape_replies());
    channel::Channel ch(transport);
    try {
        planner::calculate_cash_flow(model, ch);
    } catch (const platform::FileError&) {
        return 0;
    }
    require_finite_results(model.calc);
    return 0;
}
