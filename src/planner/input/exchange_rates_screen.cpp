// The exchange-rate screen: the five currency values and the conversion
// table rebuilt from them after every change.
#include <optional>
#include <string>

#include "planner/data/exchange_rates.hpp"
#include "planner/input/exchange_rates_screen.hpp"
#include "planner/input/input_screens.hpp"

namespace planner {

using channel::Key;

namespace {

// The value typed into GR `index`; a text that is not a number keeps the
// old value.
void recover_currency_value(PlannerModel& model, channel::Channel& ch, int index) {
    // The reply is read before the index is tested, so it is taken off the channel even when the
    // index turns out to have no currency.
    ch.send("RECOVER,GR," + channel::int_field(index));
    const std::optional<double> value = ch.read_real();
    if (value && model.company.currency_value.contains(index))
        model.company.currency_value(index) = *value;
}

// The rates are derived from the currency values, so they must be rebuilt before the grid is sent.
void rebuild_and_show(PlannerModel& model, channel::Channel& ch) {
    build_exchange_rates(model.company);
    show_rate_grid(model, ch);
}

}  // namespace

void show_rate_grid(const PlannerModel& model, channel::Channel& ch) {
    const auto& rate = model.company.exchange_rate;
    for (int i = 1; i <= 5; ++i)
        ch.send("DISPLAY,GR," + channel::int_field(i) + "=" + channel::real_field(rate(i, 1)));
    // R is numbered row by row, five to a row: row 3, column 2 is 5 × 1 + 2 = 7, and row 5, column
    // 5 is 20.
    for (int r = 2; r <= 5; ++r)
        for (int t = 1; t <= 5; ++t)
            ch.send("DISPLAY,R," + channel::int_field(5 * (r - 2) + t) + "=" +
                    channel::real_field(rate(t, r)));
}

void edit_exchange_rates(PlannerModel& model, channel::Channel& ch) {
    // Makes the table agree with the stored values before it is first shown.
    build_exchange_rates(model.company);
    ch.send("OPEN,CFRATE.AID");
    for (const char* heading : {"NAMCURH", "NAMCURV"})
        for (int c = 1; c <= 5; ++c)
            ch.send("DISPLAY," + std::string(heading) + "," + std::to_string(c) + ",=" +
                    model.company.stored_currency_name(c).str());
    show_rate_grid(model, ch);
    ch.send("SELECT,+,GR");
    for (;;) {
        ch.send("SCREEN,VERIFY,RC");
        const std::string key = ch.read_key();
        if (key != Key::moved) break;
        ch.send("CURRENT");
        // A cursor reply without a whole number becomes index 0, which is left to the range test
        // in recover_currency_value.
        recover_currency_value(model, ch, ch.read_reply().whole().value_or(0));
        rebuild_and_show(model, ch);
    }
    // The key that ends the loop is not followed by a read, so all five fields are read once more
    // to catch a value typed last.
    for (int i = 1; i <= 5; ++i) recover_currency_value(model, ch, i);
    rebuild_and_show(model, ch);
    ch.send("CLOSE");
}

}  // namespace planner
