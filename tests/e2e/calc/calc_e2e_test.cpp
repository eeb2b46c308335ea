// cashplan on a fixture company with a handful of non-zero items, run under
// the scripted screen manager: the summary shows the final cash and the
// supplier credit worked out by hand below.
//
// Company 3, data of period 6, forms for period 7. Currency values 1, 2, 4
// and 0.5 (currency 4), so r(2->1) = 2; currency 5 not in use.
//
// Area 1: holdings 10000 in its own currency, 100 in currency 2; an A1 form
//   with advertising 4.00 thousand. Local: 10000 - 4000 = 6000 (no interest
//   rates). Currency 2: balance 100, worth 2 x 100 = 200.
//   FINAL CASH = 6000 + 200 = 6200; no supplier credit.
// Area 2: holdings 1000, supplier credit from last period 3000: balance
//   -2000; negative-balance break 1000 at 2%, above it 4%: interest
//   20 + 40 = 60, balance -2060. Supplier credit 2060 at 5% below its break
//   of 10000: interest 103, total supplier credit 2163. FINAL CASH = 0.
// Area 3: nothing. FINAL CASH = 0.
// Home office: holdings 500 in currency 4; an H1 form with dividends 0.10
//   thousand = 100; DECFOR.FUT pays 200 on a bank loan in currency 4.
//   Balance 500 - 100 - 200 = 200, below the minimum cash of 2000: supplier
//   credit 1800 at the high rate 2% above a break of 0: interest 36, total
//   1836. FINAL CASH = 200 + 1800 = 2000.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "channel/channel.hpp"
#include "test_support/company.hpp"
#include "test_support/temp_folder.hpp"

namespace fs = std::filesystem;

