// The description readers and builders behind mksample: what they write,
// and that a faulty description is refused with its file and line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

#include "company_source.hpp"
#include "desc_text.hpp"
#include "forms_layouts.hpp"
#include "forms_source.hpp"
#include "history_source.hpp"
#include "test_support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using sample::DescriptionError;

// Reads the 8 bytes at a byte offset counted from 0. Nothing checks the range, so the tests assert
// the file size first. The copy through memcpy works at an offset of any alignment.
double double_at(const std::string& bytes, std::size_t offset) {
    double v = 0;
    std::memcpy(&v, bytes.data() + offset, 8);  // the test machines are little-endian
    return v;
}

// Runs a builder on a description labelled x.desc and gives the text of its DescriptionError. The
// "(no error)" result matches none of the messages looked for, so a description that is wrongly
// accepted fails the test. Other exceptions pass through.
std::string error_of(const auto& build, const std::string& description) {
    try {
        build("x.desc", description);
    } catch (const DescriptionError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(FixedWidthFields, NumbersAreRightAlignedWithTheirDecimalsOrRefused) {
    struct Case { double value; int width; int decimals; const char* expected; };
    // A null expectation means the number must be refused. 123456.78 needs nine positions and has
    // eight, and 100 needs three and has two, while 16 in two positions is an exact fit.
    const Case cases[] = {
        {12.5, 8, 2, "   12.50"},   {-3, 8, 2, "   -3.00"}, {16, 2, 0, "16"},
        {7, 10, 0, "         7"}, {123456.78, 8, 2, nullptr}, {100, 2, 0, nullptr},
        {2.5, 3, 0, nullptr},  // a whole-number field cannot hold a fraction
    };
    for (const auto& c : cases) {
        const auto text = sample::format_number(c.value, c.width, c.decimals);
        if (c.expected == nullptr)
            EXPECT_FALSE(text) << c.value << " in F" << c.width << "." << c.decimals;
        else
            EXPECT_EQ(text.value_or("(none)"), c.expected);
    }
}

TEST(DescriptionReader, KeepsQuotedTextWholeAndDropsComments) {
    const auto lines = sample::read_description("x", "\n 2 \"NORTH  LAND\"/16 3.5 # note \"x\n\n# only a comment\n7 1");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].number, 2);
    EXPECT_EQ(lines[0].tokens, (std::vector<std::string>{"2", "\"NORTH  LAND\"/16", "3.5"}));
    EXPECT_EQ(lines[1].number, 5);
    // A quote that is never closed is an error.
    EXPECT_NE(error_of(sample::build_company_file, "1 \"open/12"), "(no error)");
}

TEST(CompanyBuilder, RangesRunOnSixValuesToARecordAndTextsArePadded) {
    const std::string file = sample::build_company_file(
        "x", "2 \"AB\"/4 \"C\"/3\n434-436 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n9 1 bytes:00ff7E\n");
    // The description goes no further than record 436, yet the file has its full 589 records.
    ASSERT_EQ(file.size(), 589u * 48);
    // Record 2 starts at byte 48. The texts follow each other without a gap: "AB" padded to 4,
    // then "C" padded to 3.
    EXPECT_EQ(file.substr(48, 7), "AB  C  ");
    EXPECT_EQ(file[48 + 7], '\0');  // bytes not described stay 0
    // Record r starts at (r - 1) * 48 and its values are 8 bytes apart, so the sixth value of
    // record 434 is at 433 * 48 + 40. The seventh value of the range opens the next record.
    EXPECT_EQ(double_at(file, 433 * 48), 1);
    EXPECT_EQ(double_at(file, 433 * 48 + 40), 6);
    EXPECT_EQ(double_at(file, 434 * 48), 7);       // T(2,1) starts record 435
    EXPECT_EQ(double_at(file, 435 * 48 + 16), 15);  // T(3,5) is the third of record 436
    EXPECT_EQ(double_at(file, 8 * 48), 1);
    // The explicit length 4 is needed because the literal starts with a zero byte, which would
    // otherwise end it at once.
    EXPECT_EQ(file.substr(8 * 48 + 8, 4), std::string("\x00\xff\x7e\x00", 4));  // raw bytes after the value
    // A description may go on past record 589; the file grows with it.
    EXPECT_EQ(sample::build_company_file("x", "600 1").size(), 600u * 48);
}

