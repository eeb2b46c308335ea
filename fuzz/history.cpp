// COMPANY.DBK, the history file: every chart builder for every area and
// product it offers, the ratio blocks with a chart of them, and what the
// charts become (chart data file text, value tables, worksheet text).
#include "fuzz_support.hpp"
#include "layout_mutator.hpp"
#include "grapher/chart_builders.hpp"
#include "grapher/chart_files.hpp"
#include "grapher/performance_ratios.hpp"
#include "grapher/value_table.hpp"
#include "platform/files.hpp"

namespace {

// The table screen each chart gets in the program: the value table for the
// time charts, the ratio table for the ratio chart (the two differ only in
// the screen they fill, so one chart needs only one of them).
enum class Table { values, ratios };

void present(const grapher::ChartData& chart, const grapher::ChartLayout& layout, Table table) {
    (void)grapher::chart_data_text(chart, layout);
    (void)grapher::worksheet_text(chart);
    channel::MemoryTransport transport(std::vector<std::string>(8, "ESC"));
    channel::Channel ch(transport);
    try {
        if (table == Table::values) grapher::show_value_table(ch, chart);
        else grapher::show_ratio_table(ch, chart);
    } catch (const channel::ChannelClosed&) {
    }
}

void every_chart(const grapher::HistoryFile& history) {
    static grapher::ChartData chart;
    for (const grapher::ChartSpec& recipe : grapher::chart_specs()) {
        const int products = recipe.title_both.empty() ? 2 : 3;
        for (int area = 1; area <= 3; ++area)
            for (int product = 1; product <= products; ++product) {
                grapher::compute_chart(recipe, history, area, product, chart);
                if (area == 1) present(chart, grapher::ChartLayout{recipe.pairs, recipe.parameters}, Table::values);
            }
    }
}

void ratio_chart(const grapher::HistoryFile& history, std::uint8_t choice) {
    static grapher::RatioBlocks blocks;
    static grapher::ChartData chart;
    grapher::read_ratio_blocks(history, blocks);
    grapher::RatioTicks ticks;
    ticks.company(1 + choice % grapher::ratio_count) = true;
    ticks.industry(1 + (choice / 3) % grapher::ratio_count) = true;
    ticks.market(1 + choice % 4) = true;
    ticks.product(1 + (choice / 4) % 2) = true;
    grapher::build_ratio_chart(ticks, blocks, history.window().n, chart);
    present(chart, grapher::ChartLayout{}, Table::ratios);
}

}  // namespace

SUITE_LAYOUT_MUTATOR(fuzz_support::mutate_binary_records)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fuzz_support;
    enter_scratch_folder();
    put_file("COMPANY.DBK", as_text(data, size));
    try {
        const grapher::HistoryFile history = grapher::open_history_file("COMPANY.DBK");
        every_chart(history);
        ratio_chart(history, size > 0 ? data[0] : 0);
    } catch (const platform::FileError&) {
    }
    return 0;
}
