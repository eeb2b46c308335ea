// The built sample company: the files have the exact layouts the programs
// read, every form and transaction code is there with readable fields, the
// history fills the chart window, and the planner's loader and the dump read
// COMPANY.DAT as described.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>

#include "desc_text.hpp"
#include "forms_layouts.hpp"
#include "planner/data/company_data.hpp"
#include "planner/data/company_file.hpp"
#include "test_support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
const fs::path sample_dir = SAMPLE_DIR;

std::string sample_file(const char* name) { return sample::read_file((sample_dir / name).string()); }

// Fixed-length text records, each followed by CR LF.
std::vector<std::string> split_records(const std::string& bytes, std::size_t length) {
    // Steps by the record length plus 2 for the line end. Each record must be free of CR and LF
    // inside, which would show that a record has the wrong length and the rest has shifted.
    std::vector<std::string> records;
    for (std::size_t pos = 0; pos < bytes.size(); pos += length + 2) {
        EXPECT_LE(pos + length + 2, bytes.size()) << "last record cut short";
        // EXPECT_LE reports the fault but does not stop, so the loop must end here before it takes
        // a partial record.
        if (pos + length + 2 > bytes.size()) break;
        EXPECT_EQ(bytes.substr(pos + length, 2), "\r\n") << "record " << records.size() + 1;
        const std::string record = bytes.substr(pos, length);
        EXPECT_EQ(record.find_first_of("\r\n"), std::string::npos) << "record " << records.size() + 1;
        records.push_back(record);
    }
    return records;
}

// A numeric field as the planner reads it: blanks ignored, all blanks 0, a
// sign allowed, the last d digits decimals when there is no point.
std::optional<double> read_field(std::string_view text, int decimals) {
    // With two decimals, "  1 50" becomes "150" and reads as 1.5, while "14.90" keeps its own
    // point. A text that is not a number gives no value.
    std::string digits;
    for (char ch : text)
        if (ch != ' ') digits += ch;
    if (digits.empty()) return 0.0;
    const bool has_point = digits.find('.') != std::string::npos;
    const auto value = sample::parse_number(digits);
    // Turns away exponents, hex, "nan" and "inf", whatever parse_number makes of them.
    if (!value || digits.find_first_of("eExXnN") != std::string::npos) return std::nullopt;
    return has_point ? *value : *value / std::pow(10.0, decimals);
}

// Looks a field up by name and reads it. A missing or unreadable field gives -1, which fails the
// comparisons made with the result, since they all expect zero or more. Layout positions count
// from 1, hence the - 1.
double field(const std::string& record, const sample::RecordLayout& layout, std::string_view name) {
    const auto* f = sample::find_field(layout, name);
    EXPECT_NE(f, nullptr) << name;
    if (f == nullptr) return -1;
    return read_field(std::string_view(record).substr(static_cast<std::size_t>(f->start - 1),
                                                      static_cast<std::size_t>(f->width)),
                      f->decimals)
        .value_or(-1);
}

TEST(SampleForms, HeaderAndRecordsHaveTheExactLayout) {
    const auto records = split_records(sample_file("DECFOR.TXT"), sample::forms_record_length);
    ASSERT_GE(records.size(), 2u);
    const auto& header = sample::forms_header_layout();
    // The count in the header includes the header record itself.
    EXPECT_EQ(field(records[0], header, "last_record"), static_cast<double>(records.size()));
    EXPECT_EQ(field(records[0], header, "period"), 16);
    EXPECT_EQ(field(records[0], header, "company"), 3);
}

TEST(SampleForms, EveryOwnFormCodeAppearsSeveralTimesWithReadableFields) {
    const auto records = split_records(sample_file("DECFOR.TXT"), sample::forms_record_length);
    std::map<std::string, int> seen;
    // Starts at 1 to pass over the header, which has a layout of its own.
    for (std::size_t r = 1; r < records.size(); ++r) {
        const std::string& record = records[r];
        const std::string code = record.substr(1, 2);
        const auto* layout = sample::own_form_layout(code);
        // Must stop the test, because layout is used right below.
        ASSERT_NE(layout, nullptr) << "record " << r + 1 << " has code " << code;
        ++seen[code];
        for (const auto& f : layout->fields) {
            const auto text = std::string_view(record).substr(static_cast<std::size_t>(f.start - 1),
                                                              static_cast<std::size_t>(f.width));
            if (f.kind == sample::FieldKind::number) {
                EXPECT_TRUE(read_field(text, f.decimals)) << code << " record " << r + 1 << " " << f.name;
            }
        }
        // Indices the loaders use must lie in the model's ranges.
        for (const char* name : {"area", "sa", "ba"}) {
            // A form need not have all three of these fields.
            if (sample::find_field(*layout, name) == nullptr) continue;
            const double a = field(record, *layout, name);
            EXPECT_TRUE(a >= 1 && a <= 3) << code << " record " << r + 1 << " " << name;
        }
        for (const auto& f : layout->fields) {
            // Currency fields are found by "curr" in their name, so a new one is checked without a
            // change here. Zero is allowed because a blank field reads as 0.
            if (std::string_view(f.name).find("curr") == std::string_view::npos || f.kind != sample::FieldKind::number)
                continue;
            const double c = field(record, *layout, f.name);
            EXPECT_TRUE(c >= 0 && c <= 5) << code << " record " << r + 1 << " " << f.name;
        }
    }
    // Looking up a code that was never seen adds it with count 0, so a missing form fails the
    // check.
    for (const auto& layout : sample::own_form_layouts())
        EXPECT_GE(seen[std::string(layout.code)], 2) << layout.code;
}

