// Field reading, rounding, loan, bond, freight and interest rules.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "calc_fixture.hpp"
#include "planner/calc/booking_rules.hpp"
#include "planner/calc/cash_flow.hpp"
#include "planner/calc/calc_notices.hpp"
#include "planner/data/form_fields.hpp"
#include "planner/data/market_research.hpp"

using namespace planner;

TEST(FixedNumber, ReadsByTheFormRules) {
    struct Case {
        const char* field;
        int decimals;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"   12345", 2, 123.45},  // implied decimals
        {"  123.45", 2, 123.45},
        {"        ", 2, 0.0},     // all blank
        {"  -1 2 3", 2, -1.23},   // blanks inside are ignored, sign allowed
        {"+5", 0, 5.0},
        {"       5", 2, 0.05},
        {"  500.", 2, 500.0},
        {"   -", 2, 0.0},
        {"12a", 2, std::nullopt},
        {"1.2.3", 2, std::nullopt},
        {"1-2", 0, std::nullopt},
        {"1e5", 0, std::nullopt},
        {"7", 0, 7.0},  // one-character fields
        {"5", 2, 0.05},
        {" ", 0, 0.0},
        {"-", 0, 0.0},
        {"x", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const auto v = parse_fixed_number(c.field, c.decimals);
        ASSERT_EQ(v.has_value(), c.value.has_value());
        if (v) {
            EXPECT_EQ(*v, *c.value);
        }
    }
    EXPECT_EQ(parse_fixed_integer(" 42"), 42.0);
    EXPECT_FALSE(parse_fixed_integer("4.0"));
}

// Every field read as the decimal text it stands for, rounded by strtod:
// the eight-at-a-time reader of the common shapes and the general reader
// must agree with it bit for bit (the sign of zero included), and refuse
// the same fields, through parse_fixed_* and through FormReader alike.
TEST(FixedNumber, EveryShapeOfFieldReadsAsItsDecimalText) {
    auto decimal_reading = [](std::string_view field, int decimals, bool point_allowed) -> std::optional<double> {
        std::string sign, digits;
        int point = -1;
        for (char c : field) {
            if (c == ' ') continue;
            if (c >= '0' && c <= '9') {
                digits += c;
            } else if (c == '.' && point_allowed && point < 0) {
                point = static_cast<int>(digits.size());
            } else if ((c == '+' || c == '-') && sign.empty() && digits.empty() && point < 0) {
                sign = c;
            } else {
                return std::nullopt;
            }
        }
        if (digits.empty()) return 0.0;
        if (point < 0) point = static_cast<int>(digits.size()) - decimals;
        const std::string text = point < 0 ? "0." + std::string(static_cast<std::size_t>(-point), '0') + digits
                                           : digits.substr(0, static_cast<std::size_t>(point)) + "." +
                                                 digits.substr(static_cast<std::size_t>(point));
        return std::strtod((sign + text).c_str(), nullptr);
    };
    auto bits = [](std::optional<double> v) { return v ? std::optional(std::bit_cast<std::uint64_t>(*v)) : std::nullopt; };
    std::mt19937 rng(11);
    const std::string_view any = " 0123456789.+-x";
    for (int i = 0; i < 200000; ++i) {
        const int width = 1 + static_cast<int>(rng() % 10);
        const int decimals = static_cast<int>(rng() % 5);
        std::string field;
        const unsigned shape = rng() % 4;
        if (shape == 2 && decimals < width) {  // the point where the decimals put it, blanks and digits about it
            for (int k = 0; k < width; ++k) field += " 0123456789"[rng() % 11];
            field[static_cast<std::size_t>(width - 1 - decimals)] = '.';
        } else if (shape == 3 && decimals < width - 1) {  // the same written one place to the left, a blank after it
            for (int k = 0; k < width - 1; ++k) field += " 0123456789"[rng() % 11];
            if (rng() % 4 != 0) field[static_cast<std::size_t>(width - 2 - decimals)] = '.';
            field += ' ';
        } else if (shape == 1) {  // the common shape: blanks, digits, perhaps a point
            const int blanks = static_cast<int>(rng() % static_cast<unsigned>(width + 1));
            field.assign(static_cast<std::size_t>(blanks), ' ');
            while (static_cast<int>(field.size()) < width) field += static_cast<char>('0' + rng() % 10);
            if (rng() % 2 == 0) field[static_cast<std::size_t>(blanks + static_cast<int>(rng() % static_cast<unsigned>(width - blanks + 1))) % field.size()] = '.';
            if (rng() % 3 == 0) std::rotate(field.begin(), field.begin() + blanks, field.end());  // written from the left
        } else {
            for (int k = 0; k < width; ++k) field += any[rng() % any.size()];
        }
        SCOPED_TRACE("\"" + field + "\" decimals " + std::to_string(decimals));
        const auto as_number = decimal_reading(field, decimals, true);
        const auto as_integer = decimal_reading(field, 0, false);
        ASSERT_EQ(bits(parse_fixed_number(field, decimals)), bits(as_number));
        ASSERT_EQ(bits(parse_fixed_integer(field)), bits(as_integer));
        // Alone in a short record and inside a long one (read eight at a time).
        for (const std::string& record : {"X" + field, "X" + field + "ABCDEFGH"}) {
            FormReader f("DECFOR.TXT", 2, record);
            const double n = f.number(2, width + 1, decimals);
            ASSERT_EQ(f.ok(), as_number.has_value());
            ASSERT_EQ(std::bit_cast<std::uint64_t>(n), std::bit_cast<std::uint64_t>(as_number.value_or(0.0)));
            FormReader g("DECFOR.TXT", 2, record);
            const double w = g.integer(2, width + 1);
            ASSERT_EQ(g.ok(), as_integer.has_value());
            ASSERT_EQ(std::bit_cast<std::uint64_t>(w), std::bit_cast<std::uint64_t>(as_integer.value_or(0.0)));
        }
    }
}

