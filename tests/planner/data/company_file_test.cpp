/*
 * Checks that company data survives the way from file to model and back, and that currency values
 * turn into the right exchange rates. The file tests build an image of numbered records, write it
 * to a temporary folder, load it, then compare single items or the bytes after a save. Loading
 * also divides the currency values by the first one and builds the rate table, so a save may write
 * back other values than it read. The rate tests fill the model by hand instead.
 */
#include "planner/data/company_file.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "test_support/company_image.hpp"
#include "planner/data/exchange_rates.hpp"
#include "test_support/file_size_limit.hpp"
#include "test_support/temp_folder.hpp"

using planner::CompanyData;
using test_support::CompanyImage;
using test_support::TempFolder;

namespace {

// googletest builds a new fixture for each test, so no file or model carries over. The tests write
// company.dat but load COMPANY.DAT, so the lookup has to find the file in spite of the case.
class CompanyFileTest : public ::testing::Test {
protected:
    TempFolder dir;
    std::unique_ptr<CompanyData> company = std::make_unique<CompanyData>();

    void write(const CompanyImage& image) { TempFolder::write("company.dat", image.bytes()); }
    std::string file() { return TempFolder::read("company.dat"); }
};

// A value that tells where in the file it came from.
double marker(int record, std::size_t index0) { return record * 10.0 + static_cast<double>(index0); }

}  // namespace

TEST_F(CompanyFileTest, NamedItemsComeFromTheirRecordsAndPositions) {
    struct Case {
        const char* item;
        int record;
        std::size_t index0;
        std::function<double(const CompanyData&)> get;
    };
    // Record numbers count from 1 and index0 from 0: surface_freight_cost(2, 1, 3) is the third
    // value of record 69, so its index0 is 2.
    const Case cases[] = {
        {"surface_freight_cost(2, 1, 3)", 69, 2, [](auto& c) { return c.surface_freight_cost(2, 1, 3); }},
        {"air_freight_break(3, 2, 1)", 94, 3, [](auto& c) { return c.air_freight_break(3, 2, 1); }},
        {"plant_acquisition_cost(2, 2)", 140, 4, [](auto& c) { return c.plant_acquisition_cost(2, 2); }},
        {"research_price_class(3)", 166, 0, [](auto& c) { return c.research_price_class(3); }},
        {"research_code_limit", 174, 0, [](auto& c) { return c.research_code_limit; }},
        {"supplier_credit_break(3)", 213, 2, [](auto& c) { return c.supplier_credit_break(3); }},
        {"exchange_commission_rate(2, 2)", 220, 0, [](auto& c) { return c.exchange_commission_rate(2, 2); }},
        {"negative_balance_high_rate(3, 5)", 234, 2, [](auto& c) { return c.negative_balance_high_rate(3, 5); }},
        {"ho_negative_balance_low_rate(2)", 258, 1, [](auto& c) { return c.ho_negative_balance_low_rate(2); }},
        {"ho_negative_balance_break(2)", 259, 1, [](auto& c) { return c.ho_negative_balance_break(2); }},
        {"ho_negative_balance_high_rate(2)", 260, 1, [](auto& c) { return c.ho_negative_balance_high_rate(2); }},
        {"current_period", 264, 0, [](auto& c) { return c.current_period; }},
        {"obligatory_research_codes(8)", 322, 1, [](auto& c) { return c.obligatory_research_codes(8); }},
        {"production_digit(2, 1, 3)", 341, 2, [](auto& c) { return c.production_digit(2, 1, 3); }},
        {"production_units(2, 3, 1, 2)", 347, 1, [](auto& c) { return c.production_units(2, 3, 1, 2); }},
        {"holdings(2, 3)", 435, 1, [](auto& c) { return c.holdings(2, 3); }},
        {"payables_due(3, 4)", 451, 1, [](auto& c) { return c.payables_due(3, 4); }},
        {"auto_conversion(3)", 455, 2, [](auto& c) { return c.auto_conversion(3); }},
        {"ho_supplier_credit_due", 465, 0, [](auto& c) { return c.ho_supplier_credit_due; }},
        {"ho_holdings(5)", 486, 4, [](auto& c) { return c.ho_holdings(5); }},
        {"ho_payables_due", 499, 0, [](auto& c) { return c.ho_payables_due; }},
    };
    CompanyImage image;
    for (const auto& c : cases) image.value(c.record, c.index0, marker(c.record, c.index0));
    image.text(1, 0, 24, "Globex Holding Company").text(6, 0, 44, "Spring course, group 3").text(271, 0, 44, "Globex");
    write(image);

    planner::load_company_data("COMPANY.DAT     ", *company);
    for (const auto& c : cases) EXPECT_EQ(c.get(*company), marker(c.record, c.index0)) << c.item;
    // The text has 22 characters and the field 24, so two blanks follow it.
    EXPECT_EQ(company->home_office_name.view(), "Globex Holding Company  ");
    EXPECT_EQ(company->report_subtitle.str().substr(0, 22), "Spring course, group 3");
    EXPECT_EQ(company->company_title.str().substr(0, 6), "Globex");
    EXPECT_EQ(company->extra_currency_count, 1.0);
}

