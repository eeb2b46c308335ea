// Booking of the area forms A1 to A3 and the company forms W1 to W3.
#include <functional>
#include <numeric>

#include "calc_fixture.hpp"
#include "planner/calc/decision_forms.hpp"

using namespace planner;
using calc_test::form;
using calc_test::Record;

namespace {

// Each test gets a fresh fixture, so nothing carries over between tests. Forms are booked straight
// into the model without a file or a cash flow run, and the checks read the single lines. Amounts
// on the forms are in thousands with two implied decimals: "500.00" books 500000 and "2" books 20.
class AreaForms : public ::testing::Test {
protected:
    void SetUp() override { calc_test::set_up_company(m); }
    // The file name and record number serve the text of a skipped-record note, as in "DECFOR.TXT
    // record 9: ...". The default is 2 because record 1 of a forms file is its header.
    void book(const Record& r, int record_number = 2) {
        book_decision_form(m, "DECFOR.TXT", record_number, r);
    }
    // Everything booked, so that a test sees stray bookings too.
    double booked_total() const {
        // Only the three flow tables are summed. Values that A2 writes to the company data, such
        // as production units, need their own check.
        const auto& c = m.calc;
        return std::accumulate(c.area_fx_flow.begin(), c.area_fx_flow.end(), 0.0) +
               std::accumulate(c.area_local_flow.begin(), c.area_local_flow.end(), 0.0) +
               std::accumulate(c.home_flow.begin(), c.home_flow.end(), 0.0);
    }
    PlannerData m;
};

Record a1(const char* area, const char* adv1) {
    Record r = form("A1");
    // Four price fields of eight positions each, in the order (1,1), (1,2), (2,1), (2,2) of the
    // sales estimates. A number without a point counts in hundredths, so "2000" is 20.00 and "30"
    // is 0.30.
    r.at(8, area).right(11, 18, "10.00").right(19, 26, "2000").right(27, 34, "30").right(35, 42, "40.00");
    r.right(43, 50, adv1).right(51, 58, "2.50");
    return r;
}

}  // namespace

TEST_F(AreaForms, A1SetsConsumerSalesAndAdvertisingOfItsArea_LastFormWins) {
    // Prices 10, 20 (no point: 2000), 0.30 (no point: 30) and 40.
    const double units[2][2] = {{100, 200}, {300, 400}};
    // Four different unit counts, so a price paired with the wrong estimate changes the sum.
    for (int g = 1; g <= 2; ++g)
        for (int p = 1; p <= 2; ++p) m.estimates.sales_units_estimate(g, p, 2) = units[g - 1][p - 1];
    // 10% is paid after two periods and 20% after one, which leaves 70% as cash of this period:
    // 21090 * 0.70 = 14763.
    m.company.ap_ar_two_periods_pct(2) = 10;
    m.company.ap_ar_one_period_pct(2) = 20;
    // The second form must replace the first. If bookings added up, advertising would come to
    // 109000 instead of 7500.
    book(a1("2", "99.00"));
    book(a1("2", "5.00"));
    // (100*10 + 200*20 + 300*0.30 + 400*40) * 70 / 100
    EXPECT_DOUBLE_EQ(m.calc.area_local_flow(2, 1, 2), (1000.0 + 4000 + 90 + 16000) * 70 / 100);
    // Both advertising fields go to one line: 5.00 + 2.50 thousand.
    EXPECT_DOUBLE_EQ(m.calc.area_local_flow(2, 2, 11), 7500);
    EXPECT_EQ(m.calc.skipped.count, 0);
}

