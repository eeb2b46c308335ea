// The engine: order of steps, totals, conversion, interest, supplier credit,
// final cash, and its notices.
#include "calc_fixture.hpp"
#include "planner/calc/cash_flow.hpp"

using namespace planner;
using calc_test::form;
using calc_test::header;

namespace {

// A test sets inputs in the model, adds form records after the header and calls run(), which goes
// through real files on drive T:. The checks then read the flow tables line by line and the final
// tables. Rates that a test does not set stay zero, so interest and commissions appear only where
// they are wanted.
class Engine : public ::testing::Test {
protected:
    void SetUp() override {
        calc_test::set_up_company(m);
        calc_test::use_drive_t(m);
        // The first header number is the number of the last record, header included. A test that
        // adds one form must therefore start with header(2, 7, 3).
        forms = {header(1, 7, 3)};
        // A header alone, so the future transactions file holds none.
        drive.write("DECFOR.FUT", {header(1, 0, 0, 190)});
    }
    // Runs the calculation; the notices it found.
    Notices run() {
        // The file is rewritten on each call, so a test may change the forms or the model and run
        // again.
        drive.write("DECFOR.TXT", forms);
        return calculate_cash_flow(m);
    }
    calc_test::TempDrive drive;
    std::vector<std::string> forms;
    PlannerData m;
};

template <typename Table>
bool all_zero(const Table& t) {
    // Iterates over every cell of the table, whatever its dimensions.
    for (double v : t)
        if (v != 0) return false;
    return true;
}

}  // namespace

TEST_F(Engine, AllZeroInputsGiveAllZeroResults) {
    // Clears the period that the setup put in, so the 7 checked below must come from the header
    // record.
    m.calc.forms_period = 0;
    // Offset 30 is position 31, just after the three ten-wide header numbers. Each printer code is
    // three wide, and codes left blank read as 0.
    forms[0].replace(30, 9, " 27 64 15");  // printer codes 1 to 3
    EXPECT_TRUE(run().empty());
    EXPECT_EQ(m.calc.forms_period, 7);
    EXPECT_EQ(m.calc.forms_company, 3);
    EXPECT_EQ(m.calc.printer_codes(1), 27);
    EXPECT_EQ(m.calc.printer_codes(3), 15);
    EXPECT_EQ(m.calc.printer_codes(16), 0);
    EXPECT_TRUE(all_zero(m.calc.area_fx_flow));
    EXPECT_TRUE(all_zero(m.calc.area_local_flow));
    EXPECT_TRUE(all_zero(m.calc.area_final));
    EXPECT_TRUE(all_zero(m.calc.home_flow));
    EXPECT_TRUE(all_zero(m.calc.home_final));
}

TEST_F(Engine, HomeMinimumCashIsToppedUpBySupplierCredit) {
    m.company.ho_minimum_cash = 2000;
    m.company.ho_supplier_credit_break = 1000;
    m.company.ho_supplier_credit_low_rate = 2;
    m.company.ho_supplier_credit_high_rate = 4;
    run();
    // With no cash at all, the credit must supply the whole minimum. The first 1000 costs 2% and
    // the rest 4%, so 20 + 40 is owed on top of the 2000.
    EXPECT_EQ(m.calc.home_final(7), 2000);
    EXPECT_EQ(m.calc.home_final(8), 20 + 40);
    EXPECT_EQ(m.calc.home_final(9), 2060);
    EXPECT_EQ(m.calc.home_final(10), 2000);
    EXPECT_EQ(m.calc.home_flow(4, 1, 30), 2000);

    // Cash of 500 lowers the credit to 1500, while the final cash stays at the minimum.
    m.company.ho_holdings(4) = 500;
    run();
    EXPECT_EQ(m.calc.home_final(7), 1500);
    EXPECT_EQ(m.calc.home_final(10), 2000);
}

