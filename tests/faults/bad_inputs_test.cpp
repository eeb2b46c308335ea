// What each file's reader does with the usual kinds of damage: read it
// correctly, refuse the file with a message naming it and the record, or
// skip the record with its note (shown after the calculation).
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>

#include "channel/channel.hpp"
#include "fault_support.hpp"
#include "grapher/chart_builders.hpp"
#include "hsgrun/graph_file.hpp"
#include "planner/screens/planner_model.hpp"
#include "planner/app/startup.hpp"
#include "planner/calc/cash_flow.hpp"
#include "planner/data/company_file.hpp"
#include "planner/data/estimates_file.hpp"
#include "planner/data/other_forms_file.hpp"

using test_support::TempFolder;

namespace {

std::string sample(const std::string& name) {
    return test_support::sample_file(name);
}

// ---- damage ----
using Damage = std::function<std::string(std::string)>;

// The std::min keeps a count past the end from mattering: the text then comes back whole.
// COMPANY.DAT holds 589 * 48 = 28272 bytes, so cutting it to 588 * 48 + 20 = 28244 leaves the last
// record 28 bytes short.
Damage cut_to(std::size_t bytes) {
    return [bytes](std::string s) { return s.substr(0, std::min(bytes, s.size())); };
}
Damage emptied() { return cut_to(0); }
// Without its CR a line is one byte shorter, so a form of 140 characters takes 141 bytes instead
// of 142 and a fixed stride no longer finds it. A CR is dropped wherever it stands, not just
// before an LF.
Damage lf_only() {
    return [](std::string s) {
        std::string out;
        for (char c : s)
            if (c != '\r') out += c;
        return out;
    };
}
// Text record r (1-based, CR LF lines), columns first..first+text-1 (1-based).
Damage text_at(int record, int column, std::string text) {
    return [=](std::string s) {
        std::size_t at = 0;
        // Steps over record - 1 line ends, which works for CR LF and for LF alone. The record must
        // exist, because past the last line find gives npos, and npos + 1 is 0, the start of the
        // text.
        for (int r = 1; r < record; ++r) at = s.find('\n', at) + 1;
        // As many characters go out as come in, so the record keeps its length and the later
        // columns stay in place. text_at(2, 8, "7") changes one character, at offset 7 of the
        // second line.
        s.replace(at + static_cast<std::size_t>(column - 1), text.size(), text);
        return s;
    };
}
// Binary record r, the index0-th double.
Damage double_at(int record, int index0, double value) {
    return [=](std::string s) {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        // A record is six doubles. Record 239 with index0 1 lies at 48 * 238 + 8 = 11432, and the
        // expected message calls it value 2 because messages count from 1. The eight bytes must
        // lie inside the text, since memcpy checks nothing.
        std::memcpy(&s[static_cast<std::size_t>(48 * (record - 1) + 8 * index0)], &bits, 8);
        return s;
    };
}
Damage int32_at_start(std::int32_t value) {
    return [=](std::string s) {
        // Overwrites the count and leaves the records alone, so the count no longer agrees with
        // the file's length. The text must hold at least four bytes.
        std::memcpy(&s[0], &value, 4);
        return s;
    };
}
Damage replace_all(std::string from, std::string to) {
    return [=](std::string s) {
        // The search goes on after the inserted text, so the loop ends even if the new text
        // contains the old. The pairs used below are equally long, which keeps the columns of the
        // line.
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
        return s;
    };
}

// ---- outcomes ----
enum class Outcome { read, refused, skipped };

struct Result {
    // The default makes a plain "return {}" mean that the file was read and there is nothing to
    // say.
    Outcome outcome = Outcome::read;
    // May also be set when the outcome is read: calculate() then passes on the first notice, and
    // load_company() tells of a rate that is not finite.
    std::string message;  // the refusal, or the first skipped record's note
};

// Lets a failed EXPECT_EQ show the outcome as a word instead of raw bytes.
std::ostream& operator<<(std::ostream& out, Outcome o) {
    return out << (o == Outcome::read ? "read" : o == Outcome::refused ? "refused" : "skipped");
}

// ---- the readers, each on the sample company with one file damaged ----
using Reader = Result (*)();

Result load_company() {
    // Static, so the object lives on from one case to the next. A refused load returns before its
    // rates are looked at.
    static planner::CompanyData company;
    try {
        planner::load_company_data("COMPANY.DAT", company);
    } catch (const platform::FileError& e) {
        return {Outcome::refused, e.what()};
    }
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 5; ++j)
            if (!std::isfinite(company.exchange_rate(i, j))) return {Outcome::read, "an exchange rate is not finite"};
    return {};
}

