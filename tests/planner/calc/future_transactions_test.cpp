// Booking of the future transactions by code and period.
#include "calc_fixture.hpp"
#include "planner/calc/future_transactions.hpp"

using namespace planner;
using calc_test::Record;

namespace {

// A transaction record with V1..V15 given as texts (empty: blank).
Record transaction(const char* code, const char* p2, std::initializer_list<const char*> values) {
    // V15 ends in column 11 + 12 * 14 + 11 = 190, so this length just holds all fifteen values.
    Record r(code, 190);
    r.right(8, 10, p2);
    int k = 1;
    for (const char* v : values) {
        // Each value takes 12 columns: V1 is in 11 to 22, V2 in 23 to 34. An empty text still uses
        // up its number, so the values after it keep their places.
        r.right(11 + 12 * (k - 1), 22 + 12 * (k - 1), v);
        ++k;
    }
    return r;
}

class Future : public ::testing::Test {
protected:
    void SetUp() override { calc_test::set_up_company(m); }
    void book(const Record& r) { book_future_transaction(m, "DECFOR.FUT", 2, r); }
    // Sum over the three flow tables; comparing it with the expected amounts shows that no other
    // cell was booked as well.
    double total() const {
        double t = 0;
        for (double v : m.calc.home_flow) t += v;
        for (double v : m.calc.area_local_flow) t += v;
        for (double v : m.calc.area_fx_flow) t += v;
        return t;
    }
    PlannerData m;
};

}  // namespace

TEST_F(Future, BondPaymentSwitchesAtP2) {
    const auto bond = transaction("FH2B", "7", {"", "2.00", "", "", "", "1000.00", "5000.00"});
    m.calc.forms_period = 6;
    book(bond);
    EXPECT_EQ(m.calc.home_flow(2, 2, 4), 1000);
    // P2 itself already counts as switched: period 6 books V6 (1000), periods 7 and 8 book V7
    // (5000 each), and the cell adds up to 11000.
    m.calc.forms_period = 7;
    book(bond);
    m.calc.forms_period = 8;
    book(bond);
    EXPECT_EQ(m.calc.home_flow(2, 2, 4), 11000);
}

TEST_F(Future, BankLoanPaymentSwitchesAtV5) {
    const auto loan = transaction("FH3 ", "", {"", "1.00", "", "", "8.00", "", "300.00", "100.00"});
    book(loan);  // period 7, before the switch: V8
    // V5 is 8, so this second booking takes V7, and the cell holds 100 + 300.
    m.calc.forms_period = 8;
    book(loan);
    EXPECT_EQ(m.calc.home_flow(1, 2, 5), 400);
}

TEST_F(Future, InterCompanyLoanBooksBothSidesForTheSameCompany) {
    // V1 is the lender, V2 the borrower and V3 the currency. Both parties are company 3, so V9 is
    // booked as received and as paid; V6 equals the current period 7, which selects V9 rather than
    // V10.
    book(transaction("FH4 ", "", {"3.00", "3.00", "4.00", "", "", "7.00", "", "", "250.00", "90.00"}));
    EXPECT_EQ(m.calc.home_flow(4, 1, 6), 250);
    EXPECT_EQ(m.calc.home_flow(4, 2, 5), 250);
    // Company 3 now only borrows, and V6 = 8 still lies ahead, so V10 is paid: 250 + 90 = 340. The
    // lender's cell stays at 250.
    book(transaction("FH4 ", "", {"5.00", "3.00", "4.00", "", "", "8.00", "", "", "250.00", "90.00"}));
    EXPECT_EQ(m.calc.home_flow(4, 2, 5), 340);
    EXPECT_EQ(total(), 250 + 250 + 90);
}

