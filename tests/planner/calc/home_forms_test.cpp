// Booking of the home-office forms H1 to H7 and the loan forms L1, L2.
#include "calc_fixture.hpp"
#include "planner/calc/decision_forms.hpp"

using namespace planner;
using calc_test::form;
using calc_test::Record;

namespace {

class HomeForms : public ::testing::Test {
protected:
    void SetUp() override { calc_test::set_up_company(m); }
    void book(const Record& r) { book_decision_form(m, "DECFOR.TXT", 2, r); }
    // Sum over all home-office cells, so that a test can show nothing was booked beside the cells
    // it names.
    double home_total() const {
        double t = 0;
        for (double v : m.calc.home_flow) t += v;
        return t;
    }
    // The same check for the areas, over local and foreign currency together.
    double area_total() const {
        double t = 0;
        for (double v : m.calc.area_local_flow) t += v;
        for (double v : m.calc.area_fx_flow) t += v;
        return t;
    }
    PlannerData m;
};

// H6 of company 3 selling from area 1 to company 5 in area 2, executed in period 7.
Record h6(const char* cash1, const char* ac, const char* currency) {
    Record r = form("H6");
    // Columns 15 to 20 stay blank, so cash1 is the only cash percentage given. The units are in
    // thousands: "2.00" stands for 2000.
    r.right(6, 7, "3").at(8, "1").right(9, 10, "5").at(11, "2");
    r.right(12, 14, cash1).at(21, ac).at(22, "X").right(24, 31, "2.00").at(32, currency);
    r.right(33, 40, "3.00").at(41, "S").right(42, 43, "7");
    return r;
}

}  // namespace

TEST_F(HomeForms, H1ResearchStudiesAndDividends) {
    // A price of 100 * k gives each class its own amount, so the booked cost shows which class was
    // used.
    for (int k = 1; k <= 7; ++k) m.company.research_price_class(k) = 100 * k;
    m.company.research_code_limit = 81;
    Record r = form("H1");
    r.right(8, 15, "1.00").right(16, 23, "2.00").right(24, 31, "4.00");
    // Study codes are two columns wide; code 0 orders nothing, and the field in columns 38 to 43
    // is left blank.
    r.right(32, 33, "0").right(34, 35, "5").right(36, 37, "99").right(44, 51, "6.00");
    book(r);
    EXPECT_EQ(m.calc.home_flow(4, 2, 14), 3000);
    EXPECT_EQ(m.calc.home_flow(4, 2, 15), 4000 + 400);  // code 5 is class 4; 99 is above the limit
    EXPECT_EQ(m.calc.home_flow(4, 2, 16), 6000);
    EXPECT_EQ(home_total(), 3000 + 4400 + 6000);
}

TEST_F(HomeForms, H2SecuritiesAndBonds) {
    m.company.ho_govsec_rate(2) = 3;
    m.company.bond_term_periods = 4;
    // Without extra currencies, 5 is out of use, which the second security below relies on.
    m.company.extra_currency_count = 0;
    Record r = form("H2");
    r.at(8, "2").right(9, 16, "50.00");
    r.at(17, "5").right(18, 25, "50.00");   // currency 5 not in use: skipped
    r.at(53, "1").right(54, 61, "1000.00").right(62, 69, "10.00");
    r.at(70, "0").right(71, 78, "1000.00").right(79, 86, "10.00");  // currency 0: skipped
    book(r);
    EXPECT_EQ(m.calc.home_flow(2, 2, 3), 50000);
    // Interest of 3% on the 50000 just bought comes in on the same line.
    EXPECT_EQ(m.calc.home_flow(2, 1, 3), 1500);
    EXPECT_EQ(m.calc.home_flow(1, 1, 4), 1000000);
    // The level payment that repays 1000000 at 10% over 4 periods: 100000 / (1 - 1.1^-4) = 315471,
    // rounded to whole units.
    EXPECT_EQ(m.calc.home_flow(1, 2, 4), 315471);
    EXPECT_EQ(home_total(), 50000 + 1500 + 1000000 + 315471);
    // Unlike an H6 with a bad currency, the two passed-over entries are not counted.
    EXPECT_EQ(m.calc.skipped.count, 0);
}