TEST(SampleFuture, HasEveryTransactionCodeInRecordsOf190) {
    const auto records = split_records(sample_file("DECFOR.FUT"), sample::future_record_length);
    // The header and at least one transaction, so that records[0] exists.
    ASSERT_GE(records.size(), 2u);
    const auto& layout = sample::future_record_layout();
    EXPECT_EQ(read_field(std::string_view(records[0]).substr(0, 10), 0), static_cast<double>(records.size()));
    std::set<std::string> codes;
    for (std::size_t r = 1; r < records.size(); ++r) {
        // Codes take four positions, so the short ones keep their trailing blank in the set below.
        codes.insert(records[r].substr(0, 4));
        for (const auto& f : layout.fields) {
            if (f.kind != sample::FieldKind::number) continue;
            const auto text = std::string_view(records[r]).substr(static_cast<std::size_t>(f.start - 1),
                                                                  static_cast<std::size_t>(f.width));
            EXPECT_TRUE(read_field(text, f.decimals)) << "record " << r + 1 << " " << f.name;
        }
    }
    // Comparing whole sets fails on a missing code and on an unexpected one.
    EXPECT_EQ(codes, (std::set<std::string>{"FH2B", "FH3 ", "FH4 ", "FH6 ", "FH7 ", "FL1 ", "XXXX"}));
}

// Copies the 8 bytes as they are, so it relies on the file and the machine having the same byte
// order. The offset must leave 8 bytes to read.
double double_at(const std::string& bytes, std::size_t offset) {
    double v = 0;
    std::memcpy(&v, bytes.data() + offset, 8);
    return v;
}

TEST(SampleHistory, FillsTheChartWindowWithSensibleSeries) {
    const std::string dbk = sample_file("COMPANY.DBK");
    std::int32_t n = 0;
    std::memcpy(&n, dbk.data(), 4);
    // Stops the test if wrong, since n sets the period loop below and the size check relies on the
    // same 15.
    ASSERT_EQ(n, 15);
    // One leading record and 39 for each of 15 periods: 586 records, or 28128 bytes.
    ASSERT_EQ(dbk.size(), (1u + 39 * 15) * 48);
    // Period and series count from 1, place from 0. The leading record takes index 0, so series k
    // of period 1 is record k.
    auto value = [&](int period, int k, int place) {
        return double_at(dbk, static_cast<std::size_t>(39 * (period - 1) + k) * 48 + 8 * static_cast<std::size_t>(place));
    };
    for (int place = 0; place < 6; ++place) {
        double cumulative = 0;
        for (int p = 1; p <= n; ++p) {
            const double produced = value(p, 23, place) + value(p, 24, place) + value(p, 25, place);
            // Builds the running total again from series 23 to 25 and compares it exactly with the
            // stored series 29, period by period, so the first period that goes wrong is named.
            cumulative += produced;
            EXPECT_EQ(value(p, 29, place), cumulative) << "period " << p;
            EXPECT_GT(value(p, 7, place) + value(p, 8, place), 0) << "market revenue, period " << p;
            // The product is zero as soon as either factor is, so one check covers both.
            EXPECT_GT(value(p, 3, place) * value(p, 11, place), 0) << "cost of goods sold, period " << p;
            // Series 23 to 25 hold what plants 1 to 3 produced and 26 to 28 their costs. Comparing
            // the two conditions fails both on a cost without production and on production without
            // a cost.
            for (int plant = 1; plant <= 3; ++plant)  // cost only where a plant produced
                EXPECT_EQ(value(p, 22 + plant, place) > 0, value(p, 25 + plant, place) > 0);
        }
    }
}

TEST(SampleEstimates, HoldFifteenRecordsWithTheMarketResearchLeftToFill) {
    const std::string est = sample_file("COMPANY.EST");
    ASSERT_EQ(est.size(), 720u);
    EXPECT_GT(double_at(est, 0), 0);            // sales units estimate
    // The sixth value of record 15, the last 8 bytes of the file.
    EXPECT_EQ(double_at(est, 14 * 48 + 40), 0);  // filled from the obligatory studies at start-up
}