// Needs an image whose currency values are left as they are by the division by currency 1, because
// the save writes the model's values. The comparison is a plain true or false, so a failure does
// not print both files.
TEST_F(CompanyFileTest, SavingUnchangedDataLeavesEveryByteAsItWas) {
    const CompanyImage image;  // filler everywhere, 600 records
    write(image);
    planner::load_company_data("COMPANY.DAT", *company);
    planner::save_company_data("COMPANY.DAT", *company);
    EXPECT_TRUE(file() == image.bytes());
}

// The save has to merge the model into the existing records. The expected bytes start as a copy of
// the old image, so filler beside a changed value must come through untouched, and the changes to
// records 342 and 434 must not appear.
TEST_F(CompanyFileTest, SaveWritesTheModelIntoRecordsUpTo268Only) {
    CompanyImage image;
    write(image);
    planner::load_company_data("COMPANY.DAT", *company);
    company->plant_acquisition_cost(2, 3) = 1234.5;      // record 140, value 6
    company->research_price_class(7) = 99.0;             // record 170, a V(1) with a filler tail
    company->stored_currency_name(5) = shared::FixedText<12>("(NOT USED)");  // record 10
    company->home_office_name = shared::FixedText<24>("New Name");
    company->production_units(1, 1, 1, 1) = 5000;        // record 342: never written
    company->holdings(1, 1) = -1;                        // record 434: never written
    planner::save_company_data("COMPANY.DAT", *company);

    CompanyImage expected = image;
    expected.value(140, 5, 1234.5).value(170, 0, 99.0).text(10, 0, 12, "(NOT USED)  ").text(1, 0, 24, "New Name");
    EXPECT_TRUE(file() == expected.bytes());
}

TEST_F(CompanyFileTest, FailedSaveLeavesTheOldFileByteIdentical) {
    const CompanyImage image;
    write(image);
    planner::load_company_data("COMPANY.DAT", *company);
    company->current_period = 99;
    {
        // 600 records of 48 bytes make 28800 bytes, so the save cannot finish under a limit of
        // 10000. The block ends the limit before the file is read back.
        test_support::FileSizeLimit limit(10000);
        EXPECT_THROW(planner::save_company_data("COMPANY.DAT", *company), platform::FileError);
    }
    EXPECT_TRUE(file() == image.bytes());
    // One entry means that the failed save left nothing beside the data file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
}