TEST_F(HomeForms, H2BondWithoutInterestOrTermHasAFinitePayment) {
    m.company.bond_term_periods = 0;
    book(form("H2").at(53, "2").right(54, 61, "100.00").right(62, 69, "0"));
    // With a term of 0 the whole amount is due at once.
    EXPECT_EQ(m.calc.home_flow(2, 2, 4), 100000);
    m.company.bond_term_periods = 4;
    book(form("H2").at(53, "3").right(54, 61, "100.00").right(62, 69, "0"));
    // At rate 0 the annuity formula would divide 0 by 0; the payment is the plain share 100000 /
    // 4.
    EXPECT_EQ(m.calc.home_flow(3, 2, 4), 25000);
}

TEST_F(HomeForms, H3BankLoanAndH4Lending) {
    Record h3 = form("H3");
    h3.at(8, "2").right(9, 16, "1000.00").right(17, 24, "0").right(25, 26, "11").right(27, 34, "2.50");
    book(h3);
    EXPECT_EQ(m.calc.home_flow(2, 1, 5), 1000000);
    // From period 7 to final period 11 there are 4 payments; 1000000 at 2.5% gives 265818 each.
    EXPECT_EQ(m.calc.home_flow(2, 2, 5), 265818);
    Record h4 = form("H4");
    h4.at(10, "4").right(11, 18, "1000.00").right(19, 26, "200.00").right(27, 28, "11").right(29, 36, "2.50");
    book(h4);
    EXPECT_EQ(m.calc.home_flow(4, 2, 6), 1000000);
    // The 200000 left at the end lowers the payment: the annuity on 800000 (212654) plus 2.5%
    // interest on 200000 (5000) is 217654.
    EXPECT_EQ(m.calc.home_flow(4, 1, 6), 217654);
    // Final period now and rate 0: the difference at once, never infinite.
    Record now = form("H3");
    now.at(8, "1").right(9, 16, "100.00").right(17, 24, "40.00").right(25, 26, "7").right(27, 34, "0");
    book(now);
    // No periods remain, so the payment is 100000 - 40000.
    EXPECT_EQ(m.calc.home_flow(1, 2, 5), 60000);
    EXPECT_EQ(m.calc.skipped.count, 0);
}

TEST_F(HomeForms, H5OnlyWorldLicencesFor99Periods) {
    Record r = form("H5");
    r.right(6, 7, "3").right(8, 9, "5").right(12, 13, "99").at(14, "1W").at(16, "2").right(17, 24, "10.00");
    book(r);
    EXPECT_EQ(m.calc.home_flow(2, 1, 20), 10000);
    // The record is changed in place; with the parties swapped, company 3 pays the lump sum
    // instead of receiving it.
    r.right(6, 7, "5").right(8, 9, "3");
    book(r);
    EXPECT_EQ(m.calc.home_flow(2, 2, 20), 10000);
    book(r.right(12, 13, "98"));
    // The 99 has to be put back, since the line before left 98 in the record; now only the missing
    // "W" prevents the booking.
    book(r.right(12, 13, "99").at(14, "12"));
    EXPECT_EQ(home_total(), 20000);
}

