// Other parties' forms (DECFOR.OTH) booked from the own company's side.
#include <string>
#include <vector>

#include "calc_fixture.hpp"
#include "planner/calc/other_party_booking.hpp"

using namespace planner;

namespace {

// Company 3, period 7; the forms file on drive T:.
class OtherPartyBooking : public ::testing::Test {
protected:
    void SetUp() override {
        calc_test::use_drive_t(m);
        calc_test::set_up_company(m);
        m.company.exchange_commission_rate(1, 2) = 1;
        m.company.surface_freight_cost(1, 1, 2) = 2;
        m.company.surface_freight_break(1, 1, 2) = 600;
    }
    // Writes the forms after record 1 (N = forms + 1) and books them.
    void book(const std::vector<std::string>& forms) {
        std::vector<std::string> records{std::string(9, ' ') + std::to_string(forms.size() + 1)};
        records.insert(records.end(), forms.begin(), forms.end());
        drive.write("DECFOR.OTH", records);
        load_other_party_forms(m);
    }
    double home(int c, int side, int line) const { return m.calc.home_flow(c, side, line); }

    calc_test::TempDrive drive;
    PlannerData m;
};

// The annuity of 1000 (thousands) at 2.5% over 4 periods is 265818.
TEST_F(OtherPartyBooking, BankLoansAddUpWhoeverTheBorrower) {
    book({"H3 34 1000.00    0.0011  2.50", "H3994 1000.00    0.0011  2.50"});
    EXPECT_EQ(home(4, 1, 5), 2000000);
    EXPECT_EQ(home(4, 2, 5), 2 * 265818);
}

TEST_F(OtherPartyBooking, InterCompanyLoanFromEitherSide) {
    book({"H4 3992 1000.00  200.0011  2.50",    // lending
          "H4 9 32 1000.00    0.0011  2.50"});  // borrowing
    EXPECT_EQ(home(2, 2, 6), 1000000);
    EXPECT_EQ(home(2, 1, 6), 217654);
    EXPECT_EQ(home(2, 1, 10), 1000000);
    EXPECT_EQ(home(2, 2, 5), 265818);
}

TEST_F(OtherPartyBooking, LicenceLumpSumOnlyForTheWholeWorldFor99Periods) {
    book({"H5 9 3X199W 5   50.00    0.00    0.00",   // expense
          "H5 3 9X1992W5   20.00    0.00    0.00",   // income
          "H5 9 3X1 8W 5   70.00    0.00    0.00",   // 8 periods: not booked
          "H5 9 3X1991 5   70.00    0.00    0.00"}); // no "W": not booked
    EXPECT_EQ(home(5, 2, 20), 50000);
    EXPECT_EQ(home(5, 1, 20), 20000);
}

TEST_F(OtherPartyBooking, IndustrialSaleSellerAndBuyerSides) {
    // Seller in area 1, local currency, 1000 units at 3, 40% cash, surface to area 2;
    // executed in a later period, booked all the same.
    book({"H6 31992X1    1.001    3.00 40 60  0NS 9",
          // seller, currency 2 kept (AC "N"), and converted (AC "Y")
          "H6 31992X1    1.002    3.00100  0  0NA 7",
          "H6 31992X1    1.002    3.00100  0  0YA 7",
          // buyer in area 2, paying in currency 1 (slot 1 of area 2)
          "H6 71 32X1    1.001    5.00 50 50  0NS 7"});
    auto& local = m.calc.area_local_flow;
    EXPECT_EQ(local(1, 1, 8), 1200 + 2.0 / 1 * 3000);
    EXPECT_EQ(m.calc.area_fx_flow(1, 1, 1, 4), 3000);
    EXPECT_DOUBLE_EQ(local(1, 2, 9), 2.0 * 1 * 3000 / 100);
    EXPECT_EQ(local(1, 2, 8), 1600 + 0 + 0);  // air freight costs nothing here
    EXPECT_EQ(m.calc.area_fx_flow(2, 1, 2, 3), 2500);
}

TEST_F(OtherPartyBooking, HedgingFromEitherPartyInTheQuartersOfPayment) {
    book({"H7 72  100.00 7 34  300.00 7",    // party B, both pay now
          "H7 31   50.00 7 95   70.00 9"});  // party A, B pays later
    EXPECT_EQ(home(4, 2, 7), 300000);
    EXPECT_EQ(home(2, 1, 7), 100000);
    EXPECT_EQ(home(2, 2, 7), 0);
    EXPECT_EQ(home(1, 2, 7), 50000);
    EXPECT_EQ(home(5, 1, 7), 0);
}

TEST_F(OtherPartyBooking, ServicePaymentsInAreasAndAtTheHomeOffice) {
    book({"W1 31 9H1  10.00",   // received in area 1, its own currency
          "W1 32 9H3  20.00",   // received in area 2 in currency 3 (slot 2)
          "W1 9H 3H5  30.00"}); // paid at the home office
    EXPECT_EQ(m.calc.area_local_flow(1, 1, 9), 10000);
    EXPECT_EQ(m.calc.area_fx_flow(2, 2, 1, 5), 20000);
    EXPECT_EQ(home(5, 2, 8), 30000);
}

TEST_F(OtherPartyBooking, PlantSaleFromSellerAndBuyer) {
    book({"W2 33X1993 500.00", "W2 93X1 34 100.00"});
    EXPECT_EQ(m.calc.area_local_flow(3, 1, 10), 500000);
    EXPECT_EQ(m.calc.area_fx_flow(3, 3, 2, 5), 100000);
}

TEST_F(OtherPartyBooking, LoansAndRepaymentsLenderFirst) {
    book({"L1 3991  100.00", "L1 9 32  200.00",
          "L2  12 3 34   10.00    1.00",      // both sides: only the receipt
          "L2  13 9 35   20.00    2.00"});    // borrower
    EXPECT_EQ(home(1, 2, 6), 100000);
    EXPECT_EQ(home(2, 1, 10), 200000);
    EXPECT_EQ(home(4, 1, 6), 11000);
    EXPECT_EQ(home(4, 2, 5), 0);
    EXPECT_EQ(home(5, 2, 5), 22000);
}

// Each form books exactly one line and nothing anywhere else.
TEST_F(OtherPartyBooking, EachSideOnItsOwnLineOnly) {
    struct OneLine {
        const char* name;
        const char* form;
        double (*line)(const PlannerData&);
        double amount;
    };
    const OneLine cases[] = {
        {"H6 buyer pays in its area's currency", "H6 71 32X1    1.002    5.00 50 50  0NS 7",
         [](const PlannerData& p) { return p.calc.area_local_flow(2, 2, 18); }, 2500},
        {"W1 paid from an area in its currency", "W1 9H 322   10.00",
         [](const PlannerData& p) { return p.calc.area_local_flow(2, 2, 19); }, 10000},
        {"W1 paid from area 1 in currency 4 (slot 3)", "W1 9H 314   10.00",
         [](const PlannerData& p) { return p.calc.area_fx_flow(1, 3, 2, 4); }, 10000},
        {"W1 received at the home office", "W1 3H 914   10.00",
         [](const PlannerData& p) { return p.calc.home_flow(4, 1, 8); }, 10000},
        {"W2 sold in area 2 for currency 5 (slot 4)", "W2 32X1995  100.00",
         [](const PlannerData& p) { return p.calc.area_fx_flow(2, 4, 1, 6); }, 100000},
        {"W2 bought in area 1 in its currency", "W2 91X1 31  100.00",
         [](const PlannerData& p) { return p.calc.area_local_flow(1, 2, 20); }, 100000},
        {"L2 lender only", "L2  12 3 94   10.00    1.00",
         [](const PlannerData& p) { return p.calc.home_flow(4, 1, 6); }, 11000},
        {"H7 party A, A pays now in currency 1", "H7 31   50.00 7 95   70.00 9",
         [](const PlannerData& p) { return p.calc.home_flow(1, 2, 7); }, 50000},
    };
    for (const OneLine& c : cases) {
        SCOPED_TRACE(c.name);
        m.calc.area_fx_flow.fill(0);
        m.calc.area_local_flow.fill(0);
        m.calc.home_flow.fill(0);
        book({c.form});
        double everything = 0;
        for (double v : m.calc.area_fx_flow) everything += v;
        for (double v : m.calc.area_local_flow) everything += v;
        for (double v : m.calc.home_flow) everything += v;
        EXPECT_EQ(c.line(m), c.amount);
        EXPECT_EQ(everything, c.amount);
    }
    EXPECT_EQ(m.calc.skipped.count, 0);
}

TEST_F(OtherPartyBooking, UnusableFormsAreSkippedAndReported) {
    book({"XX 3991  100.00",                  // cancelled: silently skipped
          "L1 3996  100.00",                  // currency 6
          "L1 39**  100.00",                  // asterisks written for a wide number
          "H6 34992Z1    1.001    3.00100  0  0NS 7",  // area 4, product Z
          "L1 3991  100.00"});
    EXPECT_EQ(home(1, 2, 6), 100000);
    EXPECT_EQ(m.calc.skipped.count, 3);
    EXPECT_EQ(m.calc.skipped.first.str().substr(0, 30), "T:DECFOR.OTH record 3: currenc");
}

TEST_F(OtherPartyBooking, CountBelowOneIsReported) {
    drive.write("DECFOR.OTH", {std::string(9, ' ') + "0", "L1 3991  100.00"});
    load_other_party_forms(m);
    EXPECT_EQ(home(1, 2, 6), 0);
    EXPECT_EQ(m.calc.skipped.count, 1);
    EXPECT_EQ(calc_test::first_skipped(m), "T:DECFOR.OTH record 1: the number of the last form record is below 1");
}

TEST_F(OtherPartyBooking, NoFileOrNoFormsBooksNothing) {
    load_other_party_forms(m);
    book({});
    for (double v : m.calc.home_flow) EXPECT_EQ(v, 0);
    EXPECT_EQ(m.calc.skipped.count, 0);
}

}  // namespace