TEST(CompanyBuilder, RefusesFaultyEntriesNamingTheLine) {
    struct Case { const char* description; const char* message; };
    // The messages are searched for as parts of the error text. Some cases rest on sums: records
    // 10-11 hold 12 values and get 13, texts of 40 and 12 characters need 52 of the 48 bytes, and
    // a text of 40 with ten raw bytes needs 50. An odd number of hex digits is refused as well.
    const Case cases[] = {
        {"9 1\n0 5", "x.desc line 2: \"0\" is not a record number"},
        {"5-3 1", "line 1: \"5-3\" is not a record number"},
        {"7 1\n7 2", "line 2: record 7 is described twice"},
        {"10-11 1 2 3 4 5 6 7 8 9 10 11 12 13", "line 1: more values than the records hold"},
        {"1 \"TOO LONG\"/4", "is longer than 4 characters"},
        {"1 \"A\"/40 \"B\"/12", "does not fit into the record"},
        {"1 abc", "\"abc\" is neither a number"},
        {"1 bytes:0g", "is not bytes:HEX"},
        {"1 bytes:123", "is not bytes:HEX"},
        {"1 \"A\"/40 bytes:0102030405060708090a", "more values than the records hold"},
    };
    for (const auto& c : cases)
        EXPECT_NE(error_of(sample::build_company_file, c.description).find(c.message), std::string::npos)
            << c.description << " gave " << error_of(sample::build_company_file, c.description);
    EXPECT_NE(error_of(sample::build_estimates_file, "16 1").find("not a record number 1..15"), std::string::npos);
    // The estimates file has a fixed size of 15 records of 48 bytes.
    EXPECT_EQ(sample::build_estimates_file("x", "15 1 2 3").size(), 720u);
}

TEST(FormLayouts, EachFormCoversItsRecordWithoutGapsOrOverlaps) {
    // The last position each form uses. The size check below makes a form added to the layouts
    // fail here until its length is listed too.
    const std::pair<const char*, int> lengths[] = {
        {"A1", 58}, {"A2", 66}, {"A3", 73}, {"W1", 22}, {"W2", 23}, {"W3", 58}, {"H1", 51}, {"H2", 137},
        {"H3", 34}, {"H4", 39}, {"H5", 43}, {"H6", 45}, {"H7", 33}, {"L1", 20}, {"L2", 32}};
    ASSERT_EQ(sample::own_form_layouts().size(), std::size(lengths));
    for (const auto& [code, length] : lengths) {
        const auto* layout = sample::own_form_layout(code);
        ASSERT_NE(layout, nullptr) << code;
        int next = 4;  // position 1 is unused, 2-3 the code
        std::set<std::string_view> names;
        for (const auto& field : layout->fields) {
            // One comparison finds both faults: a start above next is a gap, a start below it an
            // overlap.
            EXPECT_EQ(field.start, next) << code << " " << field.name;
            EXPECT_TRUE(names.insert(field.name).second) << code << " repeats " << field.name;
            next = field.start + field.width;
        }
        // next is one past the last field, hence the - 1.
        EXPECT_EQ(next - 1, length) << code;
    }
    // The future record has no unused first position, so its fields start at 1.
    int next = 1;
    for (const auto& field : sample::future_record_layout().fields) {
        EXPECT_EQ(field.start, next) << field.name;
        next = field.start + field.width;
    }
    EXPECT_EQ(next - 1, 190);
}

TEST(FormsBuilder, WritesFieldsInTheirColumnsAndCountsTheRecords) {
    const std::string file = sample::build_forms_file(
        "x", "header period=16 company=3 printer=27,15\nA1 area=2 price_x_std=14.9 advertising2=80\n"
             "raw \" Z9 unknown\"\n");
    // Header, A1 and raw record, each 140 characters plus CR LF.
    ASSERT_EQ(file.size(), 3u * 142);
    // Three numbers of ten positions and two printer codes of three make 36. The first 3 is the
    // number of records, counted by the builder with the header included; the last ten-wide number
    // is the company.
    EXPECT_EQ(file.substr(0, 36), "         3        16         3 27 15");
    EXPECT_EQ(file.substr(140, 2), "\r\n");
    const std::string a1 = file.substr(142, 140);
    EXPECT_EQ(a1.substr(0, 18), " A1    2     14.90");
    // Positions 51 to 58, the end of form A1; what follows up to 140 must be blank.
    EXPECT_EQ(a1.substr(50, 8), "   80.00");
    EXPECT_EQ(a1.substr(58), std::string(82, ' '));
    // The raw text goes in as it stands, with a code that an ordinary entry would be refused for.
    EXPECT_EQ(file.substr(284, 11), " Z9 unknown");
}

TEST(FormsBuilder, RefusesFaultyFormsNamingTheLine) {
    struct Case { const char* description; const char* message; };
    const Case cases[] = {
        {"A1 area=1", "line 1: the first entry must be the header"},
        {"header period=16\nQ7 area=1", "line 2: \"Q7\" is not a form code"},
        {"header period=16\nA1 colour=3", "A1 has no field \"colour\""},
        {"header period=16\nA1 area=12", "area 12 does not fit into 1 positions"},
        {"header period=16\nA1 area=1 area=2", "field \"area\" given twice"},
        {"header period=16\nA3 dir1=TO", "dir1 \"TO\" is longer than 1"},
        {"header period=16\nA1 price_x_std=cheap", "price_x_std \"cheap\" is not a number"},
        {"header last_record=4", "last_record is counted"},
        {"header printer=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17", "more than 16 printer codes"},
    };
    for (const auto& c : cases)
        EXPECT_NE(error_of(sample::build_forms_file, c.description).find(c.message), std::string::npos)
            << c.description << " gave " << error_of(sample::build_forms_file, c.description);
    // The amounts end at v15, which fills the record up to position 190.
    EXPECT_NE(error_of(sample::build_future_file, "FH3 v16=1").find("has no field \"v16\""), std::string::npos);
    EXPECT_NE(error_of(sample::build_future_file, "FH222 v1=1").find("not a transaction code"), std::string::npos);
}

