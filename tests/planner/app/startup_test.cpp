/*
 * Runs the planner's start-up against scripted replies and compares the commands sent, the raw
 * output bytes and the files left on disk. A start-up test fills a temporary folder, queues
 * replies in a memory transport and calls run_planner with SessionProbe standing in for the
 * session. Replies have to be queued before the run, because reading past the last one throws
 * ChannelClosed. The closing tests need no channel: they set up CompanyData directly and check how
 * a study code leads to a price and how those prices add up to an estimate.
 */
#include "planner/app/startup.hpp"
#include "planner/data/market_research.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>

#include "test_support/company_image.hpp"
#include "platform/files.hpp"
#include "test_support/temp_folder.hpp"

namespace fs = std::filesystem;
using planner::PlannerModel;
using Commands = std::vector<std::string>;
using test_support::CompanyImage;
using test_support::TempFolder;

namespace {

const Commands first_screen = {"LIBRARY,TRAVONAK.LBR", "MOUSE,YES", "USE,CFCF.AID",
                               "EXIT,RET=C",           "EXIT,RET=V,ESC=A", "INPUT,PAKTC,RC"};
// Expected when the company file is not found where the run looks. The key is read after it, then
// the drive, unless the key was ESC.
const Commands drive_question = {"OPEN,CFDD.AID", "EXIT,ESC=A", "INPUT,DRIVE,RC"};

// Takes the left list by value, so the shared constants stay unchanged when a test chains several
// lists.
Commands operator+(Commands a, const Commands& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string crlf(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\r\n";
    return s;
}

// What the session saw, and a command of its own to show where it ran.
struct SessionProbe {
    // Static, because run is passed as a plain function and has no object to write to. The values
    // outlive a test, so SetUp resets these two; the strings keep what the last session stored.
    static inline int calls = 0;
    static inline bool read_a_key = false;
    static inline std::string company_file, currency5;
    // Copies the names when the session starts, so a test can tell what loading had already done
    // by then. SESSION marks the session's place between the reading and saving messages. With
    // read_a_key set and no reply left, the read throws and the exception leaves through
    // run_planner.
    static void run(PlannerModel& model, channel::Channel& ch) {
        ++calls;
        company_file = model.files.company_data.str();
        currency5 = model.names.currency(5);
        ch.send("SESSION");
        if (read_a_key) (void)ch.read_key();
    }
};

class StartupTest : public ::testing::Test {
protected:
    TempFolder dir;
    // Drives B and Q start unmapped whatever the machine's own environment holds; a test that
    // needs B maps it for its own scope.
    test_support::ScopedEnv unmapped_b{"SUITE_DRIVE_B", std::nullopt};
    test_support::ScopedEnv unmapped_q{"SUITE_DRIVE_Q", std::nullopt};
    std::unique_ptr<PlannerModel> model = std::make_unique<PlannerModel>();
    channel::MemoryTransport transport;
    // Refers to transport, which therefore has to be declared before it.
    channel::Channel ch{transport};

    void SetUp() override {
        SessionProbe::calls = 0;
        SessionProbe::read_a_key = false;
    }
    void replies(const Commands& lines) {
        for (const auto& l : lines) transport.add_reply(l);
    }
    void run() { planner::run_planner(*model, ch, &SessionProbe::run); }
    // The bytes after the last command.
    std::string tail() const {
        // Searching from the end finds the last frame. The + 1 steps over a one-character suffix;
        // with no frame at all, npos + 1 wraps to 0 and the whole output comes back.
        const std::string& out = transport.output();
        return out.substr(out.rfind(channel::frame_suffix) + 1);
    }
    // A set makes the order of the directory walk irrelevant, while an unexpected extra file still
    // fails the comparison.
    static std::set<std::string> folder_listing(const fs::path& p) {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(p)) names.insert(e.path().filename().string());
        return names;
    }
};

}  // namespace

// The company file is present, so the key alone must be what keeps the session from running. No
// PAKTC value is queued, as ESC ends the run before that read.
TEST_F(StartupTest, EscOnTheFirstScreenLoadsAndWritesNothing) {
    TempFolder::write("COMPANY.DAT", CompanyImage().bytes());
    replies({"ESC"});
    run();
    EXPECT_EQ(transport.commands(), first_screen);
    EXPECT_EQ(tail(), crlf(1) + crlf(1) + crlf(56)) << "reply line end, exit line end, 56 empty lines";
    EXPECT_EQ(SessionProbe::calls, 0);
    EXPECT_EQ(folder_listing("."), std::set<std::string>{"COMPANY.DAT"});
}