TEST_F(AreaForms, A2SetsPlantsMethodsProductionUnitsAndDigits) {
    m.company.plant_acquisition_cost(1, 1) = 1000;
    m.company.plant_acquisition_cost(2, 1) = 500;
    m.company.production_units(1, 1, 1, 2) = 77;  // another area keeps its plan
    Record r = form("A2");
    r.at(8, "1").at(9, "21").right(11, 18, "1.00").right(19, 26, "200");
    // Unit fields are three wide and run plant by plant, X before Y. Positions 29-31 are therefore
    // plant 1 X, and 44-46, the sixth field, plant 3 Y.
    r.at(27, "34").right(29, 31, "5").right(44, 46, "7");   // standard: digits 3, 4; plant 1 X, plant 3 Y
    r.at(47, "56").right(55, 57, "9");                      // deluxe: digits 5, 6; plant 2 X
    book(r);
    EXPECT_EQ(m.calc.area_local_flow(1, 2, 12), 2 * 1000 + 1 * 500);
    EXPECT_EQ(m.calc.area_local_flow(1, 2, 13), 3000);
    // Units are entered in thousands and stored in the company data, indexed by grade, plant,
    // product and area.
    EXPECT_EQ(m.company.production_units(1, 1, 1, 1), 5000);
    EXPECT_EQ(m.company.production_units(1, 3, 2, 1), 7000);
    EXPECT_EQ(m.company.production_units(2, 2, 1, 1), 9000);
    EXPECT_EQ(m.company.production_units(1, 1, 1, 2), 77);
    // The sum over the whole table proves that the form filled no other cell and left area 2
    // alone.
    double units = 0;
    for (double u : m.company.production_units) units += u;
    EXPECT_EQ(units, 5000 + 7000 + 9000 + 77);
    EXPECT_EQ(m.company.production_digit(1, 1, 1), 3);
    EXPECT_EQ(m.company.production_digit(1, 2, 1), 4);
    EXPECT_EQ(m.company.production_digit(2, 1, 1), 5);
    EXPECT_EQ(m.company.production_digit(2, 2, 1), 6);
}

