// The reference's own shared rules against the worked numbers of the rules,
// so that a disagreement with the engine is not a slip of the reference.
#include <gtest/gtest.h>

#include "reference_calc.hpp"

namespace {

TEST(ReferenceRules, WorkedLoanAndBondPayments) {
    EXPECT_EQ(refcalc::bond_payment(1'000'000, 10, 4), 315471);
    EXPECT_EQ(refcalc::annuity_payment(1'000'000, 0, 2.5, 14, 10), 265818);
    EXPECT_EQ(refcalc::annuity_payment(1'000'000, 200'000, 2.5, 14, 10), 217654);
}

TEST(ReferenceRules, PaymentsWhereTheFormulaDividesByZero) {
    struct Case {
        double principal, repayment, rate, final_period, expected;
    } loans[] = {
        {1'000'000, 200'000, 0, 14, 200'000},   // rate 0: (PR - RP) / m
        {1'000'000, 200'000, 2.5, 10, 800'000},  // final period now: all of it
        {1'000'000, 200'000, 2.5, 8, 800'000},   // final period past: all of it
        {1'000, 0, 0, 13, 333},                  // rounded to a whole unit
    };
    for (const auto& c : loans)
        EXPECT_EQ(refcalc::annuity_payment(c.principal, c.repayment, c.rate, c.final_period, 10), c.expected)
            << c.rate << " " << c.final_period;
    EXPECT_EQ(refcalc::bond_payment(1'000'000, 0, 4), 250'000);
    EXPECT_EQ(refcalc::bond_payment(1'000'000, 10, 0), 1'000'000);
    EXPECT_EQ(refcalc::bond_payment(1'000'000, 10, -2), 1'000'000);
}

TEST(ReferenceRules, TieredInterestAroundTheBreak) {
    EXPECT_EQ(refcalc::tiered_interest(1500, 1000, 2, 4), 40);
    EXPECT_EQ(refcalc::tiered_interest(800, 1000, 2, 4), 16);
    EXPECT_EQ(refcalc::tiered_interest(1000, 1000, 2, 4), 20);
    EXPECT_EQ(refcalc::tiered_interest(0, 0, 2, 4), 0);
}

TEST(ReferenceRules, MarketResearchPriceClasses) {
    planner::CompanyData cd;
    for (int k = 1; k <= 7; ++k) cd.research_price_class(k) = 100 * k;
    cd.research_code_limit = 90;
    struct Case {
        double code, price;
    } cases[] = {{1, 100}, {81, 100}, {23, 200}, {31, 300}, {40, 700}, {49, 300}, {50, -1}, {60, -1},
                 {70, -1}, {71, 400}, {9, 500}, {77, 600}, {28, 700}, {0, -1}, {91, -1}, {2.5, -1}};
    for (const auto& c : cases) EXPECT_EQ(refcalc::market_research_price(cd, c.code), c.price) << c.code;
}

}  // namespace