// The folder holds no company file, so RET and C lead on to the drive question, where ESC is the
// only reply read.
TEST_F(StartupTest, EscOnTheDriveQuestionOnlyClosesTheScreen) {
    replies({"RET", "C", "ESC"});
    run();
    EXPECT_EQ(transport.commands(), first_screen + drive_question + Commands{"CLOSE"});
    EXPECT_EQ(tail(), crlf(1)) << "no empty lines";
    // To the byte: a line end before every record but the first and before each reply read.
    auto frame = [](const std::string& text) { return std::string(channel::frame_prefix) + text + channel::frame_suffix; };
    std::string expected = frame(first_screen[0]);
    for (std::size_t i = 1; i < first_screen.size(); ++i) expected += crlf(1) + frame(first_screen[i]);
    expected += crlf(2);  // key and PAKTC value
    for (const auto& c : drive_question) expected += crlf(1) + frame(c);
    // The first line end belongs to reading ESC, the second goes before the CLOSE record, and the
    // last is the one tail() returns.
    expected += crlf(1) + crlf(1) + frame("CLOSE") + crlf(1);
    EXPECT_EQ(transport.output(), expected);
    EXPECT_EQ(SessionProbe::calls, 0);
    EXPECT_TRUE(folder_listing(".").empty());
}

TEST_F(StartupTest, NormalRunLoadsRunsTheSessionAndSavesBoth) {
    CompanyImage image;
    // The file names currency 5 Ecu while value 9 is 0. The run must replace the name before the
    // session starts and save it filled to 12 characters.
    image.value(9, 0, 0.0).text(10, 0, 12, "Ecu");
    image.value(164, 0, 700.0).value(174, 0, 90.0);  // class 1 price, highest code
    // Zeroes all ten study codes, six in 321 and four in 322, so that only the three set below can
    // add to the estimate.
    for (std::size_t i = 0; i < 6; ++i) image.value(321, i, 0.0);
    for (std::size_t i = 0; i < 4; ++i) image.value(322, i, 0.0);
    image.value(321, 0, 1.0).value(321, 3, 20.0).value(322, 0, 50.0);  // 700 + 700 + no price
    // The lower-case name checks that the file is found, and later saved, whatever the case of its
    // letters.
    TempFolder::write("company.dat", image.bytes());
    replies({"RET", "C"});
    run();

    EXPECT_EQ(transport.commands(),
              (first_screen + Commands{"MESSAGE,Reading data, please wait ...", "MEMO,CASH.LBR        ", "MESSAGE, ",
                                       "SESSION", "MESSAGE,Saving data, please wait ..."}));
    EXPECT_EQ(tail(), crlf(1) + crlf(56));
    EXPECT_EQ(SessionProbe::calls, 1);
    EXPECT_EQ(SessionProbe::currency5, "(NOT USED)");

    const std::string saved = TempFolder::read("company.dat");
    EXPECT_EQ(saved.substr(CompanyImage::offset(10), 12), "(NOT USED)  ");
    const std::string est = TempFolder::read("COMPANY.EST");
    // 720 bytes are 15 blocks of 48. The first 14 take 672 bytes and must be all zero; the
    // estimate sits in the last block.
    ASSERT_EQ(est.size(), 720u);
    EXPECT_EQ(platform::get_double(std::string_view(est).substr(14 * 48, 48), 5), 1400.0);
    EXPECT_EQ(std::count(est.begin(), est.begin() + 14 * 48, '\0'), 14 * 48);
}