// Two eight-character fields side by side, read as a pair: the same doubles,
// the same verdict and the same problem as reading each on its own, whatever
// the shapes (the pair's own reader takes only the commonest one).
TEST(FixedNumber, TwoFieldsSideBySideReadAsEachOnItsOwn) {
    auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    std::mt19937 rng(23);
    auto field = [&](int decimals) {
        std::string f;
        switch (rng() % 4) {
        case 0: {  // blanks, digits, the point where the decimals put it, digits
            const int blanks = static_cast<int>(rng() % 8);
            f.assign(static_cast<std::size_t>(blanks), ' ');
            while (f.size() < 8) f += static_cast<char>('0' + rng() % 10);
            if (decimals >= 1 && decimals <= 7) f[static_cast<std::size_t>(7 - decimals)] = '.';
            break;
        }
        case 1:  // the same with one character changed
            f = "   12.50";
            f[rng() % 8] = " 0123456789.+-x"[rng() % 15];
            break;
        case 2:  // blanks and digits about a point anywhere
            for (int k = 0; k < 8; ++k) f += " 0123456789"[rng() % 11];
            f[rng() % 8] = '.';
            break;
        default:
            for (int k = 0; k < 8; ++k) f += " 0123456789.+-"[rng() % 14];
        }
        return f;
    };
    for (int i = 0; i < 100000; ++i) {
        const int decimals = static_cast<int>(rng() % 9);
        const std::string first = field(decimals), second = field(decimals);
        const std::string tail = rng() % 2 == 0 ? "" : "ABC";
        const std::string record = "X" + first + second + tail;
        SCOPED_TRACE("\"" + first + "\" \"" + second + "\" decimals " + std::to_string(decimals));
        FormReader pair("DECFOR.TXT", 3, record);
        double a = -1, b = -1;
        pair.number_pair(2, decimals, a, b);
        FormReader each("DECFOR.TXT", 3, record);
        const double ea = each.number(2, 9, decimals);
        const double eb = each.number(10, 17, decimals);
        ASSERT_EQ(bits(a), bits(ea));
        ASSERT_EQ(bits(b), bits(eb));
        ASSERT_EQ(pair.ok(), each.ok());
        ASSERT_EQ(pair.describe(), each.describe());
    }
    // A record that ends inside the second field: each is read on its own.
    FormReader short_record("DECFOR.TXT", 4, "X   12.50   3");
    double a = -1, b = -1;
    short_record.number_pair(2, 2, a, b);
    EXPECT_EQ(a, 12.5);
    EXPECT_EQ(b, 0.03);
    EXPECT_TRUE(short_record.ok());
}