TEST(FutureBuilder, PadsShortCodesAndWritesAmountsInTwelvePositions) {
    const std::string file = sample::build_future_file("x", "FH3 p2=7 v1=250000 v15=-1.5\nXXXX\n");
    // The header and two transactions, each 190 characters plus CR LF.
    ASSERT_EQ(file.size(), 3u * 192);
    EXPECT_EQ(file.substr(0, 10), "         3");
    const std::string r = file.substr(192, 190);
    EXPECT_EQ(r.substr(0, 22), "FH3      7   250000.00");  // p1 blank, p2 in 8-10
    // Amount n starts at offset 10 + 12 * (n - 1), so v15 is at 178.
    EXPECT_EQ(r.substr(178, 12), "       -1.50");
    EXPECT_EQ(file.substr(384, 4), "XXXX");
}

TEST(HistoryBuilder, GrowsSeriesPeriodByPeriodAndKeepsRunningTotals) {
    const std::string file = sample::build_history_file(
        "x", "periods 3\n23 10 0 100 0 0 0 0 0\n24 0 0 5 0 0 0 0 1\n29 cumulative 23 24\n");
    // One leading record, then 39 records for each of the three periods.
    ASSERT_EQ(file.size(), (1u + 3 * 39) * 48);
    std::int32_t n = 0;
    std::memcpy(&n, file.data(), 4);
    EXPECT_EQ(n, 3);
    // Series k counts from 1 because record 0 of the file is the leading one. Period 3, series 23
    // is record 39 * 2 + 23 = 101, at byte 4848.
    auto value = [&](int period, int k, int place) {
        return double_at(file, static_cast<std::size_t>(39 * (period - 1) + k) * 48 + 8 * static_cast<std::size_t>(place));
    };
    EXPECT_EQ(value(1, 23, 0), 100);
    // Growth of 10 percent a period takes 100 to 110 and 121. The comparison is exact, so a result
    // that is off by a rounding error fails.
    EXPECT_EQ(value(3, 23, 0), 121);
    EXPECT_EQ(value(3, 24, 5), 1);
    EXPECT_EQ(value(1, 29, 0), 105);
    // The three periods of series 23 plus three times the constant 5 of series 24, which is 346.
    EXPECT_EQ(value(3, 29, 0), 100 + 110 + 121 + 15);
    EXPECT_EQ(value(3, 29, 5), 3);

    EXPECT_NE(error_of(sample::build_history_file, "23 1 0 1 2 3 4 5 6").find("no \"periods\" line"), std::string::npos);
    // A period has 39 series, so 40 is out of range.
    EXPECT_NE(error_of(sample::build_history_file, "periods 2\n40 1 0 1 2 3 4 5 6").find("line 2"), std::string::npos);
    // A running total can only add up series that stand above it in the description.
    EXPECT_NE(error_of(sample::build_history_file, "periods 2\n5 cumulative 9").find("described before it"), std::string::npos);
    EXPECT_NE(error_of(sample::build_history_file, "periods 2\n5 1 0 1 2 3").find("six values"), std::string::npos);
    EXPECT_NE(error_of(sample::build_history_file, "periods 2\nperiods 3").find("given twice"), std::string::npos);
}

// mksample checks every description before it writes anything.
TEST(Mksample, WritesNothingWhenADescriptionIsFaulty) {
    const test_support::TempFolder folder(test_support::TempFolder::Enter::no);
    const fs::path& work = folder.path();
    fs::create_directories(work / "src");
    for (const char* name : {"company.desc", "forms.desc", "future.desc", "history.desc", "estimates.desc"})
        fs::copy_file(fs::path(SAMPLE_SOURCE_DIR) / name, work / "src" / name);
    // The copied descriptions are good, so this added line with an unknown field is the one fault
    // mksample can stop at.
    std::ofstream(work / "src" / "future.desc", std::ios::app) << "FH3 v99=1\n";

    // The error text goes to a file beside the output folder, not inside it, so that the check for
    // a missing output folder means something.
    const std::string command = std::string(MKSAMPLE_PROGRAM) + " " + (work / "out").string() + " " +
                                (work / "src").string() + " 2>" + (work / "err").string();
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_FALSE(fs::exists(work / "out"));
    std::ifstream err(work / "err");
    std::string message((std::istreambuf_iterator<char>(err)), {});
    EXPECT_NE(message.find("future.desc line"), std::string::npos) << message;
}

}  // namespace