namespace {

std::string padded(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

void write_records(const fs::path& path, const std::vector<std::string>& records, std::size_t length) {
    std::ofstream out(path, std::ios::binary);
    for (const auto& r : records) out << padded(r, length) << "\r\n";
}

void write_fixture(const fs::path& dir) {
    test_support::write_company(dir, {.company = R"(
        1    "FIXTURE HQ"/24
        2    "AREA 1"/16 "AREA 2"/16 "AREA 3"/16
        3    "HOMECUR"/12
        4    "CUR1"/12 "CUR2"/12 "CUR3"/12
        5    "PRODX"/16 "PRODY"/16
        212  0 5                 # supplier_credit_low_rate(2)
        213  0 10000             # supplier_credit_break(2)
        226  1000                # negative_balance_break(2, 2)
        229  2                   # negative_balance_low_rate(2, 2)
        233  4                   # negative_balance_high_rate(2, 2)
        239  1 2 4               # currency_value(1..3)
        247  2                   # ho_supplier_credit_high_rate
        248  2000                # ho_minimum_cash
        256  0.5                 # currency_value(4)
        264  6                   # current_period
        402  0 3000              # supplier_credit_due(2)
        434  10000 100           # holdings(1, 1), holdings(1, 2)
        435  1000                # holdings(2, 2)
        486  0 0 0 500           # ho_holdings(4)
    )"});

    // Header N=3, period 7, company 3; A1 of area 1 (advertising at 43-50); H1 (dividends at 44-51).
    write_records(dir / "DECFOR.TXT",
                  {"         3         7         3",
                   " A1    1" + std::string(34, ' ') + "    4.00",
                   " H1" + std::string(40, ' ') + "    0.10"},
                  140);
    // FH3: V2 (positions 23-34) currency 4, V7 (83-94) payment 200 from the switch period V5 = 0.
    std::string fh3 = padded("FH3 ", 190);
    fh3.replace(22, 12, "        4.00");
    fh3.replace(82, 12, "      200.00");
    write_records(dir / "DECFOR.FUT", {"         2", fh3}, 190);
}

struct RunResult {
    int status;
    std::string transcript;
};

RunResult run_cashplan(const fs::path& dir, const std::string& replies) {
    const fs::path out = dir / "transcript.txt";
    const std::string command = "cd '" + dir.string() + "' && '" SCRMGR "' --script '" + replies + "' '" CASHPLAN
                                "' > '" + out.string() + "' 2> '" + (dir / "errors.txt").string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream in(out, std::ios::binary);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}

class CalcE2E : public ::testing::Test {
protected:
    void SetUp() override {
        write_fixture(dir);
        if (std::getenv("CALC_E2E_KEEP")) folder.keep();
    }
    test_support::TempFolder folder{test_support::TempFolder::Enter::no};
    const fs::path& dir = folder.path();
};

// The value shown in "DISPLAY,<field>,<i>,=<value>" lines of the transcript, by i.
std::map<int, double> shown(const std::string& transcript, const std::string& field) {
    std::map<int, double> values;
    const std::string start = "DISPLAY," + field + ",";
    std::size_t at = 0;
    while ((at = transcript.find(start, at)) != std::string::npos) {
        at += start.size();
        const std::size_t eq = transcript.find(",=", at);
        const std::size_t end = transcript.find_first_of("\r\n", eq);
        const int i = std::stoi(transcript.substr(at, eq - at));
        values[i] = std::stod(transcript.substr(eq + 2, end - eq - 2));
    }
    return values;
}

}  // namespace

TEST_F(CalcE2E, SummaryShowsTheHandWorkedFinalCashAndSupplierCredit) {
    const RunResult r = run_cashplan(dir, REPLIES_DIR "/quit.replies");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_EQ(r.transcript.find("CFABORT"), std::string::npos) << "no notice expected:\n" << r.transcript;
    const std::map<int, double> cash = shown(r.transcript, "FINALCASH");
    const std::map<int, double> expected_cash = {{1, 6200}, {2, 0}, {3, 0}, {4, 2000}};
    EXPECT_EQ(cash, expected_cash) << r.transcript;
    const std::map<int, double> credit = shown(r.transcript, "SUPPCREDIT");
    const std::map<int, double> expected_credit = {{2, 2163}, {4, 1836}};
    EXPECT_EQ(credit, expected_credit) << r.transcript;
}

TEST_F(CalcE2E, LeavingTheInputMenuRecalculatesAndRedrawsTheSummary) {
    const RunResult r = run_cashplan(dir, REPLIES_DIR "/input_and_quit.replies");
    ASSERT_EQ(r.status, 0) << r.transcript;
    auto count = [&](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = 0; (at = r.transcript.find(text, at)) != std::string::npos; ++at) ++n;
        return n;
    };
    EXPECT_EQ(count("OPEN,CFCALC.AID"), 2u);
    EXPECT_EQ(count("USE,CF1.AID"), 2u);
    EXPECT_EQ(count("USE,CF2.AID"), 1u);
    EXPECT_EQ(shown(r.transcript, "FINALCASH")[1], 6200);
}

TEST_F(CalcE2E, BrokenFormAndPeriodMismatchAreShownAndTheValidFormsStillCount) {
    // The forms are now for period 8 (the data are of period 6), and a third
    // form names currency 7, which the company does not have.
    write_records(dir / "DECFOR.TXT",
                  {"         4         8         3",
                   " A1    1" + std::string(34, ' ') + "    4.00",
                   " H1" + std::string(40, ' ') + "    0.10",
                   " L2" + std::string(10, ' ') + "7    1.00"},
                  140);
    const RunResult r = run_cashplan(dir, REPLIES_DIR "/notices_and_quit.replies");
    ASSERT_EQ(r.status, 0) << r.transcript;
    EXPECT_NE(r.transcript.find("DISPLAY,ERRMESS,1,=1 form record could not be booked; the first:"), std::string::npos)
        << r.transcript;
    EXPECT_NE(r.transcript.find("DISPLAY,ERRMESS,2,=DECFOR.TXT record 4: currency 7 is not in use"), std::string::npos);
    EXPECT_NE(r.transcript.find("DISPLAY,ERRMESS,1,=Company data is for period  7 while forms are for period  8."),
              std::string::npos);
    // The A1 and H1 forms are booked as before: the same summary.
    const std::map<int, double> expected_cash = {{1, 6200}, {2, 0}, {3, 0}, {4, 2000}};
    EXPECT_EQ(shown(r.transcript, "FINALCASH"), expected_cash);
}