TEST_F(Future, IndustrialSaleIsNotScaledAndHasNoDefaultCashPart) {
    m.company.surface_freight_cost(1, 2, 3) = 1;
    m.company.surface_freight_break(1, 2, 3) = 5000;
    // Company 3 sells from area 1 to company 4 in area 3, 2000 units of Y at 3, 40% cash, surface.
    auto sale = [](const char* cash, const char* ac, const char* currency) {
        return transaction("FH6 ", "7", {"3.00", "1.00", "4.00", "3.00", cash, "", "", ac, "2.00", "", "2000.00",
                                         currency, "3.00", "1.00"});
    };
    book(sale("40.00", "0", "1.00"));
    // 2000 * 3 * 40% = 2400; V11 is in single units, unlike the units on form H6, which are in
    // thousands.
    EXPECT_DOUBLE_EQ(m.calc.area_local_flow(1, 1, 8), 2400);
    EXPECT_DOUBLE_EQ(m.calc.area_local_flow(1, 2, 8), 2000);  // below the break: full cost
    book(sale("40.00", "0", "2.00"));
    EXPECT_DOUBLE_EQ(m.calc.area_fx_flow(1, 1, 1, 4), 2400);
    // V8 = 1 asks for conversion: 2400 in currency 2 becomes 4800 at rate 2, and 1% of that is the
    // commission of 48.
    m.company.exchange_commission_rate(1, 2) = 1;
    book(sale("40.00", "1.00", "2.00"));
    EXPECT_DOUBLE_EQ(m.calc.area_local_flow(1, 1, 8), 2400 + 4800);
    EXPECT_DOUBLE_EQ(m.calc.area_local_flow(1, 2, 9), 48);
    book(sale("", "0", "1.00"));  // no cash part: value 0, freight still due
    // Four sales have each added 2000 of freight, whatever their currency or cash part.
    EXPECT_DOUBLE_EQ(m.calc.area_local_flow(1, 2, 8), 8000);
    EXPECT_DOUBLE_EQ(total(), 2400 + 2400 + 4800 + 48 + 8000);
}

TEST_F(Future, IndustrialPurchaseAndOtherPeriods) {
    auto buy = [](const char* p2, const char* currency) {
        return transaction("FH6 ", p2, {"4.00", "1.00", "3.00", "3.00", "50.00", "", "", "", "1.00", "", "10.00",
                                        currency, "2.00", "2.00"});
    };
    // Cash due is 10 * 2 * 50% = 10; currency 3 is area 3's own, so it goes to the local table.
    book(buy("7", "3.00"));
    EXPECT_DOUBLE_EQ(m.calc.area_local_flow(3, 2, 18), 10);
    book(buy("7", "5.00"));
    // Slots number the currencies other than the area's own, so in area 3 currency 5 has slot 4.
    EXPECT_DOUBLE_EQ(m.calc.area_fx_flow(3, 4, 2, 3), 10);
    // P2 is not the current period 7, so nothing is added.
    book(buy("8", "3.00"));
    EXPECT_DOUBLE_EQ(total(), 20);
}

TEST_F(Future, HedgingForPartiesAAndB) {
    // A pays V3 in V2 at P2; B pays V7 in V6 at V4.
    book(transaction("FH7 ", "7", {"3.00", "1.00", "100.00", "7.00", "9.00", "2.00", "200.00"}));
    EXPECT_EQ(m.calc.home_flow(1, 2, 7), 100);
    EXPECT_EQ(m.calc.home_flow(2, 1, 7), 200);
    // Company 3 is now party B: it receives A's 100 at P2, but its own payment waits for period 8,
    // so the total grows by 100 only.
    book(transaction("FH7 ", "7", {"9.00", "1.00", "100.00", "8.00", "3.00", "2.00", "200.00"}));
    EXPECT_EQ(m.calc.home_flow(1, 1, 7), 100);
    EXPECT_EQ(total(), 400);
}

TEST_F(Future, SkippedCodesAndBadFields) {
    // Codes that are not booked here, including FH3 with a fourth character, are passed over
    // without being counted as skipped.
    book(transaction("XXXX", "7", {"3.00", "1.00", "100.00"}));
    book(transaction("FL1 ", "7", {"3.00", "1.00", "100.00"}));
    book(transaction("FH3X", "", {"", "1.00", "", "", "", "", "5.00"}));
    EXPECT_EQ(total(), 0);
    EXPECT_EQ(m.calc.skipped.count, 0);
    book(transaction("FH2B", "7", {"", "2", "", "", "", "", "5.00"}));  // "2" reads as 0.02
    // A value that cannot be read is counted, and nothing of its transaction is booked.
    book(transaction("FH3 ", "", {"", "1.00", "", "", "", "", "5.0x"}));
    EXPECT_EQ(total(), 0);
    EXPECT_EQ(m.calc.skipped.count, 2);
    EXPECT_EQ(calc_test::first_skipped(m), "DECFOR.FUT record 2: currency 0.02 is not in use");
}
