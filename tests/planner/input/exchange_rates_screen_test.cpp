/*
 * Drives edit_exchange_rates through a scripted in-memory transport, then checks the commands sent
 * and the values left in the model. rate_company builds the starting model, RateRun connects it to
 * a channel and runs the screen, and small helpers build the expected commands. Replies must stand
 * in the order the screen asks for them: a key, then the five currency values for a key that
 * leaves the screen, or the field name, index and new value for XXX.
 */
#include "planner/input/exchange_rates_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "planner/input/input_screens.hpp"

using namespace planner;

namespace {

using Commands = std::vector<std::string>;

std::unique_ptr<PlannerModel> rate_company(double extra_currencies) {
    auto m = std::make_unique<PlannerModel>();
    const char* names[] = {"CROWN", "PESO", "YEN", "DOLLAR", "EURO"};
    for (int c = 1; c <= 5; ++c) m->company.stored_currency_name(c).assign(names[c - 1]);
    m->company.extra_currency_count = extra_currencies;
    const double values[] = {1, 2.5, 3, 4, 0.5};
    for (int c = 1; c <= 5; ++c) m->company.currency_value(c) = values[c - 1];
    return m;
}

std::string gr(int i, double v) { return "DISPLAY,GR," + channel::int_field(i) + "=" + channel::real_field(v); }
// R n is row i, column j of the grid for rows 2 to 5, with n = 5 * (i - 2) + j, so R 8 is row 3,
// column 3. Row 1 is shown in the GR fields.
std::string r(int n, double v) { return "DISPLAY,R," + channel::int_field(n) + "=" + channel::real_field(v); }
std::string recover(int i) { return "RECOVER,GR," + channel::int_field(i); }

// The last grid drawn: 25 DISPLAY commands before position `end`.
Commands last_grid(const Commands& cmds, std::size_t end) { return Commands(cmds.begin() + (end - 25), cmds.begin() + end); }

struct RateRun {
    std::unique_ptr<PlannerModel> model;
    // t must be declared before ch, because members are built in declaration order and ch is built
    // from t.
    channel::MemoryTransport t;
    channel::Channel ch{t};
    RateRun(double extra, std::vector<std::string> replies) : model(rate_company(extra)), t(std::move(replies)) {}
    Commands run() {
        edit_exchange_rates(*model, ch);
        EXPECT_EQ(t.replies_left(), 0u);
        return t.commands();
    }
};

}  // namespace

TEST(ExchangeRateScreen, OpensWithNamesAndTheFullGrid) {
    RateRun run(1, {"ESC", "1", "2.5", "3", "4", "0.5"});
    const Commands cmds = run.run();
    ASSERT_EQ(cmds.size(), 1u + 10 + 25 + 1 + 1 + 5 + 25 + 1);
    EXPECT_EQ(cmds[0], "OPEN,CFRATE.AID");
    EXPECT_EQ(cmds[1], "DISPLAY,NAMCURH,1,=CROWN       ");
    EXPECT_EQ(cmds[10], "DISPLAY,NAMCURV,5,=EURO        ");
    const Commands grid = last_grid(cmds, 36);
    // Each R value is the column currency's value divided by the row currency's, to three
    // decimals: R 1 is 1 / 2.5 = 0.4 and R 6 is 1 / 3 = 0.333.
    EXPECT_EQ(Commands(grid.begin(), grid.begin() + 15),
              (Commands{gr(1, 1), gr(2, 2.5), gr(3, 3), gr(4, 4), gr(5, 0.5),
                        r(1, 0.4), r(2, 1), r(3, 1.2), r(4, 1.6), r(5, 0.2),
                        r(6, 0.333), r(7, 0.833), r(8, 1), r(9, 1.333), r(10, 0.167)}));
    EXPECT_EQ(cmds[36], "SELECT,+,GR");
    EXPECT_EQ(cmds[37], "SCREEN,VERIFY,RC");
    EXPECT_EQ(Commands(cmds.begin() + 38, cmds.begin() + 43),
              (Commands{recover(1), recover(2), recover(3), recover(4), recover(5)}));
    EXPECT_EQ(cmds.back(), "CLOSE");
}

TEST(ExchangeRateScreen, LeavingAFieldRebuildsAtOnce) {
    // Currency 1 becomes 2: every value is halved and GR 1 shows 1 again.
    RateRun run(1, {"XXX", "GR", "1", "2", "RET", "1", "1.25", "1.5", "2", "0.25"});
    const Commands cmds = run.run();
    EXPECT_EQ(cmds[38], "CURRENT");
    EXPECT_EQ(cmds[39], recover(1));
    // The grid fills positions 40 to 64, right after the value was read, so the rebuild did not
    // wait for the leaving key.
    const Commands grid = last_grid(cmds, 65);
    EXPECT_EQ(Commands(grid.begin(), grid.begin() + 5),
              (Commands{gr(1, 1), gr(2, 1.25), gr(3, 1.5), gr(4, 2), gr(5, 0.25)}));
    EXPECT_EQ(cmds[65], "SCREEN,VERIFY,RC");
    EXPECT_EQ(run.model->company.currency_value(2), 1.25);
}

TEST(ExchangeRateScreen, BadIndexOrTextKeepsTheValuesButRedraws) {
    RateRun run(1, {"XXX", "GR", "7", "9",       // no such field: nothing stored
                    "XXX", "GR", "2", "nan",     // not a number: old value kept
                    "XXX", "GR", "3", "1e999",
                    "ESC", "abc", "2.5", "3", "", "0.5"});
    const Commands cmds = run.run();
    EXPECT_EQ(cmds[39], recover(7));
    // The replies abc and "" on leaving keep 1 and 4, just as nan and 1e999 keep 2.5 and 3 in a
    // single field.
    const auto& v = run.model->company.currency_value;
    EXPECT_EQ(v(1), 1);
    EXPECT_EQ(v(2), 2.5);
    EXPECT_EQ(v(3), 3);
    EXPECT_EQ(v(4), 4);
    EXPECT_EQ(v(5), 0.5);
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), gr(2, 2.5)), 5);  // opening, three redraws, leaving
}

TEST(ExchangeRateScreen, ZeroValuesAndTheUnusedFifthCurrency) {
    RateRun run(0, {"XXX", "GR", "3", "0", "RET", "1", "2.5", "0", "4", "0.5"});
    const Commands cmds = run.run();
    const auto& rate = run.model->company.exchange_rate;
    for (int j = 1; j <= 5; ++j) {
        // With no extra currency, the fifth row and column are zero, the diagonal included, though
        // 0.5 was typed for it.
        EXPECT_EQ(rate(5, j), 0) << j;
        EXPECT_EQ(rate(j, 5), 0) << j;
        if (j != 3) {
            EXPECT_EQ(rate(3, j), 0) << j;
        }
    }
    // Currency 3 is in use, so its diagonal stays 1 even at value 0.
    EXPECT_EQ(rate(3, 3), 1);
    EXPECT_EQ(run.model->company.currency_value(5), 0);
    const Commands grid = last_grid(cmds, cmds.size() - 1);
    EXPECT_EQ(grid[4], gr(5, 0));
    EXPECT_EQ(grid[5 + 2], r(3, 0));      // row 2, column 3: exchange_rate(3, 2)
    EXPECT_EQ(grid[5 + 5 + 2], r(8, 1));  // row 3, column 3: the diagonal
}