TEST_F(Engine, AutomaticConversionSellsAPositiveForeignBalance) {
    // Currency 2 is slot 1 of area 1; r(2->1) = 2.
    m.company.auto_conversion(1) = 1;
    // The whole balance of 1000 is sold at 2 for 2000 local, less 1% commission. Conversion comes
    // before interest, so the 5% rate finds a zero balance and earns nothing.
    m.company.holdings(1, 2) = 1000;
    m.company.exchange_commission_rate(1, 2) = 1;
    m.company.positive_balance_rate(1, 2) = 5;
    run();
    const auto& fx = m.calc.area_fx_flow;
    EXPECT_EQ(fx(1, 1, 2, 6), 1000);
    EXPECT_EQ(fx(1, 1, 1, 11), 1000);
    EXPECT_EQ(fx(1, 1, 2, 11), 1000);
    EXPECT_EQ(fx(1, 1, 1, 12), 0);
    EXPECT_EQ(fx(1, 1, 1, 13), 0);
    EXPECT_EQ(m.calc.area_local_flow(1, 1, 11), 2000);
    EXPECT_EQ(m.calc.area_local_flow(1, 2, 9), 20);
    EXPECT_EQ(m.calc.area_final(1, 10), 2000 - 20);
}

TEST_F(Engine, AutomaticConversionBuysUpANegativeBalanceOnTopOfAFormPurchase) {
    m.company.auto_conversion(1) = 1;
    m.company.payables_due(1, 2) = 1300;
    // The form buys 300 of currency 2 for 600. That leaves 1000 of the 1300 payable uncovered,
    // which the conversion buys for another 2000. Both purchases share one line, so the conversion
    // must add to it and not overwrite it.
    forms = {header(2, 7, 3), form("W3").at(8, "1").at(9, "B2  0.30").text};
    run();
    const auto& fx = m.calc.area_fx_flow;
    EXPECT_EQ(fx(1, 1, 1, 7), 1300);
    EXPECT_EQ(fx(1, 1, 1, 12), 0);
    EXPECT_EQ(m.calc.area_local_flow(1, 2, 21), 600 + 2000);  // the form's purchase and the conversion
}

TEST_F(Engine, ForeignBalancesWithoutConversion) {
    // Area 1: currency 3 (slot 2, r = 3) is 100 short, currency 4 (slot 3, r = 4) 1000 long.
    m.company.payables_due(1, 3) = 100;
    // The shortage of 100 is split at the break: 50 at 10% and 50 at 20% make 15 in currency 3, or
    // 45 in local currency.
    m.company.negative_balance_break(1, 3) = 50;
    m.company.negative_balance_low_rate(1, 3) = 10;
    m.company.negative_balance_high_rate(1, 3) = 20;
    m.company.receivables_due(1, 4) = 1000;
    m.company.positive_balance_rate(1, 4) = 2;
    run();
    const auto& fx = m.calc.area_fx_flow;
    EXPECT_EQ(fx(1, 2, 1, 12), -100);
    EXPECT_EQ(fx(1, 2, 1, 14), -100);  // interest is charged in local currency
    EXPECT_EQ(m.calc.area_local_flow(1, 2, 22), 3 * (5 + 10));
    // Interest earned stays in the foreign currency: 2% of 1000 raises the balance to 1020, worth
    // 4080 locally.
    EXPECT_EQ(fx(1, 3, 1, 13), 20);
    EXPECT_EQ(fx(1, 3, 1, 14), 1020);
    EXPECT_EQ(m.calc.area_final(1, 3), -300);
    EXPECT_EQ(m.calc.area_final(1, 4), 4080);
    // The area's own currency had no movement but the interest of 45. Entry 6 is the sum of the
    // currencies, all valued in local currency.
    EXPECT_EQ(m.calc.area_final(1, 1), -45);
    EXPECT_EQ(m.calc.area_final(1, 6), 4080 - 300 - 45);
}