Result load_estimates() {
    planner::Estimates estimates;
    try {
        planner::load_estimates("COMPANY.EST", estimates);
    } catch (const platform::FileError& e) {
        return {Outcome::refused, e.what()};
    }
    return {};
}

// The calculation with whatever the forms files hold.
Result calculate() {
    static planner::PlannerModel model;
    // The model is static, so it is reset here; otherwise the skipped records counted in one case
    // would still be there in the next.
    model = planner::PlannerModel{};
    // These two loads stand outside the try: the cases that use this reader damage only the forms
    // files, so a refusal here is a broken set-up and fails the test as an uncaught exception.
    planner::load_estimates(model.files.estimates.view(), model.estimates);
    planner::load_company_data(model.files.company_data.view(), model.company);
    // Needs the company data just loaded, and must come before the calculation that is handed the
    // model.
    planner::build_name_table(model.company, model.names);
    planner::Notices notices;
    try {
        notices = planner::calculate_cash_flow(model);
    } catch (const platform::FileError& e) {
        return {Outcome::refused, e.what()};
    }
    // Skipped records are looked at before the notices, so a calculation that has both counts as
    // skipped. Only the note of the first skipped record is kept.
    if (model.calc.skipped.count > 0) return {Outcome::skipped, std::string(model.calc.skipped.first.view())};
    if (!notices.empty()) return {Outcome::read, notices.front().line1};
    return {};
}

Result read_history() {
    static grapher::ChartData chart;
    try {
        const grapher::HistoryFile history = grapher::open_history_file("COMPANY.DBK");
        // Goes through all the recipes, so damaged values reach the arithmetic of every chart and
        // not just the opening of the file. A FileError from either step counts as a refusal.
        for (const grapher::ChartSpec& recipe : grapher::chart_specs())
            grapher::compute_chart(recipe, history, 1, 1, chart);
    } catch (const platform::FileError& e) {
        return {Outcome::refused, e.what()};
    }
    return {};
}

Result read_graph_file() {
    static hsgrun::GraphFile graph;
    graph = hsgrun::GraphFile{};
    // This parser returns its complaint instead of throwing, so no try is needed; an empty
    // optional means the file was accepted.
    if (auto problem = hsgrun::parse_graph_file(TempFolder::read("G1.HSD"), graph))
        return {Outcome::refused, *problem};
    return {};
}

// One row of the table: the damage is applied to an undamaged copy of the file, the reader runs,
// and the outcome and message are compared with the last two fields.
struct BadInput {
    const char* file;
    const char* kind;
    Damage damage;
    Reader reader;
    Outcome outcome;
    const char* says;  // part of the message; "" when there is none
};

std::string graph_file_sample() {
    return "#LEGENDS\r\n#1 SALES    \r\n#2 COST     \r\n#VALUES\r\n#1     1234.00\r\n#1     1300.00\r\n"
           "#2      800.00\r\n#2      900.00\r\n#LABELS\r\nQ 1\r\nQ 2\r\n#PARAMETERS\r\nTITLE=SALES\r\n"
           "GRTYPE=2\r\nGRSTYLE=1\r\n#END\r\n";
}