TEST(FormReader, DescribesTheFirstProblemOnly) {
    FormReader f("DECFOR.TXT", 7, "  x 6");
    EXPECT_EQ(f.currency(f.number(5, 5)), 0);
    EXPECT_EQ(f.number(3, 3), 0.0);
    EXPECT_FALSE(f.ok());
    EXPECT_EQ(f.describe(), "DECFOR.TXT record 7: currency 6 is not in use");
    f.start_entry();
    EXPECT_TRUE(f.ok());
    EXPECT_TRUE(f.had_problem());
}

TEST(FormReader, ChecksIndicesAgainstTheModel) {
    FormReader f("F", 2, "");
    EXPECT_EQ(f.area(2), 2);
    EXPECT_EQ(f.slot(2, 5), 4);
    EXPECT_TRUE(f.ok());
    const double bad_areas[] = {0, 4, 1.5, -1, 1e300};
    for (double a : bad_areas) {
        f.start_entry();
        EXPECT_EQ(f.area(a), 0) << a;
        EXPECT_FALSE(f.ok());
    }
    f.start_entry();
    EXPECT_EQ(f.slot(1, 1), 0);  // the area's own currency has no foreign slot
    EXPECT_FALSE(f.ok());
}

TEST(Round0, TruncatesAfterAddingAHalf) {
    EXPECT_EQ(round0(2.5), 3);
    EXPECT_EQ(round0(2.49), 2);
    EXPECT_EQ(round0(-2.7), -2);  // toward zero after the shift
    EXPECT_EQ(round0(-0.4), 0);
}

TEST(AnnuityPayment, WorkedExamplesAndTheCasesWithoutAFormula) {
    // Loan of 1000 thousand at 2.5%, final payment 4 periods after the forms' period.
    EXPECT_EQ(annuity_payment(1000000, 0, 2.5, 11, 7), 265818);
    EXPECT_EQ(annuity_payment(1000000, 200000, 2.5, 11, 7), 217654);
    // Rate 0: the difference in equal parts; final period now or past: at once.
    EXPECT_EQ(annuity_payment(1000000, 200000, 0, 11, 7), 200000);
    EXPECT_EQ(annuity_payment(1000000, 0, 0, 10, 7), 333333);
    EXPECT_EQ(annuity_payment(1000000, 200000, 2.5, 7, 7), 800000);
    EXPECT_EQ(annuity_payment(1000000, 200000, 2.5, 5, 7), 800000);
}

TEST(BondPayment, WorkedExampleAndTheCasesWithoutAFormula) {
    EXPECT_EQ(bond_payment(1000000, 10, 4), 315471);
    EXPECT_EQ(bond_payment(1000000, 0, 4), 250000);
    EXPECT_EQ(bond_payment(1000000, 10, 0), 1000000);
    EXPECT_EQ(bond_payment(1000000, 0, -2), 1000000);
}