TEST_F(Engine, LocalNegativeBalanceInterestAndSupplierCredit) {
    // Area 2 goes past the break: 1000 at 2% and 500 at 4% make 40. The credit then covers 1540,
    // interest included. That is below its own break of 10000, so 1% applies to all of it, or
    // 15.4.
    m.company.supplier_credit_due(2) = 1500;
    m.company.negative_balance_break(2, 2) = 1000;
    m.company.negative_balance_low_rate(2, 2) = 2;
    m.company.negative_balance_high_rate(2, 2) = 4;
    m.company.supplier_credit_break(2) = 10000;
    m.company.supplier_credit_low_rate(2) = 1;
    // Area 3 stays below its break, so only the low rate applies: 2% of 800 is 16.
    m.estimates.other_expenses(3) = 800;
    m.company.negative_balance_break(3, 3) = 1000;
    m.company.negative_balance_low_rate(3, 3) = 2;
    m.company.negative_balance_high_rate(3, 3) = 4;
    run();
    const auto& local = m.calc.area_local_flow;
    EXPECT_EQ(local(2, 1, 27), -1500);
    EXPECT_EQ(local(2, 1, 29), 40);
    EXPECT_EQ(local(2, 1, 30), -1540);
    EXPECT_EQ(m.calc.area_final(2, 7), 1540);
    EXPECT_DOUBLE_EQ(m.calc.area_final(2, 8), 15.4);
    EXPECT_DOUBLE_EQ(m.calc.area_final(2, 9), 1555.4);
    EXPECT_EQ(m.calc.area_final(2, 10), 0);
    EXPECT_EQ(local(2, 1, 31), 1540);
    EXPECT_EQ(local(2, 1, 32), 0);
    EXPECT_EQ(local(3, 2, 23), 800);
    EXPECT_EQ(local(3, 1, 29), 16);
}

TEST_F(Engine, NegativeTotalValueIsCoveredBySupplierCreditUpToZero) {
    // No minimum cash and no credit rates are set. The credit therefore equals the shortage of 200
    // and brings the final cash to exactly zero.
    m.company.payables_due(3, 3) = 200;
    run();
    EXPECT_EQ(m.calc.area_final(3, 6), -200);
    EXPECT_EQ(m.calc.area_final(3, 7), 200);
    EXPECT_EQ(m.calc.area_final(3, 10), 0);
    EXPECT_EQ(m.calc.area_local_flow(3, 1, 31), 200);  // "Supplier Credit, principal"
}

TEST_F(Engine, CurrencyFiveNotInUseAddsNothing) {
    m.company.extra_currency_count = 0;
    // Clears both row and column 5 of the rates, so a balance in currency 5 has no value in any
    // other currency.
    for (int c = 1; c <= 5; ++c) m.company.exchange_rate(5, c) = m.company.exchange_rate(c, 5) = 0;
    m.company.holdings(1, 5) = 1000;
    m.company.ho_holdings(5) = 1000;
    run();
    // The foreign balance is still carried in its own column, but it adds nothing to the totals of
    // the area or the home office.
    EXPECT_EQ(m.calc.area_fx_flow(1, 4, 1, 14), 1000);
    EXPECT_EQ(m.calc.area_final(1, 5), 0);
    EXPECT_EQ(m.calc.area_final(1, 10), 0);
    EXPECT_EQ(m.calc.home_final(5), 0);
}