TEST_F(CompanyFileTest, ShortFileIsRefusedNamingItAndLeavesTheModelAlone) {
    CompanyImage image(589);
    image.bytes().pop_back();
    write(image);
    // The length must be checked before anything is stored: a load that filled the model as it
    // read would have replaced the 42 before it met the missing byte.
    company->current_period = 42;
    try {
        planner::load_company_data("COMPANY.DAT", *company);
        FAIL() << "a file one byte short of 589 records must be refused";
    } catch (const platform::FileError& e) {
        EXPECT_NE(std::string(e.what()).find("COMPANY.DAT"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("too short"), std::string::npos) << e.what();
    }
    EXPECT_EQ(company->current_period, 42);
    EXPECT_TRUE(file() == image.bytes());
    // A missing company file is an error, unlike a missing estimates file, which loads as zeros.
    EXPECT_THROW(planner::load_company_data("MISSING.DAT", *company), platform::FileError);
}

TEST_F(CompanyFileTest, ExactlyFiveHundredEightyNineRecordsIsEnough) {
    write(CompanyImage(589));
    EXPECT_NO_THROW(planner::load_company_data("COMPANY.DAT", *company));
}

// The two images differ only in the listed records, so equal results mean that nothing from those
// reaches holdings or raw, the two members compared.
TEST_F(CompanyFileTest, UnreadRecordsDoNotChangeTheModel) {
    CompanyImage a, b;
    for (int n : {324, 326, 328, 332, 333, 414, 415, 417, 418})
        for (std::size_t i = 0; i < 6; ++i) b.value(n, i, -7.0);
    write(a);
    planner::load_company_data("COMPANY.DAT", *company);
    auto other = std::make_unique<CompanyData>();
    write(b);
    planner::load_company_data("COMPANY.DAT", *other);
    EXPECT_TRUE(company->holdings == other->holdings && company->raw == other->raw);
}

// ---- exchange rates ----

namespace {

// Both inputs must be set before the build. The array counts from 0 and currencies from 1, so v[0]
// becomes currency 1. Rates already in the model are not cleared here, which lets a test plant old
// ones first.
CompanyData& with_values(CompanyData& c, double record9, std::array<double, 5> v) {
    c.extra_currency_count = record9;
    for (int i = 1; i <= 5; ++i) c.currency_value(i) = v[static_cast<std::size_t>(i - 1)];
    planner::build_exchange_rates(c);
    return c;
}

}  // namespace

TEST(Round3, ThreeDecimalsHalfUp) {
    EXPECT_EQ(planner::round3(1.23456), 1.235);
    EXPECT_EQ(planner::round3(2.0004), 2.0);
    EXPECT_EQ(planner::round3(0.0005), 0.001);
    EXPECT_EQ(planner::round3(0.00049), 0.0);
    // Negative values shift by +0.5 and truncate toward zero, as written.
    EXPECT_EQ(planner::round3(-1.2345), -1.234);
    // -1234.6 + 0.5 = -1234.1, cut to -1234. Rounding to the nearest would give -1.235.
    EXPECT_EQ(planner::round3(-1.2346), -1.234);
    EXPECT_EQ(planner::round3(-1.2356), -1.235);
}

// Rate (i, j) is value i divided by value j. Divided by the first, the values are 1, 1.23456,
// 2.0004, 0.5 and 0.25, so rate (1, 5) is 1 / 0.25 = 4.
TEST(ExchangeRates, RatesAreQuotientsOfValuesRoundedToThreeDecimals) {
    auto c = std::make_unique<CompanyData>();
    with_values(*c, 1.0, {2.0, 2.46912, 4.0008, 1.0, 0.5});
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(c->exchange_rate(i, i), 1.0);
    EXPECT_EQ(c->exchange_rate(2, 1), 1.235);
    EXPECT_EQ(c->exchange_rate(3, 1), 2.0);
    EXPECT_EQ(c->exchange_rate(1, 5), 4.0);
    EXPECT_EQ(c->exchange_rate(5, 4), 0.5);
    EXPECT_EQ(c->currency_value(1), 1.0);
    EXPECT_EQ(c->currency_value(2), 2.46912 / 2.0) << "written back unrounded";
}

// Rates to and from a currency of value 0 must be set to 0, not divided: a quotient with 0 below
// would be infinite or not a number.
TEST(ExchangeRates, ZeroValueClearsItsRowAndColumnButNotTheDiagonal) {
    auto c = std::make_unique<CompanyData>();
    with_values(*c, 1.0, {1.0, 0.0, 3.0, 1.5, 2.0});
    for (int j = 1; j <= 5; ++j) {
        EXPECT_EQ(c->exchange_rate(2, j), j == 2 ? 1.0 : 0.0);
        EXPECT_EQ(c->exchange_rate(j, 2), j == 2 ? 1.0 : 0.0);
    }
    EXPECT_EQ(c->currency_value(2), 0.0);
}

TEST(ExchangeRates, CurrencyFiveCountsExactlyWhenRecordNineIsPositive) {
    struct Case {
        double record9;
        bool in_use;
    };
    for (const Case k : {Case{0.0, false}, Case{-1.0, false}, Case{0.5, true}, Case{1.0, true}, Case{3.0, true}}) {
        auto c = std::make_unique<CompanyData>();
        // Old entries of 9 show whether the build really clears the row and column of an unused
        // currency.
        c->exchange_rate.fill(9.0);
        with_values(*c, k.record9, {1.0, 2.0, 4.0, 0.5, 8.0});
        EXPECT_EQ(c->exchange_rate(4, 1), 0.5) << "currency 4 is in use whatever record 9 says: " << k.record9;
        if (!k.in_use)
            for (int j = 1; j <= 5; ++j) {
                EXPECT_EQ(c->exchange_rate(5, j), 0.0) << k.record9 << " j=" << j;
                EXPECT_EQ(c->exchange_rate(j, 5), 0.0) << k.record9 << " j=" << j;
            }
        if (k.in_use) {
            EXPECT_EQ(c->exchange_rate(5, 1), 8.0) << k.record9;
            EXPECT_EQ(c->exchange_rate(1, 5), 0.125) << k.record9;
            EXPECT_EQ(c->currency_value(5), 8.0) << k.record9;
        } else {
            // The 8 passed in is cleared from the model as well, not just left out of the table.
            EXPECT_EQ(c->currency_value(5), 0.0) << k.record9;
        }
    }
}

// Saving the normalised values and loading them again must give the same table.
TEST_F(CompanyFileTest, SecondRunGivesTheSameRatesEvenForTinyOrUnevenCurrencies) {
    struct Case {
        const char* what;
        std::array<double, 3> v123;
        double r23;
    };
    // Both cases fail if rounded values are saved. 3, 1, 2 become 1, 1/3 and 2/3; kept as 0.333
    // and 0.667 they would give 0.499 instead of 0.5. In the second case currency 2 is worth
    // 0.0001, which would round to 0 and lose its rates.
    const Case cases[] = {
        {"3, 1, 2: r(2, 3) = 0.5", {3.0, 1.0, 2.0}, 0.5},
        {"a currency worth less than 0.0005 of currency 1", {10000.0, 1.0, 7.0}, 0.143},
    };
    for (const auto& k : cases) {
        CompanyImage image;
        image.value(239, 0, k.v123[0]).value(239, 1, k.v123[1]).value(239, 2, k.v123[2]);
        write(image);
        planner::load_company_data("COMPANY.DAT", *company);
        const auto first = company->exchange_rate;
        EXPECT_EQ(first(2, 3), k.r23) << k.what;
        planner::save_company_data("COMPANY.DAT", *company);
        planner::load_company_data("COMPANY.DAT", *company);
        EXPECT_TRUE(company->exchange_rate == first) << k.what;
        planner::save_company_data("COMPANY.DAT", *company);
        planner::load_company_data("COMPANY.DAT", *company);
        EXPECT_TRUE(company->exchange_rate == first) << k.what << " (third run)";
    }
    // The model still holds the last case: 1 / 0.0001 = 10000, while the reverse rate rounds to 0.
    // A 0 in the table therefore does not prove that a currency has no value.
    EXPECT_EQ(company->exchange_rate(1, 2), 10000.0);
    EXPECT_EQ(company->exchange_rate(2, 1), 0.0) << "shown rounded";
}