TEST(FreightCost, DiscountAboveTheBreak) {
    CompanyData d;
    d.surface_freight_cost(2, 1, 3) = 2;
    d.surface_freight_break(2, 1, 3) = 600;
    d.air_freight_cost(2, 1, 3) = 2;
    d.air_freight_break(2, 1, 3) = 600;
    EXPECT_DOUBLE_EQ(freight_cost(d, 2, 3, 1, 1000, true), 1600);
    EXPECT_DOUBLE_EQ(freight_cost(d, 2, 3, 1, 1000, false), 2600.0 * 2 / 3);
    EXPECT_DOUBLE_EQ(freight_cost(d, 2, 3, 1, 500, true), 1000);  // below the break: full cost
    EXPECT_EQ(freight_cost(d, 0, 3, 1, 1000, true), 0);
    EXPECT_EQ(freight_cost(d, 4, 3, 1, 1000, false), 0);
}

TEST(TieredInterest, LowRateUpToTheBreakHighAbove) {
    EXPECT_DOUBLE_EQ(tiered_interest(1500, 1000, 2, 4), 40);
    EXPECT_DOUBLE_EQ(tiered_interest(800, 1000, 2, 4), 16);
    EXPECT_DOUBLE_EQ(tiered_interest(1000, 1000, 2, 4), 20);
}

TEST(CurrencyTables, SlotsAndTheirInverse) {
    const int expected[3][4] = {{2, 3, 4, 5}, {1, 3, 4, 5}, {1, 2, 4, 5}};
    for (int a = 1; a <= 3; ++a) {
        EXPECT_EQ(currency_slot_table(a, a), 0);
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(foreign_currency_table(a, k), expected[a - 1][k - 1]);
            EXPECT_EQ(currency_slot_table(a, foreign_currency_table(a, k)), k);
        }
    }
}

TEST(MarketResearchPrice, ClassesLimitAndCodesWithoutPrice) {
    CompanyData d;
    for (int k = 1; k <= 7; ++k) d.research_price_class(k) = 100 * k;
    d.research_code_limit = 81;
    EXPECT_EQ(market_research_price(d, 1), 100);
    EXPECT_EQ(market_research_price(d, 40), 700);
    EXPECT_EQ(market_research_price(d, 41), 300);
    EXPECT_EQ(market_research_price(d, 61), 400);
    EXPECT_EQ(market_research_price(d, 77), 600);
    for (double code : {0.0, 50.0, 60.0, 70.0, 82.0, 2.5}) EXPECT_EQ(market_research_price(d, code), -1) << code;
}

TEST(PeriodMismatch, TextWithTwoPositionNumbers) {
    EXPECT_EQ(period_mismatch_text(6, 6), "Company data is for period  7 while forms are for period  6.");
    EXPECT_EQ(period_mismatch_text(99, 12), "Company data is for period ** while forms are for period 12.");
}

TEST(FixedNumber, RoundsLikeReadingTheDecimalText) {
    // Short numbers take a shortcut; long ones go through strtod. Both must
    // give the double nearest to the decimal value.
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const int length = 1 + static_cast<int>(rng() % 20);
        std::string digits;
        for (int k = 0; k < length; ++k) digits += static_cast<char>('0' + rng() % 10);
        const int decimals = static_cast<int>(rng() % 3);
        const bool with_point = rng() % 2 == 0;
        const int point = with_point ? static_cast<int>(rng() % (length + 1)) : length - decimals;
        std::string field = (rng() % 4 == 0 ? "-" : "") + digits;
        std::string text = digits;
        if (point >= 0) {
            text.insert(static_cast<std::size_t>(point), ".");
        } else {
            text = "." + std::string(static_cast<std::size_t>(-point), '0') + text;
        }
        if (with_point) field.insert(field.size() - digits.size() + static_cast<std::size_t>(point), ".");
        const double expected = std::strtod(((field[0] == '-' ? "-" : "") + text).c_str(), nullptr);
        const auto got = parse_fixed_number(" " + field, decimals);
        ASSERT_TRUE(got) << field;
        ASSERT_EQ(*got, expected) << field << " decimals " << decimals;
    }
}