TEST_F(Engine, AreaOpeningPositionsAndEstimatesAreAssigned) {
    // Mostly distinct powers of two, so a line left out or counted twice shows in the totals. The
    // two equal cost estimates must both be included.
    m.company.holdings(3, 3) = 10000;
    m.company.govsec_maturing(3) = 1;
    m.company.receivables_due(3, 3) = 2;
    m.company.bank_loan_due(3) = 4;
    m.company.payables_due(3, 3) = 8;
    m.estimates.ca_cost_estimate(1, 3) = 16;
    m.estimates.ca_cost_estimate(2, 3) = 16;
    m.estimates.fixed_factory_cost(2, 3) = 32;
    m.estimates.components_expediting_cost(3) = 64;
    m.estimates.sales_expediting_cost(1, 3) = 128;
    m.estimates.inventory_carrying_cost(2, 3) = 256;
    m.estimates.unit_production_cost(2, 3, 1, 3) = 2;
    // 10% and 15% are deferred, which leaves 75% of the production cost of 2000 as cash: 1500.
    m.company.ap_ar_two_periods_pct(3) = 10;
    m.company.ap_ar_one_period_pct(3) = 15;
    m.company.positive_balance_rate(3, 3) = 1;
    // Deluxe X in plant 3: 1 thousand units at 2, of which 75% in cash.
    forms = {header(2, 7, 3), form("A2").at(8, "3").right(61, 63, "1").text};
    run();
    const auto& local = m.calc.area_local_flow;
    EXPECT_EQ(local(3, 2, 4), 1500);
    EXPECT_EQ(local(3, 1, 26), 10003);
    EXPECT_EQ(local(3, 2, 26), 16 + 16 + 32 + 1500 + 64 + 128 + 256 + 4 + 8);
    // The outflows come to 2024, so the balance is 7979 and earns 1% interest. A positive balance
    // needs no supplier credit.
    const double balance = 10003 - 2024;
    EXPECT_EQ(local(3, 1, 27), balance);
    EXPECT_DOUBLE_EQ(local(3, 1, 28), balance / 100);
    EXPECT_DOUBLE_EQ(m.calc.area_final(3, 10), balance * 1.01);
    EXPECT_EQ(m.calc.area_final(3, 7), 0);
}

TEST_F(Engine, HomeOfficeColumnsAndTheHomeCurrency) {
    // Currency 1 sold by the home office on W3 for 0.25 each; currency 2 overdrawn.
    m.company.ho_holdings(1) = 5000;
    m.company.ho_govsec_maturing(1) = 100;
    m.estimates.licence_income_estimate(1) = 50;
    m.company.ho_positive_balance_rate(1) = 2;
    m.company.ho_payables_due = 10;
    m.estimates.market_research_estimate = 20;
    m.company.ho_supplier_credit_due = 30;
    m.company.ho_negative_balance_break(2) = 1000;
    m.company.ho_negative_balance_low_rate(2) = 10;
    m.company.ho_negative_balance_high_rate(2) = 10;
    // W3 sells 1000 of currency 1 for 250 of currency 4, and L1 takes 100 of currency 2, which has
    // no holdings to cover it.
    forms = {header(3, 7, 3), form("W3").at(8, "H").at(9, "S1  1.00").text,
             form("L1").right(6, 7, "3").at(10, "2").right(11, 18, "0.10").text};
    run();
    const auto& home = m.calc.home_flow;
    // Holdings, maturing securities and licence income: 5000 + 100 + 50. After the sale of 1000,
    // the remaining 4150 earns 2%.
    EXPECT_EQ(home(1, 1, 26), 5150);
    EXPECT_EQ(home(1, 2, 26), 1000);
    EXPECT_EQ(home(1, 1, 29), 4150 * 1.02);
    EXPECT_EQ(home(2, 1, 27), -100);
    // Interest on the overdrawn 100 is 10 in currency 2, but it is paid in currency 4 at 0.5. The
    // home currency total therefore needs the other currencies' interest first.
    EXPECT_EQ(home(4, 2, 18), 0.5 * 10);
    EXPECT_EQ(home(4, 1, 26), 250);                     // line 12 joins only here
    EXPECT_EQ(home(4, 2, 26), 10 + 20 + 30 + 5);        // lines 17, 21, 19, 18
    EXPECT_EQ(home(4, 1, 27), 185);
    EXPECT_EQ(m.calc.home_final(1), 4150 * 1.02 * 0.25);
    // Worth -50 and not -55, because the interest of 5 is already among the outflows of currency
    // 4.
    EXPECT_EQ(m.calc.home_final(2), -50);
    EXPECT_EQ(m.calc.home_final(6), 4150 * 1.02 * 0.25 - 50 + 185);
}

TEST_F(Engine, NegativeHomeCurrencyBalancePaysTieredInterest) {
    m.company.ho_payables_due = 1500;
    m.company.ho_negative_balance_break(4) = 1000;
    m.company.ho_negative_balance_low_rate(4) = 2;
    m.company.ho_negative_balance_high_rate(4) = 4;
    run();
    EXPECT_EQ(m.calc.home_flow(4, 1, 28), -40);
    EXPECT_EQ(m.calc.home_flow(4, 1, 29), -1540);
    EXPECT_EQ(m.calc.home_final(7), 1540);
    EXPECT_EQ(m.calc.home_final(10), 0);
}