// The question is asked three times. The first answer is Q, which the fixture leaves unmapped, and
// the last is B, whose folder holds the file. Each round ends with CLOSE, the successful one
// included.
TEST_F(StartupTest, DriveQuestionRepeatsUntilAMappedDriveHoldsTheFile) {
    fs::create_directory("disk");
    TempFolder::write("disk/Company.Dat", CompanyImage().bytes());
    test_support::ScopedEnv drive("SUITE_DRIVE_B", (dir.path() / "disk").string());
    replies({"RET", "C", "RET", "Q", "RET", "", "RET", "B"});
    run();

    const Commands asked = drive_question + Commands{"CLOSE"};
    EXPECT_EQ(transport.commands(),
              (first_screen + asked + asked + asked +
               Commands{"MESSAGE,Reading data, please wait ...", "MEMO,B:CASH.LBR      ", "MESSAGE, ", "SESSION",
                        "MESSAGE,Saving data, please wait ..."}));
    EXPECT_EQ(SessionProbe::company_file, "B:COMPANY.DAT   ");
    const auto& f = model->files;
    // The chosen drive goes in front of the other file names too, and each stays 16 characters
    // long: B:CASH.LBR has 10 and gets 6 blanks.
    for (const auto& [name, expected] : {std::pair{f.decision_forms.str(), "B:DECFOR.TXT    "},
                                         std::pair{f.other_forms.str(), "B:DECFOR.OTH    "},
                                         std::pair{f.future_transactions.str(), "B:DECFOR.FUT    "},
                                         std::pair{f.estimates.str(), "B:COMPANY.EST   "},
                                         std::pair{f.memo_library.str(), "B:CASH.LBR      "}})
        EXPECT_EQ(name, expected);
    // The estimates are written beside the company file, which keeps its mixed-case name; nothing
    // may appear in the working folder.
    EXPECT_EQ(folder_listing("disk"), (std::set<std::string>{"COMPANY.EST", "Company.Dat"}));
    EXPECT_EQ(folder_listing("."), std::set<std::string>{"disk"});
}

TEST_F(StartupTest, EndOfInputAtEveryReadStopsWithoutWritingAnyFile) {
    const std::string image = CompanyImage().bytes();
    fs::create_directory("disk");
    TempFolder::write("disk/COMPANY.DAT", image);
    test_support::ScopedEnv drive("SUITE_DRIVE_B", (dir.path() / "disk").string());
    const Commands script = {"RET", "C", "RET", "Q", "RET", "B", "RET"};  // the last one answers the session
    // Cuts the script off before each read in turn. With 0 replies the first key is missing, with
    // 3 the drive after RET, and with 6 the key the session asks for. Model and transport are new
    // each time, so no round depends on the one before.
    for (std::size_t given = 0; given < script.size(); ++given) {
        auto m = std::make_unique<PlannerModel>();
        channel::MemoryTransport t(Commands(script.begin(), script.begin() + static_cast<std::ptrdiff_t>(given)));
        t.check_reads(false);  // the probe's SESSION stands for a whole session's commands
        channel::Channel c(t);
        // Without this the round with 6 replies would finish normally and save, and no exception
        // would come.
        SessionProbe::read_a_key = true;
        EXPECT_THROW(planner::run_planner(*m, c, &SessionProbe::run), channel::ChannelClosed) << given << " replies";
        EXPECT_EQ(folder_listing("disk"), std::set<std::string>{"COMPANY.DAT"}) << given << " replies";
        EXPECT_EQ(TempFolder::read("disk/COMPANY.DAT"), image);
    }
}

// Each announcement reaches the screen manager before the files are touched,
// not only with the next read.
TEST_F(StartupTest, ReadingAndSavingMessagesAreOnTheScreenDuringTheWork) {
    using Flush = std::pair<std::string, bool>;  // last command sent, COMPANY.EST there
    // Records, at each flush, the last command sent and whether the estimates file exists yet.
    // That shows the order of screen output and file work, which the command list alone cannot.
    struct FlushLog : channel::MemoryTransport {
        using MemoryTransport::MemoryTransport;
        std::vector<Flush> flushes;
        void flush() override { flushes.emplace_back(commands().back(), fs::exists("COMPANY.EST")); }
        bool saw(const Flush& f) const { return std::find(flushes.begin(), flushes.end(), f) != flushes.end(); }
    };

    TempFolder::write("COMPANY.DAT", CompanyImage(300).bytes());
    FlushLog failing({"RET", "C"});
    channel::Channel to_failing(failing);
    // The short file makes loading fail, so a MEMO command flushed only with a later read would
    // never appear in the log.
    EXPECT_THROW(planner::run_planner(*model, to_failing, &SessionProbe::run), platform::FileError);
    EXPECT_TRUE(failing.saw({"MEMO,CASH.LBR        ", false})) << "out before the short file is refused";

    TempFolder::write("COMPANY.DAT", CompanyImage().bytes());
    FlushLog normal({"RET", "C"});
    channel::Channel to_normal(normal);
    planner::run_planner(*model, to_normal, &SessionProbe::run);
    // The false matters: had the message been flushed after saving, COMPANY.EST would exist and
    // the pair would be recorded with true.
    EXPECT_TRUE(normal.saw({"MESSAGE,Saving data, please wait ...", false})) << "out before the estimates are saved";
    EXPECT_TRUE(fs::exists("COMPANY.EST"));
}