TEST_F(AreaForms, A3TransfersByDirectionCurrencyAndConversion) {
    // Area 1; r(1->4) = 0.25, r(2->1) = 2, r(2->4) = 0.5; commissions 1% to 4, 2% to 2.
    m.company.exchange_commission_rate(1, 4) = 1;
    m.company.exchange_commission_rate(1, 2) = 2;
    using Cell = std::function<double&(PlannerData&)>;
    // A cell is a function of the model, not a stored reference, so the table of cases can be
    // built once and read after each reset of the calculation state.
    auto local = [](int s, int l) { return Cell([=](PlannerData& x) -> double& { return x.calc.area_local_flow(1, s, l); }); };
    // Slot 1 of area 1 is currency 2: slots number the foreign currencies in ascending order,
    // leaving out the area's own.
    auto fx = [](int s, int l) { return Cell([=](PlannerData& x) -> double& { return x.calc.area_fx_flow(1, 1, s, l); }); };
    auto home = [](int c, int s, int l) { return Cell([=](PlannerData& x) -> double& { return x.calc.home_flow(c, s, l); }); };
    struct Case {
        const char* entry;
        std::vector<std::pair<Cell, double>> bookings;
    };
    // An entry is a direction letter, a currency digit, an eight-wide amount and Y or N for
    // conversion. T2 with Y pays two commissions: 500000 * 2 = 1000000 at 2% gives 20000, and
    // 500000 * 0.5 = 250000 at 1% gives 2500. The unknown letter X books nothing and is not
    // counted as skipped.
    const Case cases[] = {
        {"F1  500.00N", {{local(1, 7), 500000}, {home(1, 2, 2), 500000}}},
        {"T1  500.00Y", {{local(2, 17), 500000}, {local(2, 9), 1250}, {home(4, 1, 2), 125000}}},
        {"R1  500.00N", {{local(2, 17), 500000}, {home(1, 1, 2), 500000}}},
        {"F2  500.00N", {{fx(1, 3), 500000}, {home(2, 2, 2), 500000}}},
        {"F2  500.00Y", {{local(1, 7), 1000000}, {local(2, 9), 20000}, {home(2, 2, 2), 500000}}},
        {"T2  500.00Y", {{fx(2, 2), 500000}, {local(2, 9), 20000 + 2500}, {home(4, 1, 2), 250000}}},
        {"R2  500.00N", {{fx(2, 2), 500000}, {home(2, 1, 2), 500000}}},
        {"X2  500.00Y", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Clearing the state also wipes the forms company and period kept in it, so the company
        // must be set up again before booking. The commission rates live in the company data and
        // survive.
        m.calc = CalcState{};
        calc_test::set_up_company(m);
        book(form("A3").at(8, "1").at(20, c.entry));  // the second of the five entries
        double expected_total = 0;
        for (const auto& [cell, value] : c.bookings) {
            EXPECT_DOUBLE_EQ(cell(m), value);
            expected_total += value;
        }
        // The listed cells must account for the whole total, which catches a booking on a line the
        // case does not name.
        EXPECT_DOUBLE_EQ(booked_total(), expected_total);
        EXPECT_EQ(m.calc.skipped.count, 0);
    }
}

TEST_F(AreaForms, A3LoanInvestmentAndAutomaticConversion) {
    m.company.local_borrowing_rate(3) = 4;
    m.company.local_govsec_rate(3) = 3;
    // The loan brings its interest along: 4% of 100000 is 4000.
    book(form("A3").at(8, "3").at(64, "B").right(65, 72, "100.00").at(73, "Y"));
    EXPECT_EQ(m.calc.area_local_flow(3, 1, 3), 100000);
    EXPECT_EQ(m.calc.area_local_flow(3, 2, 15), 4000);
    EXPECT_EQ(m.company.auto_conversion(3), 1);
    // Investing leaves the loan line as it was. "200" is 2.00 thousand, and 3% of 2000 gives 60.
    // The blank in position 73 switches automatic conversion off again.
    book(form("A3").at(8, "3").at(64, "I").right(65, 72, "200"));
    EXPECT_EQ(m.calc.area_local_flow(3, 1, 3), 100000);
    EXPECT_EQ(m.calc.area_local_flow(3, 2, 14), 2000);
    EXPECT_EQ(m.calc.area_local_flow(3, 1, 5), 60);
    EXPECT_EQ(m.company.auto_conversion(3), 0);
    // Neither: bank loan and securities cleared, their interest lines kept.
    book(form("A3").at(8, "3"));
    EXPECT_EQ(m.calc.area_local_flow(3, 1, 3), 0);
    EXPECT_EQ(m.calc.area_local_flow(3, 2, 14), 0);
    EXPECT_EQ(m.calc.area_local_flow(3, 2, 15), 4000);
    EXPECT_EQ(m.calc.area_local_flow(3, 1, 5), 60);
}

TEST_F(AreaForms, A3BadEntryIsSkippedAloneAndNoted) {
    // Three entries in one record: an unused currency, a good one, and an amount that is not a
    // number. Only the good one is booked, once in the area and once at home, hence 200000.
    book(form("A3").at(8, "1").at(9, "F6  100.00N").at(20, "F1  100.00N").at(31, "T1  1x0.00N"), 9);
    EXPECT_EQ(m.calc.area_local_flow(1, 1, 7), 100000);
    EXPECT_EQ(booked_total(), 200000);
    EXPECT_EQ(m.calc.skipped.count, 1);
    EXPECT_EQ(calc_test::first_skipped(m), "DECFOR.TXT record 9: currency 6 is not in use");
}

TEST_F(AreaForms, W1ReceiverAndPayerByArea) {
    Record r = form("W1");
    // Receiver and its area come first, then payer and its area, amount and currency. Here company
    // 3 is on both sides, so home receives what area 1 pays.
    r.right(6, 7, "3").at(8, "H").right(9, 10, "3").at(11, "1").right(12, 19, "1.50").at(20, "2");
    book(r);
    EXPECT_EQ(m.calc.home_flow(2, 1, 8), 1500);
    EXPECT_EQ(m.calc.area_fx_flow(1, 1, 2, 4), 1500);  // currency 2 is slot 1 of area 1
    // Only the side of company 3 is booked. The payer is company 4, so its area "Q" is neither
    // used nor noted. Currency 2 is area 2's own and goes to the local table.
    book(form("W1").right(6, 7, "3").at(8, "2").right(9, 10, "4").at(11, "Q").right(12, 19, "2").at(20, "2"));
    EXPECT_EQ(m.calc.area_local_flow(2, 1, 9), 20);
    book(form("W1").right(6, 7, "5").at(8, "1").right(9, 10, "3").at(11, "H").right(12, 19, "1").at(20, "2"));
    EXPECT_EQ(m.calc.home_flow(2, 2, 8), 10);
    EXPECT_EQ(booked_total(), 1500 + 1500 + 20 + 10);
    EXPECT_EQ(m.calc.skipped.count, 0);
    book(form("W1").right(6, 7, "4").at(8, "1").right(9, 10, "5").at(11, "2").right(12, 19, "1").at(20, "2"));
    EXPECT_EQ(booked_total(), 1500 + 1500 + 20 + 10);  // other companies only
    // Area 4 does not exist, and since the receiver is company 3 itself, this one is noted.
    book(form("W1").right(6, 7, "3").at(8, "4").right(12, 19, "1").at(20, "2"));
    EXPECT_EQ(m.calc.skipped.count, 1);
}

TEST_F(AreaForms, W2SellerAndBuyerOfAPlant) {
    book(form("W2").right(6, 7, "3").at(8, "2").right(11, 12, "9").right(13, 20, "80.00").at(21, "2"));
    EXPECT_EQ(m.calc.area_local_flow(2, 1, 10), 80000);
    // Company 3 is now the buyer. Currency 4 is slot 3 of area 2, after currencies 1 and 3.
    book(form("W2").right(6, 7, "9").at(8, "2").right(11, 12, "3").right(13, 20, "80.00").at(21, "4"));
    EXPECT_EQ(m.calc.area_fx_flow(2, 3, 2, 5), 80000);
    EXPECT_EQ(booked_total(), 160000);
}

TEST_F(AreaForms, W3HomeOfficePurchaseWithCommission) {
    m.company.exchange_rate(1, 4) = 0.5;
    m.company.ho_exchange_commission_rate(1) = 1;
    book(form("W3").at(8, "H").at(9, "B1  100.00"));
    EXPECT_EQ(m.calc.home_flow(1, 1, 9), 100000);
    EXPECT_EQ(m.calc.home_flow(4, 2, 12), 50000);
    EXPECT_EQ(m.calc.home_flow(4, 2, 13), 500);
    // The sale has its own lines, but its commission adds to that of the purchase: 500 + 500.
    book(form("W3").at(8, "H").at(19, "S1  100.00"));
    EXPECT_EQ(m.calc.home_flow(1, 2, 9), 100000);
    EXPECT_EQ(m.calc.home_flow(4, 1, 12), 50000);
    EXPECT_EQ(m.calc.home_flow(4, 2, 13), 1000);
}

TEST_F(AreaForms, W3AreaPurchasesAddUpAndOwnCurrencyIsNoted) {
    m.company.exchange_commission_rate(2, 1) = 1;
    // The two purchases of currency 1 add up to 300000, which costs 150000 in local currency plus
    // 1% commission. B2 is refused because currency 2 is area 2's own, and the unknown letter "?"
    // books nothing.
    book(form("W3").at(8, "2").at(9, "B1  100.00").at(19, "B1  200.00").at(29, "B2  5.00").at(39, "?1  1.00"));
    EXPECT_EQ(m.calc.area_fx_flow(2, 1, 1, 7), 300000);
    EXPECT_EQ(m.calc.area_local_flow(2, 2, 21), 150000);  // r(1->2) = 0.5
    EXPECT_EQ(m.calc.area_local_flow(2, 2, 9), 1500);
    EXPECT_EQ(m.calc.skipped.count, 1);
    EXPECT_EQ(calc_test::first_skipped(m), "DECFOR.TXT record 2: currency 2 is not a foreign currency of area 2");
    // Currency 3 is slot 2 of area 2, and 10000 at 3/2 brings in 15000.
    book(form("W3").at(8, "2").at(9, "S3  10.00"));
    EXPECT_EQ(m.calc.area_fx_flow(2, 2, 2, 6), 10000);
    EXPECT_EQ(m.calc.area_local_flow(2, 1, 11), 15000);
}

TEST_F(AreaForms, UnknownCodesAreSkippedSilently) {
    book(form("Z9").at(8, "1"));
    book(form("XX"));
    // An all-blank record has no code and is passed over like an unknown one.
    book(Record(""));
    EXPECT_EQ(booked_total(), 0);
    EXPECT_EQ(m.calc.skipped.count, 0);
}