TEST_F(Engine, RunningTwiceGivesTheSameResults) {
    m.company.holdings(1, 1) = 123;
    // 5 thousand units at 1 with no deferred payments cost 5000 in cash. If production were added
    // to that of the earlier run, the second would show 10000.
    forms = {header(2, 7, 3), form("A2").at(8, "2").right(29, 31, "5").text};
    m.estimates.unit_production_cost(1, 1, 1, 2) = 1;
    run();
    // A full copy, because the second run works on the same state.
    const CalcState first = m.calc;
    run();
    EXPECT_EQ(m.calc.area_local_flow, first.area_local_flow);
    EXPECT_EQ(m.calc.area_final, first.area_final);
    EXPECT_EQ(m.calc.area_local_flow(2, 2, 4), 5000);
}

TEST_F(Engine, PeriodMismatchIsShownAndTheCalculationGoesOn) {
    // The company data is at period 6, so forms for period 7 are expected. A header with 6 brings
    // the notice, yet the holdings of 5 still reach the final cash.
    forms = {header(1, 6, 3)};
    m.company.holdings(1, 1) = 5;
    const Notices expected = {{"Company data is for period  7 while forms are for period  6.",
                               "Process is meaningless. Check DECPAD forms or ask Admin."}};
    EXPECT_EQ(run(), expected);
    EXPECT_EQ(m.calc.area_final(1, 10), 5);
}

TEST_F(Engine, BrokenFormsBookTheValidOnesAndShowOneNotice) {
    // Record numbers count the header as 1, so the first form is record 2 and the area 7 form
    // record 3.
    forms = {
        header(12, 7, 3),
        form("A1").at(8, "1").right(43, 50, "1.00").text,        // valid: advertising 1000
        form("A1").at(8, "7").right(43, 50, "1.00").text,        // area 7
        form("A3").at(8, "1").at(9, "F9  1.00").at(20, "F1  2.00").text,  // bad entry, good entry
        form("W1").right(6, 7, "3").at(8, "Z").right(12, 19, "1").at(20, "1").text,
        form("W3").at(8, "H").at(9, "B6  1.00").text,
        form("W3").at(8, "1").at(9, "B1  1.00").text,           // own currency has no slot
        form("H6").right(6, 7, "3").at(8, "1").at(11, "2").at(22, "Q").right(42, 43, "7").text,
        form("H3").at(8, "!").text,
        form("L2").at(14, "0").right(15, 22, "abc").text,
        form("H2").at(8, "2").right(9, 16, "3.00").text,        // valid: securities 3000 in currency 2
        form("A2").at(8, "x").text,
    };
    // Records 3 to 10 and record 12 make nine. The A3 form counts although its good entry is
    // booked, and only the first failure is described.
    const Notices expected = {{"9 form records could not be booked; the first:",
                               "T:DECFOR.TXT record 3: area 7 is not 1 to 3"}};
    EXPECT_EQ(run(), expected);
    EXPECT_EQ(m.calc.area_local_flow(1, 2, 11), 1000);
    EXPECT_EQ(m.calc.area_local_flow(1, 1, 7), 2000);
    EXPECT_EQ(m.calc.home_flow(2, 2, 3), 3000);
}

TEST_F(Engine, HeaderBeyondTheEndOfTheFileCountsTheMissingRecords) {
    // The header promises five records but the file ends after two, so records 3 to 5 count as
    // missing. The form that is there is still booked.
    forms = {header(5, 7, 3), form("A1").at(8, "1").right(43, 50, "1.00").text};
    const Notices expected = {{"3 form records could not be booked; the first:",
                               "T:DECFOR.TXT record 3: beyond the end of the file (the header says 5)"}};
    EXPECT_EQ(run(), expected);
    EXPECT_EQ(m.calc.area_local_flow(1, 2, 11), 1000);
}