TEST_F(HomeForms, H6SaleBookingsByCurrencyAndConversion) {
    m.company.ap_ar_two_periods_pct(1) = 10;
    m.company.surface_freight_cost(1, 1, 2) = 2;
    m.company.surface_freight_break(1, 1, 2) = 600;
    m.company.exchange_commission_rate(1, 2) = 1;
    // No cash percentages: (100 - 2 * 10) / 100 = 0.8 of 2000 units at 3.
    book(h6("0", "N", "1"));
    EXPECT_DOUBLE_EQ(m.calc.area_local_flow(1, 1, 8), 4800);
    EXPECT_DOUBLE_EQ(m.calc.area_local_flow(1, 2, 8), 2600);  // min(4000, (2000 + 600) * 2 / 2)
    // Clearing the results also clears the company and period of the forms, so the setup has to
    // run again. The freight and commission set above must survive it, as the last total counts
    // both.
    m.calc = CalcState{};
    calc_test::set_up_company(m);
    book(h6("50", "N", "2"));
    // A cash percentage of 50 replaces the default: 6000 * 50% = 3000, kept in currency 2, which
    // is slot 1 of area 1.
    EXPECT_DOUBLE_EQ(m.calc.area_fx_flow(1, 1, 1, 4), 3000);
    m.calc = CalcState{};
    calc_test::set_up_company(m);
    book(h6("50", "Y", "2"));
    EXPECT_DOUBLE_EQ(m.calc.area_local_flow(1, 1, 8), 6000);   // r(2->1) = 2
    EXPECT_DOUBLE_EQ(m.calc.area_local_flow(1, 2, 9), 60);
    EXPECT_DOUBLE_EQ(area_total(), 6000 + 60 + 2600);
}

TEST_F(HomeForms, H6BuyerSideAndExecutionPeriod) {
    Record r = h6("50", "N", "2");
    r.right(6, 7, "5").right(9, 10, "3");  // company 3 buys in area 2
    book(r);
    // Currency 2 is area 2's own, so the buyer's 50% of 6000 is a local payment.
    EXPECT_DOUBLE_EQ(m.calc.area_local_flow(2, 2, 18), 3000);
    book(r.at(32, "1"));
    // Currency 1 is foreign to area 2 and has slot 1 there.
    EXPECT_DOUBLE_EQ(m.calc.area_fx_flow(2, 1, 2, 3), 3000);
    // Executed in period 8, not in the current 7, the form adds nothing.
    book(r.right(42, 43, "8"));
    EXPECT_DOUBLE_EQ(area_total(), 6000);
}

TEST_F(HomeForms, H6OutsideTheModelIsNoted) {
    // One fault each: currency 6, product Z, buyer's area 4 and seller's area 0.
    const Record bad[] = {h6("50", "N", "6"), h6("50", "N", "1").at(22, "Z"), h6("50", "N", "1").at(11, "4"),
                          h6("50", "N", "1").at(8, "0")};
    for (const Record& r : bad) book(r);
    EXPECT_EQ(area_total(), 0);
    EXPECT_EQ(m.calc.skipped.count, 4);
    // The text kept is that of the first form noted, while the count goes on to 4.
    EXPECT_EQ(calc_test::first_skipped(m), "DECFOR.TXT record 2: currency 6 is not in use");
}

TEST_F(HomeForms, H7PaysOnlyThePartsDueThisPeriod) {
    Record r = form("H7");
    r.at(8, "1").right(9, 16, "10.00").right(17, 18, "7").at(21, "2").right(22, 29, "20.00").right(30, 31, "8");
    book(r);
    EXPECT_EQ(m.calc.home_flow(1, 2, 7), 10000);
    EXPECT_EQ(home_total(), 10000);
    // The part for period 6 is not booked again: the due period must equal the current one, not
    // just be reached. The second part is money received.
    book(r.right(17, 18, "6").right(30, 31, "7"));
    EXPECT_EQ(m.calc.home_flow(2, 1, 7), 20000);
    EXPECT_EQ(home_total(), 30000);
}

TEST_F(HomeForms, L1LenderOnlyAndL2Repayment) {
    book(form("L1").right(6, 7, "3").at(10, "2").right(11, 18, "5.00"));
    // Company 4 is the lender here, so this form leaves the 5000 as it is.
    book(form("L1").right(6, 7, "4").at(10, "2").right(11, 18, "9.00"));
    EXPECT_EQ(m.calc.home_flow(2, 2, 6), 5000);
    // Principal and interest come back as one receipt: 5000 + 250 = 5250.
    book(form("L2").at(14, "3").right(15, 22, "5.00").right(23, 30, "0.25"));
    EXPECT_EQ(m.calc.home_flow(3, 1, 6), 5250);
    EXPECT_EQ(home_total(), 10250);
}
