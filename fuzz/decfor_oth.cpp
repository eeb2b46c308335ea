// DECFOR.OTH, the other parties' forms: booked by the calculation, listed
// for editing, and changed by delete, append and erase all, as the planner's
// screens do it.
#include <algorithm>

#include "layout_mutator.hpp"
#include "planner_fixture.hpp"
#include "planner/calc/cash_flow.hpp"
#include "planner/data/other_forms_file.hpp"
#include "planner/input/other_forms_menus.hpp"
#include "platform/files.hpp"

namespace {

void list_forms(planner::PlannerModel& model) {
    channel::MemoryTransport transport(fuzz_support::escape_replies());
    channel::Channel ch(transport);
    try {
        planner::list_other_party_forms(model, ch, 2);
    } catch (const platform::FileError&) {
    } catch (const channel::ChannelClosed&) {
    }
}

void change_forms() {
    try {
        const int n = planner::open_forms_file("DECFOR.OTH");
        // Every record through one reading of the file (each read_form_record
        // reads and checks the whole file again: the same work 72 times).
        const planner::FormsFile file("DECFOR.OTH");
        for (int r = 1; r <= n && r <= 72; ++r) (void)file.record(r);
        (void)planner::read_form_record("DECFOR.OTH", std::min(n, 72));
        if (n >= 2) planner::delete_form_record("DECFOR.OTH", 2);
        planner::append_form_record("DECFOR.OTH", std::string(50, ' '));
        planner::erase_all_form_records("DECFOR.OTH");
    } catch (const platform::FileError&) {
    }
}

}  // namespace

SUITE_LAYOUT_MUTATOR(fuzz_support::mutate_fixed_width_text)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fuzz_support;
    static planner::PlannerModel model;
    model = sample_planner();
    put_file("DECFOR.TXT", sample_file("DECFOR.TXT"));
    put_file("DECFOR.FUT", sample_file("DECFOR.FUT"));
    put_file("DECFOR.OTH", as_text(data, size));
    fuzz_support::calculate_and_check(model);
    list_forms(model);
    change_forms();
    return 0;
}
