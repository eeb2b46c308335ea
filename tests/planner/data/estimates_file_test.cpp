/*
 * Checks that the sales and cost estimates keep their values and their places in a file of fifteen
 * 48-byte records. Some tests save a model in which each estimate has its own number and load it
 * again; others write the bytes themselves and look at single items. A missing file counts as
 * empty estimates, while a short one is refused with the model unchanged.
 */
#include "planner/data/estimates_file.hpp"

#include <gtest/gtest.h>

#include "test_support/company_image.hpp"
#include "test_support/temp_folder.hpp"

using planner::Estimates;
using test_support::TempFolder;

namespace {

class EstimatesFileTest : public ::testing::Test {
protected:
    TempFolder dir;
};

// Every estimate a different value, so a misplaced one shows.
Estimates numbered_estimates() {
    Estimates e;
    double next = 1.0;
    // The counter is captured by reference, so the numbering runs on from one table to the next
    // and no two estimates share a value.
    auto number = [&](auto& table) {
        for (auto& v : table) v = next++;
    };
    number(e.sales_units_estimate);
    number(e.ca_cost_estimate);
    number(e.unit_production_cost);
    number(e.components_expediting_cost);
    number(e.inventory_carrying_cost);
    number(e.sales_expediting_cost);
    number(e.fixed_factory_cost);
    number(e.other_expenses);
    number(e.licence_income_estimate);
    e.market_research_estimate = next;
    return e;
}

// Compares member by member. An estimate added to the model has to be added here and in
// numbered_estimates, or a loss of it goes unnoticed.
bool same(const Estimates& a, const Estimates& b) {
    return a.sales_units_estimate == b.sales_units_estimate && a.ca_cost_estimate == b.ca_cost_estimate &&
           a.unit_production_cost == b.unit_production_cost &&
           a.components_expediting_cost == b.components_expediting_cost &&
           a.inventory_carrying_cost == b.inventory_carrying_cost &&
           a.sales_expediting_cost == b.sales_expediting_cost && a.fixed_factory_cost == b.fixed_factory_cost &&
           a.other_expenses == b.other_expenses && a.licence_income_estimate == b.licence_income_estimate &&
           a.market_research_estimate == b.market_research_estimate;
}

}  // namespace

// The model starts full of numbers, so the zeros show that the load cleared it and did not just
// leave it alone. 15 records of 48 bytes make the 720 zero bytes.
TEST_F(EstimatesFileTest, MissingFileGivesZerosAndTheSaveCreatesFifteenZeroRecords) {
    Estimates e = numbered_estimates();
    planner::load_estimates("COMPANY.EST     ", e);
    EXPECT_TRUE(same(e, Estimates{}));
    EXPECT_FALSE(std::filesystem::exists("COMPANY.EST")) << "nothing is written before the save";
    planner::save_estimates("COMPANY.EST     ", e);
    EXPECT_EQ(TempFolder::read("COMPANY.EST"), std::string(720, '\0'));
}

TEST_F(EstimatesFileTest, SaveAndLoadKeepEveryEstimate) {
    planner::save_estimates("COMPANY.EST", numbered_estimates());
    EXPECT_EQ(TempFolder::read("COMPANY.EST").size(), 720u);
    Estimates back;
    planner::load_estimates("company.est", back);
    EXPECT_TRUE(same(back, numbered_estimates()));
}

// Each value is ten times its record plus its index from 0, so 22 is the third value of record 2.
// In record 3, item (1, 3) has index (1 - 1) + 2 * (3 - 1) = 4, hence 34.
TEST_F(EstimatesFileTest, ValuesSitWhereTheFileLayoutPutsThem) {
    test_support::CompanyImage image(15);
    for (int r = 1; r <= 15; ++r)
        for (std::size_t i = 0; i < 6; ++i) image.value(r, i, r * 10.0 + static_cast<double>(i));
    TempFolder::write("COMPANY.EST", image.bytes());
    Estimates e;
    planner::load_estimates("COMPANY.EST", e);
    EXPECT_EQ(e.sales_units_estimate(2, 1, 3), 22.0);
    EXPECT_EQ(e.ca_cost_estimate(2, 1), 31.0) << "record 3 runs by area, product fastest";
    EXPECT_EQ(e.ca_cost_estimate(1, 3), 34.0);
    EXPECT_EQ(e.unit_production_cost(2, 3, 2, 1), 93.0);
    EXPECT_EQ(e.components_expediting_cost(3), 102.0);
    EXPECT_EQ(e.fixed_factory_cost(2, 2), 133.0);
    EXPECT_EQ(e.other_expenses(1), 140.0);
    EXPECT_EQ(e.licence_income_estimate(5), 154.0);
    EXPECT_EQ(e.market_research_estimate, 155.0);

    // bytes after the third value of records 10 and 14 are not read
    image.value(10, 3, 1e9).value(14, 5, -3.0);
    TempFolder::write("COMPANY.EST", image.bytes());
    // Loaded into a second model, so that it can be compared with the one read before the unused
    // bytes changed.
    Estimates junk;
    planner::load_estimates("COMPANY.EST", junk);
    EXPECT_TRUE(same(junk, e));
}

TEST_F(EstimatesFileTest, ShortFileIsRefusedAndLeavesTheEstimatesAlone) {
    // 692 bytes: fourteen whole records and 20 bytes of the fifteenth.
    TempFolder::write("COMPANY.EST", std::string(48 * 14 + 20, '\0'));
    Estimates e = numbered_estimates();
    try {
        planner::load_estimates("COMPANY.EST", e);
        FAIL() << "a file without record 15 must be refused";
    } catch (const platform::FileError& err) {
        EXPECT_NE(std::string(err.what()).find("COMPANY.EST"), std::string::npos) << err.what();
        EXPECT_NE(std::string(err.what()).find("record 15"), std::string::npos) << err.what();
        // The way out: the planner starts with empty estimates without the file.
        EXPECT_NE(std::string(err.what()).find("nothing was written: rename or delete COMPANY.EST to start with "
                                               "empty estimates"),
                  std::string::npos)
            << err.what();
    }
    // The load must find the gap before it stores anything, or the first fourteen records would
    // already have replaced these numbers.
    EXPECT_TRUE(same(e, numbered_estimates()));
}
