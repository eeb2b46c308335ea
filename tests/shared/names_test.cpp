/*
 * Checks the trimming of 16-character names, the name table built from company records, and the
 * reading of records from a file. The table tests pass their values through name_records, which
 * packs the fields into ten records, and take them out again with company_name_fields before
 * build_name_table, so packing and unpacking are tested along with the table. The file test needs
 * a temporary current folder, because it names its files without a path.
 */
#include "shared/names.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/files.hpp"
#include "test_support/temp_folder.hpp"

using shared::Name16;

TEST(NameHelpers, LeftTrimAndTrimmedLength) {
    struct Case {
        const char* text;
        const char* trimmed;
        int length;
    };
    // Blanks inside a name count towards its length ("A  B" gives 4), and a name of nothing but
    // blanks has length 16, not 0.
    const Case cases[] = {
        {"Nordland        ", "Nordland        ", 8},
        {"   Nordland     ", "Nordland        ", 8},
        {"                ", "                ", 16},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP", 16},
        {"               Z", "Z               ", 1},
        {"A  B            ", "A  B            ", 4},
    };
    for (const auto& c : cases) {
        const Name16 trimmed = shared::left_trim16(Name16(c.text));
        EXPECT_EQ(trimmed.view(), c.trimmed) << c.text;
        EXPECT_EQ(shared::trimmed_length16(trimmed), c.length) << c.text;
    }
}

namespace {

// Gives ten records with the test names packed in; record9 ends up as extra_currency_count, which
// decides whether currency 5 counts as used.
std::vector<shared::CompanyRecord> name_records(double record9) {
    std::vector<shared::CompanyRecord> r(10);
    for (auto& rec : r) rec.fill(0xEE);  // bytes a reader must not take for names
    shared::CompanyNameFields f;
    // The first 16 characters are two blanks and "Globex Holding", so a cut to 16 followed by a
    // trim leaves 14 characters.
    f.home_office_name = shared::FixedText<24>("  Globex Holding Company");
    f.area_name(1) = shared::FixedText<16>("Nordland");
    f.area_name(2) = shared::FixedText<16>("   Sudmark");
    f.area_name(3) = shared::FixedText<16>("");
    f.currency_name(1) = shared::FixedText<12>("Krona");
    f.currency_name(2) = shared::FixedText<12>("  Mark");
    f.currency_name(3) = shared::FixedText<12>("Peso");
    f.currency_name(4) = shared::FixedText<12>("Dollar");
    f.currency_name(5) = shared::FixedText<12>("Ecu");
    f.product_name(1) = shared::FixedText<16>("Widget");
    f.product_name(2) = shared::FixedText<16>("Gadget");
    f.extra_currency_count = record9;
    shared::set_company_name_fields(r, f);
    return r;
}

}  // namespace

TEST(NameTable, BuiltFromTheNameRecordsTrimmedWithLengths) {
    const auto records = name_records(1.0);
    const shared::NameTable t = shared::build_name_table(shared::company_name_fields(records));
    EXPECT_EQ(t.area(4), "Globex Holding") << "the first 16 of record 1, then trimmed";
    EXPECT_EQ(t.area(1), "Nordland");
    EXPECT_EQ(t.area(2), "Sudmark");
    EXPECT_EQ(t.area_name_length(3), 16);
    EXPECT_EQ(t.area(3), std::string(16, ' '));
    EXPECT_EQ(t.currency(2), "Mark");
    EXPECT_EQ(t.currency(4), "Dollar");
    EXPECT_EQ(t.currency(5), "Ecu");
    EXPECT_EQ(t.currency_name(5).view(), "Ecu             ");
    EXPECT_EQ(t.product(2), "Gadget");
}

TEST(NameTable, CurrencyFiveIsInUseExactlyWhenRecordNineIsPositive) {
    // The 0.5 shows that the limit is above zero, not one or more.
    for (double record9 : {0.0, -1.0, 0.5, 2.0}) {
        const auto t = shared::build_name_table(shared::company_name_fields(name_records(record9)));
        EXPECT_EQ(t.currency(5), record9 > 0 ? "Ecu" : "(NOT USED)") << record9;
    }
}

TEST(CompanyRecords, ReadsTheFirstRecordsAndRefusesAShortFile) {
    test_support::TempFolder dir;
    std::string bytes(48 * 34, '\0');
    // The first byte of the 34th and last record, so finding it at records[33][0] proves the whole
    // file was read in steps of 48.
    bytes[48 * 33] = 'L';
    // Written in lower case and read in upper case: the lookup must ignore case.
    test_support::TempFolder::write("company.dat", bytes);
    std::vector<shared::CompanyRecord> records(34);
    shared::read_company_records("COMPANY.DAT", records);
    EXPECT_EQ(records[33][0], 'L');

    std::vector<shared::CompanyRecord> more(35);
    try {
        // The blanks after the name must be dropped before the file is looked up.
        shared::read_company_records("COMPANY.DAT     ", more);
        FAIL() << "a 34-record file cannot give 35 records";
    } catch (const platform::FileError& e) {
        EXPECT_NE(std::string(e.what()).find("COMPANY.DAT"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("too short"), std::string::npos) << e.what();
    }
    // The file is in the current folder, but this test maps no folder to drive B.
    EXPECT_THROW(shared::read_company_records("B:COMPANY.DAT", records), platform::FileError);
}