TEST(SampleCompany, LoadsThroughThePlannerWithEveryDescribedPart) {
    ASSERT_EQ(fs::file_size(sample_dir / "COMPANY.DAT"), 589u * 48);
    // The loader is given the bare file name, so the sample folder has to be the current one
    // during the call. The old folder is put back for the tests that follow.
    const fs::path old = fs::current_path();
    fs::current_path(sample_dir);
    planner::CompanyData c;
    planner::load_company_data("COMPANY.DAT", c);
    fs::current_path(old);

    // Names are compared with their padding, 16 characters for areas and products and 12 for
    // currencies.
    EXPECT_EQ(c.stored_area_name(1).str(), "NORVALE         ");
    EXPECT_EQ(c.stored_area_name(3).str(), "ORIENTIS        ");
    EXPECT_EQ(c.stored_currency_name(4).str(), "DUCAT       ");
    EXPECT_EQ(c.stored_currency_name(5).str(), "FLORIN      ");
    EXPECT_EQ(c.stored_product_name(2).str(), "YARDMASTER      ");
    EXPECT_EQ(c.extra_currency_count, 1);
    // One less than the period 16 in the header of the forms file, and equal to the number of
    // periods in the history.
    EXPECT_EQ(c.current_period, 15);
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 5; ++j) EXPECT_GT(c.exchange_rate(i, j), 0) << i << "," << j;
    // A code above the limit would name a study outside the allowed range.
    for (int k = 1; k <= 10; ++k) EXPECT_LE(c.obligatory_research_codes(k), c.research_code_limit);
    for (int a = 1; a <= 3; ++a) {
        // Added up over the five currencies, so an area may hold nothing in some of them.
        double cash = 0;
        for (int cur = 1; cur <= 5; ++cur) cash += c.holdings(a, cur);
        EXPECT_GT(cash, 0) << "area " << a;
        EXPECT_GT(c.local_borrowing_rate(a), c.local_govsec_rate(a)) << "area " << a;
    }
    // Carried records are filled, so a save that lost them would show.
    int empty_carried = 0;
    for (int r : {7, 8, 11, 12, 100, 300, 500, 589}) {
        const auto& raw = c.raw(r);
        // Looks at the first 8 bytes, so a record counts as filled when its first value has a bit
        // set, whatever the rest holds.
        if (std::all_of(raw.begin(), raw.begin() + 8, [](unsigned char b) { return b == 0; })) ++empty_carried;
    }
    EXPECT_EQ(empty_carried, 0);
}

// Runs a shell command and gives its standard output; error output is caught only if the command
// redirects it. If the pipe cannot be opened, status is left alone, so callers should start it at
// a failing value such as -1.
std::string run(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // This is the wait status, not the bare exit code; 0 still means a normal exit with code 0.
    status = ::pclose(pipe);
    return out;
}

TEST(CompanyDataDump, PrintsEveryNamedItemWithIndicesAndTheCarriedRecords) {
    int status = -1;
    const std::string out = run(std::string(COMPANYDATA_PROGRAM) + " dump " + (sample_dir / "COMPANY.DAT").string(), status);
    ASSERT_EQ(status, 0);
    // The line break at the end of each text makes the match cover the whole value, so "= 1"
    // cannot match "= 10".
    for (const char* line : {"stored_area_name(2) = \"SUDMARK         \"\n", "extra_currency_count = 1\n",
                             "holdings(1,1) = 1850000\n", "holdings(3,3) = 780000\n",
                             "surface_freight_cost(2,1,3) = 3\n", "production_units(2,3,2,2) = 3000\n",
                             "ho_negative_balance_break(4) = 500000\n", "exchange_rate(2,1) = 0.42\n",
                             "record(7) = 157000 0 0 0 0 0\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line;
    EXPECT_EQ(out.find("record(9)"), std::string::npos);    // named, not carried
    EXPECT_EQ(out.find("record(324)"), std::string::npos);  // never read

    const std::string hex = run(std::string(COMPANYDATA_PROGRAM) + " dump " + (sample_dir / "COMPANY.DAT").string() + " --hex", status);
    // The hex digits show the bytes in file order, low byte first, so the number 157000 begins
    // with its zero bytes.
    EXPECT_NE(hex.find("record(7) = 157000 0 0 0 0 0 | 00000000402a0341"), std::string::npos);
}

TEST(CompanyDataDump, ReportsAShortFileAndAMissingOne) {
    const test_support::TempFolder folder(test_support::TempFolder::Enter::no);
    const fs::path& dir = folder.path();
    {
        // Keeps 100 of the 589 records. The temporary stream closes at the end of the statement,
        // so the bytes are on disk before the dump starts.
        std::ofstream(dir / "SHORT.DAT", std::ios::binary) << sample_file("COMPANY.DAT").substr(0, 100 * 48);
    }
    for (const char* name : {"SHORT.DAT", "MISSING.DAT"}) {
        int status = -1;
        // Error output is joined to the normal output, so one text serves to find the file name in
        // the message and to show that no item was printed.
        const std::string out = run(std::string(COMPANYDATA_PROGRAM) + " dump " + (dir / name).string() + " 2>&1", status);
        EXPECT_NE(status, 0) << name;
        EXPECT_NE(out.find(name), std::string::npos) << out;
        EXPECT_EQ(out.find(" = "), std::string::npos) << "nothing printed from a bad file";
    }
}

}  // namespace