// Loading fails before the session starts, so neither the session nor the saving step may run, and
// the company file must keep its exact bytes.
TEST_F(StartupTest, ShortCompanyFileStopsTheRunWithNothingWritten) {
    CompanyImage image(300);
    TempFolder::write("COMPANY.DAT", image.bytes());
    replies({"RET", "C"});
    EXPECT_THROW(run(), platform::FileError);
    EXPECT_EQ(SessionProbe::calls, 0);
    EXPECT_EQ(folder_listing("."), std::set<std::string>{"COMPANY.DAT"});
    EXPECT_EQ(TempFolder::read("COMPANY.DAT"), image.bytes());
}

TEST(MarketResearchPrice, CodesMapToTheirPriceClasses) {
    auto company = std::make_unique<planner::CompanyData>();
    // Each class gets a different price, so the price returned tells which class was chosen: 300
    // can only be class 3.
    for (int k = 1; k <= 7; ++k) company->research_price_class(k) = 100.0 * k;
    company->research_code_limit = 81;
    struct Case {
        double code;
        double price;
    };
    const Case cases[] = {
        {1, 100},  {81, 100}, {23, 200},  {80, 200},  {6, 300},   {31, 300},  {49, 300}, {40, 700},
        {3, 400},  {51, 400}, {69, 400},  {71, 400},  {75, 400},  {78, 400},  {9, 500},  {30, 500},
        {4, 600},  {77, 600}, {7, 700},   {28, 700},  {50, -1},   {60, -1},   {70, -1},  {0, -1},
        {2.5, -1}, {-3, -1},  {82, -1},   {std::numeric_limits<double>::quiet_NaN(), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(planner::market_research_price(*company, c.code), c.price) << c.code;

    // Code 23 cost 200 above; lowering the limit to 20 is enough to refuse it.
    company->research_code_limit = 20;
    EXPECT_EQ(planner::market_research_price(*company, 23), -1.0) << "above the limit";
    // Here the code is below the limit but far too large for an int, so the limit check alone
    // cannot be relied on to refuse it.
    company->research_code_limit = 1e300;
    EXPECT_EQ(planner::market_research_price(*company, 1e299), -1.0);
}

TEST(MarketResearchPrice, EveryCodeUpToEightyOneHasItsClass) {
    // Class of codes 1..81 in order, 0 for the three codes without a class (50, 60, 70).
    const std::string classes = "1146437656" "7734774351" "3323634765" "3333333337" "3333333330"
                                "4444444440" "4444444440" "4444466422" "1";
    auto company = std::make_unique<planner::CompanyData>();
    for (int k = 1; k <= 7; ++k) company->research_price_class(k) = 100.0 * k;
    company->research_code_limit = 81;
    for (int code = 1; code <= 81; ++code) {
        // Codes count from 1 and the string from 0. Code 23 reads index 22, the third character of
        // the third group, which is 2, so its price is 200.
        const int k = classes[static_cast<std::size_t>(code - 1)] - '0';
        EXPECT_EQ(planner::market_research_price(*company, code), k == 0 ? -1.0 : 100.0 * k) << code;
    }
}

TEST(MarketResearchEstimate, ZeroIsFilledFromObligatoryStudiesAStoredValueIsKept) {
    auto company = std::make_unique<planner::CompanyData>();
    company->research_code_limit = 81;
    company->research_price_class(1) = 50;
    company->research_price_class(3) = 0;  // a zero price adds nothing
    // Codes 1 and 2 are class 1 and give 50 each, code 6 is class 3 at price 0, and 0 and 60 have
    // no class. Their -1 must not be added, so the sum is 100.
    const double codes[] = {1.0, 0.0, 6.0, 60.0, 2.0};  // the other five stay 0
    for (int i = 1; i <= 5; ++i) company->obligatory_research_codes(i) = codes[i - 1];
    planner::Estimates e;
    planner::fill_market_research_estimate(*company, e);
    EXPECT_EQ(e.market_research_estimate, 100.0);
    // Any value other than zero counts as already filled in: the second call must leave 12.5 and
    // not put 100 back.
    e.market_research_estimate = 12.5;
    planner::fill_market_research_estimate(*company, e);
    EXPECT_EQ(e.market_research_estimate, 12.5);
}