// The limits are tried from both sides: a holding of 9.9e14 is read while a freight cost of 1e15
// is refused, and a currency value of 1e-4 is read while 1e-300 is refused. Cuts in the text files
// count CR LF, so 142 * 5 + 30 ends 30 characters into the sixth line of DECFOR.TXT. A NaN is
// refused in COMPANY.DAT and COMPANY.EST, skips the record in the forms files, and is read in
// COMPANY.DBK and G1.HSD.
const BadInput bad_inputs[] = {
    // COMPANY.DAT: 589 records of 48 bytes.
    {"COMPANY.DAT", "empty", emptied(), load_company, Outcome::refused, "COMPANY.DAT"},
    {"COMPANY.DAT", "truncated", cut_to(588 * 48 + 20), load_company, Outcome::refused, "589"},
    {"COMPANY.DAT", "NaN currency value", double_at(239, 1, std::nan("")), load_company, Outcome::refused,
     "COMPANY.DAT record 239: value 2 is not a number"},
    {"COMPANY.DAT", "infinite currency value", double_at(239, 1, INFINITY), load_company, Outcome::refused,
     "record 239"},
    {"COMPANY.DAT", "freight cost of 10^15", double_at(69, 2, 1e15), load_company, Outcome::refused,
     "COMPANY.DAT record 69: value 3 is too large to plan with"},
    {"COMPANY.DAT", "huge negative holding", double_at(435, 1, -8e246), load_company, Outcome::refused,
     "record 435: value 2 is too large"},
    {"COMPANY.DAT", "currency worth next to nothing", double_at(239, 0, 1e-300), load_company, Outcome::refused,
     "COMPANY.DAT record 239: value 1 is too small for a currency value"},
    {"COMPANY.DAT", "small currency still usable", double_at(239, 1, 1e-4), load_company, Outcome::read, ""},
    {"COMPANY.DAT", "large holding still usable", double_at(435, 1, 9.9e14), load_company, Outcome::read, ""},
    // COMPANY.EST: 15 records.
    {"COMPANY.EST", "empty", emptied(), load_estimates, Outcome::refused, "COMPANY.EST"},
    {"COMPANY.EST", "truncated", cut_to(14 * 48 + 10), load_estimates, Outcome::refused, "15"},
    {"COMPANY.EST", "NaN estimate", double_at(1, 0, std::nan("")), load_estimates, Outcome::refused,
     "COMPANY.EST record 1: value 1 is not a number"},
    {"COMPANY.EST", "estimate of 10^300", double_at(4, 2, 1e300), load_estimates, Outcome::refused,
     "COMPANY.EST record 4: value 3 is too large to plan with"},
    // DECFOR.TXT: header (3I10, 16I3), forms of 140 characters.
    {"DECFOR.TXT", "empty", emptied(), calculate, Outcome::skipped, "DECFOR.TXT record 1"},
    {"DECFOR.TXT", "truncated in a form", cut_to(142 * 5 + 30), calculate, Outcome::skipped, "beyond the end"},
    {"DECFOR.TXT", "lines ending in LF only", lf_only(), calculate, Outcome::read, ""},
    {"DECFOR.TXT", "header count beyond the end", text_at(1, 1, "       999"), calculate, Outcome::skipped,
     "the header says 999"},
    {"DECFOR.TXT", "header count not a number", text_at(1, 1, "     ABCDE"), calculate, Outcome::skipped,
     "DECFOR.TXT record 1"},
    {"DECFOR.TXT", "area out of range", text_at(2, 8, "7"), calculate, Outcome::skipped, "area 7"},
    {"DECFOR.TXT", "non-numeric amount", text_at(2, 11, "ABCDEFGH"), calculate, Outcome::skipped, "not a number"},
    {"DECFOR.TXT", "NaN amount", text_at(2, 11, "     NAN"), calculate, Outcome::skipped, "not a number"},
    // DECFOR.FUT: header, transactions of 190 characters.
    {"DECFOR.FUT", "empty", emptied(), calculate, Outcome::skipped, "DECFOR.FUT record 1"},
    {"DECFOR.FUT", "lines ending in LF only", lf_only(), calculate, Outcome::read, ""},
    {"DECFOR.FUT", "header count beyond the end", text_at(1, 1, "       999"), calculate, Outcome::skipped,
     "the header says 999"},
    {"DECFOR.FUT", "truncated in a transaction", cut_to(192 * 3 + 40), calculate, Outcome::skipped, "beyond the end"},
    {"DECFOR.FUT", "currency out of range", text_at(2, 23, "        9.00"), calculate, Outcome::skipped, "currency 9"},
    {"DECFOR.FUT", "non-numeric amount", text_at(2, 23, "ABCDEFGHIJKL"), calculate, Outcome::skipped,
     "not a number"},
    {"DECFOR.FUT", "NaN amount", text_at(2, 23, "         NAN"), calculate, Outcome::skipped, "not a number"},
    // DECFOR.OTH: N (I10), then forms of 50 characters.
    {"DECFOR.OTH", "empty", emptied(), calculate, Outcome::read, ""},
    {"DECFOR.OTH", "truncated in a form", cut_to(52 * 2 + 12), calculate, Outcome::skipped,
     "record 4: beyond the end"},
    {"DECFOR.OTH", "lines ending in LF only", lf_only(), calculate, Outcome::read, ""},
    {"DECFOR.OTH", "count beyond the end", text_at(1, 1, "        99"), calculate, Outcome::skipped, "99"},
    {"DECFOR.OTH", "count not a number", text_at(1, 1, "       ABC"), calculate, Outcome::skipped, "record 1"},
    {"DECFOR.OTH", "non-numeric amount", text_at(2, 7, "ABCDEFG"), calculate, Outcome::skipped, "not a number"},
    {"DECFOR.OTH", "NaN amount", text_at(2, 7, "    NAN"), calculate, Outcome::skipped, "not a number"},
    // COMPANY.DBK: period count (int32), 39 records per period.
    {"COMPANY.DBK", "empty", emptied(), read_history, Outcome::refused, "COMPANY.DBK"},
    {"COMPANY.DBK", "truncated", cut_to(48 * 500), read_history, Outcome::refused, "too short"},
    {"COMPANY.DBK", "period count beyond the end", int32_at_start(1000), read_history, Outcome::refused,
     "too short"},
    {"COMPANY.DBK", "negative period count", int32_at_start(-3), read_history, Outcome::refused, "negative"},
    {"COMPANY.DBK", "NaN values", double_at(2, 0, std::nan("")), read_history, Outcome::read, ""},
    // G1.HSD, read by the graph program.
    {"G1.HSD", "empty", emptied(), read_graph_file, Outcome::read, ""},
    {"G1.HSD", "lines ending in LF only", lf_only(), read_graph_file, Outcome::read, ""},
    {"G1.HSD", "series number out of range", replace_all("#2      800.00", "#9      800.00"), read_graph_file,
     Outcome::refused, "line 7"},
    {"G1.HSD", "non-numeric value", replace_all("1234.00", "ABCDEFG"), read_graph_file, Outcome::read, ""},
    {"G1.HSD", "NaN value", replace_all("1234.00", "    NAN"), read_graph_file, Outcome::read, ""},
};

