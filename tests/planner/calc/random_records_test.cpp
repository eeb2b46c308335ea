// Records of random characters under every code never escape the tables,
// never throw and never leave a result that is not a finite number.
#include <cmath>
#include <random>

#include "calc_fixture.hpp"
#include "planner/calc/decision_forms.hpp"
#include "planner/calc/future_transactions.hpp"

using namespace planner;

namespace {

// Mostly digits and blanks, so that many fields land inside the tables.
std::string random_record(std::mt19937& rng, std::string_view start, std::size_t length) {
    static constexpr std::string_view alphabet = "   0123456789012345 .-+XYHBSTRFWNI9";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string r(length, ' ');
    for (char& ch : r) ch = alphabet[pick(rng)];
    r.replace(0, start.size(), start);
    return r;
}

template <typename Table>
bool all_finite(const Table& t) {
    for (double v : t)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

TEST(RandomRecords, EveryCodeStaysInsideTheModel) {
    std::mt19937 rng(20261222);
    PlannerData m;
    calc_test::set_up_company(m);
    m.company.bond_term_periods = 4;
    const char* forms[] = {" A1", " A2", " A3", " W1", " W2", " W3", " H1", " H2",
                           " H3", " H4", " H5", " H6", " H7", " L1", " L2"};
    const char* transactions[] = {"FH2B", "FH3 ", "FH4 ", "FH6 ", "FH7 "};
    for (int round = 0; round < 3000; ++round) {
        // Company and period fields are random too; make some of them own.
        m.calc.forms_company = round % 10;
        m.calc.forms_period = round % 7;
        for (const char* code : forms)
            ASSERT_NO_THROW(book_decision_form(m, "DECFOR.TXT", 2, random_record(rng, code, decision_form_length)));
        for (const char* code : transactions)
            ASSERT_NO_THROW(
                book_future_transaction(m, "DECFOR.FUT", 2, random_record(rng, code, future_transaction_length)));
    }
    EXPECT_TRUE(all_finite(m.calc.area_fx_flow));
    EXPECT_TRUE(all_finite(m.calc.area_local_flow));
    EXPECT_TRUE(all_finite(m.calc.home_flow));
    EXPECT_TRUE(all_finite(m.company.production_units));
    EXPECT_GT(m.calc.skipped.count, 0);
    double booked = 0;
    for (double v : m.calc.home_flow) booked += std::abs(v);
    for (double v : m.calc.area_local_flow) booked += std::abs(v);
    EXPECT_GT(booked, 0);  // and not everything was refused
}