// Two files do not come from the sample company: G1.HSD is built in this test, and DECFOR.OTH is a
// seed of the fuzz corpus.
std::string original(const std::string& file) {
    if (file == "G1.HSD") return graph_file_sample();
    if (file == "DECFOR.OTH")
        return TempFolder::read(std::filesystem::path(FUZZ_CORPUS_DIR) / "decfor_oth/seed_forms");
    return sample(file);
}

void PrintTo(const BadInput& c, std::ostream* out) { *out << c.file << ", " << c.kind; }

class BadInputs : public ::testing::TestWithParam<BadInput> {
protected:
    TempFolder folder;
};

}  // namespace

TEST_P(BadInputs, GetTheirBehaviour) {
    const BadInput& c = GetParam();
    // DECFOR.OTH is not in this list, so it is written only in its own cases; the DECFOR.TXT and
    // DECFOR.FUT cases calculate without it.
    for (const char* f : {"COMPANY.DAT", "COMPANY.EST", "DECFOR.TXT", "DECFOR.FUT", "COMPANY.DBK"})
        TempFolder::write(f, sample(f));
    // Comes after the loop, so that the damaged bytes replace the good copy just written.
    TempFolder::write(c.file, c.damage(original(c.file)));
    const Result r = c.reader();
    EXPECT_EQ(r.outcome, c.outcome) << r.message;
    // An empty "says" is found at position 0 of whatever message there is, so in those rows the
    // outcome decides alone.
    EXPECT_NE(r.message.find(c.says), std::string::npos) << "[" << r.message << "]";
}

INSTANTIATE_TEST_SUITE_P(EachFile, BadInputs, ::testing::ValuesIn(bad_inputs), [](const auto& info) {
    std::string name = std::string(info.param.file) + "_" + info.param.kind;
    // GoogleTest takes only letters, digits and underscores in these names: "freight cost of
    // 10^15" becomes COMPANY_DAT_freight_cost_of_10_15. File and kind together must stay unique.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

// Damage that reaches the writers too.
TEST(DamagedCounts, AFormAddedUnderACountFarPastTheEndGoesRightAfterTheFile) {
    TempFolder folder;
    // 29 characters and 21 spaces make the 50 of a form record.
    const std::string h3 = std::string("H3 34 1000.00    0.0011  2.50").append(21, ' ');
    TempFolder::write("DECFOR.OTH", std::string(" 555555555").append(40, ' ') + "\r\n" + h3 + "\r\n");
    // The header is record 1 and the H3 form record 2, so the new form is record 3, whatever the
    // header claimed. The header is then rewritten to 3, which counts the header itself.
    EXPECT_EQ(planner::append_form_record("DECFOR.OTH", "L1 new"), 3);
    EXPECT_EQ(TempFolder::read("DECFOR.OTH"), std::string("         3").append(40, ' ') + "\r\n" + h3 + "\r\n" +
                                                 std::string("L1 new").append(44, ' ') + "\r\n");
}

TEST(DamagedValues, CurrencyValuesTooFarApartAreRefusedAndLeaveTheModelAsItWas) {
    TempFolder folder;
    TempFolder::write("COMPANY.DAT", sample("COMPANY.DAT"));
    static planner::CompanyData company;
    planner::load_company_data("COMPANY.DAT", company);
    const double rate_before = company.exchange_rate(2, 1);
    // The inner damage is applied first, then the outer, both to record 239. The two values are a
    // factor of 1e600 apart, far more than a double can hold (about 1.8e308).
    TempFolder::write("COMPANY.DAT", double_at(239, 0, 1e-300)(double_at(239, 1, 1e300)(sample("COMPANY.DAT"))));
    EXPECT_THROW(planner::load_company_data("COMPANY.DAT", company), platform::FileError);
    // Compared exactly: a refused load must not have touched the rates of the company loaded
    // before.
    EXPECT_EQ(company.exchange_rate(2, 1), rate_before);
}
