// Generated companies and forms files. Records are written in the text
// layouts of the three files; numbers sometimes without their decimal point
// (the last d digits are then the decimals) or with a blank inside.
#include "scenario_generator.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string_view>
#include <utility>

namespace refcalc {
namespace {

// Every random choice of a scenario comes from one generator of this class, shared by reference,
// so the order of the calls is part of the result. Adding, dropping or moving one draw changes
// everything drawn after it for the same seed. The distributions are not fixed by the C++
// standard, so another standard library may give other scenarios for a seed.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : gen_(seed) {}
    // Both ends can come up, and lo must not be above hi.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(gen_) < p; }
    // Each position is equally likely, so repeating a value raises its weight: {0.0, 1.0, 1.0,
    // -1.0, 0.5} gives 1.0 two times in five. The list must not be empty, as the upper index would
    // then be -1.
    template <typename T>
    T pick(std::initializer_list<T> list) {
        return *(list.begin() + between(0, static_cast<int>(list.size()) - 1));
    }
    // The bounds are in hundredths: cents(1, 2500) gives 0.01 to 25.00. Drawing whole hundredths
    // keeps the value writable in a field with two decimals without losing digits.
    double cents(int lo, int hi) { return between(lo, hi) / 100.0; }

private:
    std::mt19937_64 gen_;
};

// ---- company data -----------------------------------------------------------

struct CompanyMaker {
    Rng& rng;

    // About a fifth of the positions are 0 and another fifth (0.25 of the remaining 0.8) are zero
    // or below, in whole units. The rest are positive and may carry a half or a quarter, so that
    // rounding has something to act on.
    double amount() {  // an opening position in units
        if (rng.chance(0.2)) return 0;
        if (rng.chance(0.25)) return -rng.between(0, 2'000'000);
        return rng.between(0, 8'000'000) + rng.pick({0.0, 0.5, 0.25});
    }
    double pct() { return rng.chance(0.2) ? 0 : rng.cents(1, 2500); }
    // A multiple of 50'000 up to 2'000'000. Zero is made more frequent than the even draw would
    // make it, so that the case where the whole balance lies above the break is met often.
    double brk() { return rng.chance(0.15) ? 0 : rng.between(0, 40) * 50'000; }

    // Calls f once per element in the table's own iteration order, so a lambda that draws gives
    // each cell its own value.
    template <typename Table, typename F>
    static void fill(Table& t, F f) {
        for (auto& v : t) v = f();
    }

    void company(planner::CompanyData& cd) {
        // Only the sign matters to exchange_rates below: 0.5, 1 and 2 bring the fifth currency
        // into use, 0 and -1 leave it out.
        cd.extra_currency_count = rng.chance(0.9) ? rng.pick({0.0, 1.0}) : rng.pick({0.5, 2.0, -1.0});
        cd.current_period = rng.between(1, 30);
        auto freight = [&] { return rng.chance(0.1) ? 0 : rng.cents(1, 900); };
        fill(cd.surface_freight_cost, freight);
        fill(cd.air_freight_cost, freight);
        fill(cd.surface_freight_break, [&] { return rng.chance(0.1) ? 0.0 : rng.between(1, 80) * 1000.0; });
        fill(cd.air_freight_break, [&] { return rng.chance(0.1) ? 0.0 : rng.between(1, 80) * 1000.0; });
        fill(cd.plant_acquisition_cost, [&] { return rng.between(0, 50) * 100'000.0; });
        fill(cd.research_price_class, [&] { return rng.chance(0.15) ? 0.0 : rng.between(1, 60) * 500.0; });
        // The H1 form draws two-digit numbers up to 99 and the obligatory codes run from 0 to 99,
        // so with a limit of 40 to 99 some codes usually fall above it.
        cd.research_code_limit = rng.between(40, 99);
        for (int a = 1; a <= 3; ++a) {
            // At most 30 here and 40.00 on the next line, so the two percentages together never
            // pass 70 and a part of the amount is always left over.
            cd.ap_ar_two_periods_pct(a) = rng.chance(0.3) ? 0 : rng.between(0, 30);
            cd.ap_ar_one_period_pct(a) = rng.chance(0.3) ? 0 : rng.cents(0, 4000);
        }
        fill(cd.local_govsec_rate, [&] { return pct(); });
        fill(cd.local_borrowing_rate, [&] { return pct(); });
        fill(cd.supplier_credit_low_rate, [&] { return pct(); });
        fill(cd.supplier_credit_high_rate, [&] { return pct(); });
        fill(cd.supplier_credit_break, [&] { return brk(); });
        fill(cd.exchange_commission_rate, [&] { return rng.chance(0.2) ? 0 : rng.cents(1, 300); });
        fill(cd.positive_balance_rate, [&] { return pct(); });
        fill(cd.negative_balance_break, [&] { return brk(); });
        fill(cd.negative_balance_low_rate, [&] { return pct(); });
        fill(cd.negative_balance_high_rate, [&] { return pct(); });
        fill(cd.ho_govsec_rate, [&] { return pct(); });
        cd.ho_supplier_credit_low_rate = pct();
        cd.ho_supplier_credit_high_rate = pct();
        cd.ho_supplier_credit_break = brk();
        cd.ho_minimum_cash = rng.chance(0.3) ? 0 : rng.between(0, 100) * 100'000.0;
        fill(cd.ho_positive_balance_rate, [&] { return pct(); });
        fill(cd.ho_exchange_commission_rate, [&] { return rng.chance(0.2) ? 0 : rng.cents(1, 300); });
        fill(cd.ho_negative_balance_low_rate, [&] { return pct(); });
        fill(cd.ho_negative_balance_high_rate, [&] { return pct(); });
        fill(cd.ho_negative_balance_break, [&] { return brk(); });
        // The terms 0 and -1 reach the branch of the bond payment where the formula has no periods
        // to spread over and the whole amount falls due.
        cd.bond_term_periods = rng.pick({0.0, -1.0, 1.0, 4.0, 8.0, 12.0, 20.0});
        fill(cd.obligatory_research_codes, [&] { return double(rng.between(0, 99)); });
        fill(cd.production_digit, [&] { return double(rng.between(0, 9)); });
        fill(cd.production_units, [&] { return double(rng.between(0, 9)); });  // must be cleared
        // The amounts due are folded to zero or above with abs, while holdings take amount() as it
        // comes and may start overdrawn.
        fill(cd.supplier_credit_due, [&] { return std::abs(amount()); });
        fill(cd.govsec_maturing, [&] { return std::abs(amount()); });
        fill(cd.bank_loan_due, [&] { return std::abs(amount()); });
        fill(cd.holdings, [&] { return amount(); });
        fill(cd.receivables_due, [&] { return std::abs(amount()); });
        fill(cd.payables_due, [&] { return std::abs(amount()); });
        fill(cd.auto_conversion, [&] { return rng.pick({0.0, 1.0, 1.0, -1.0, 0.5}); });
        cd.ho_supplier_credit_due = std::abs(amount());
        fill(cd.ho_holdings, [&] { return amount(); });
        fill(cd.ho_govsec_maturing, [&] { return std::abs(amount()); });
        cd.ho_payables_due = std::abs(amount());
        // Must follow the draw of extra_currency_count, which decides whether the fifth row and
        // column are filled.
        exchange_rates(cd);
    }

    // The table as the company data load leaves it: three decimals, 1 on the
    // diagonal, 0 beside a currency worth nothing or not in use.
    void exchange_rates(planner::CompanyData& cd) {
        for (int c = 1; c <= 5; ++c)
            cd.currency_value(c) = rng.chance(0.06) ? 0 : rng.between(1, 4000) / 1000.0;
        bool fifth = cd.extra_currency_count > 0;
        for (int i = 1; i <= 5; ++i)
            for (int j = 1; j <= 5; ++j) {
                // Rates are rounded half up to three decimals: 1.5 / 0.7 = 2.14285..., times 1000
                // plus 0.5 is 2143.35..., cut to 2143, giving 2.143. A tiny ratio can round away:
                // 0.001 / 4 gives 0.75 before the cut and so a rate of 0, although both currencies
                // have a value.
                double r;
                // The order of these tests matters. An unused fifth currency is tested first, so
                // even its diagonal cell is 0; the diagonal comes before the test for worthless
                // currencies, so a currency in use with value 0 still has rate 1 to itself.
                if ((i == 5 || j == 5) && !fifth) r = 0;
                else if (i == j) r = 1;
                else if (cd.currency_value(i) == 0 || cd.currency_value(j) == 0) r = 0;
                else r = std::trunc(cd.currency_value(i) / cd.currency_value(j) * 1000 + 0.5) / 1000;
                cd.exchange_rate(i, j) = r;
            }
    }

    void estimates(planner::Estimates& e) {
        auto cost = [&] { return rng.chance(0.25) ? 0.0 : rng.between(0, 3'000'000) + rng.pick({0.0, 0.5}); };
        fill(e.sales_units_estimate, [&] { return rng.chance(0.2) ? 0.0 : rng.between(0, 200'000); });
        fill(e.ca_cost_estimate, cost);
        fill(e.unit_production_cost, [&] { return rng.chance(0.2) ? 0.0 : rng.cents(0, 20000); });
        fill(e.components_expediting_cost, cost);
        fill(e.inventory_carrying_cost, cost);
        fill(e.sales_expediting_cost, cost);
        fill(e.fixed_factory_cost, cost);
        fill(e.other_expenses, cost);
        fill(e.licence_income_estimate, cost);
        e.market_research_estimate = cost();
    }
};

// ---- record writing --------------------------------------------------------

std::string right(std::string s, int width) {
    // Text that is too long loses its left end, not its right: "1234" in width 3 becomes "234".
    // The result is exactly width characters in either case, which the fixed columns rely on.
    if (static_cast<int>(s.size()) >= width) return s.substr(s.size() - static_cast<std::size_t>(width));
    return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

// Builds one fixed-length record that starts out blank. Fields are placed by their first column,
// counted from 1, and each write replaces as many characters as it puts in, so the length never
// changes as long as the field lies inside the record. The numeric fields written are remembered
// so that finish can spoil one of them.
class RecordWriter {
public:
    RecordWriter(Rng& rng, std::size_t length) : rng_(rng), text_(length, ' ') {}

    void text(int pos, std::string_view s) { text_.replace(static_cast<std::size_t>(pos - 1), s.size(), s); }
    void letter(int pos, char ch) { text_[static_cast<std::size_t>(pos - 1)] = ch; }
    // Fw.d holding `value`, a multiple of 10^-d; sometimes without its point.
    void real(int pos, int width, int decimals, double value, bool may_corrupt = true) {
        // Scaling to a whole number gives the digits for the form without a point: 12.5 with two
        // decimals is 1250, read back as 12.50. Rounding is needed because a product such as 0.29
        // * 100 may land just below the whole number.
        long long scaled = std::llround(value * std::pow(10, decimals));
        std::string s;
        // With no decimals there is no point to leave out, so the draw is skipped for Fw.0 fields.
        if (decimals > 0 && rng_.chance(0.3)) {
            s = std::to_string(scaled);
        } else {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
            s = buf;
        }
        // The blank goes strictly between two characters, never at either end where it would look
        // like padding: "12.50" may become "12 .50". The length test keeps the longer text within
        // the field.
        if (static_cast<int>(s.size()) + 1 < width && s.size() >= 2 && rng_.chance(0.05))
            s.insert(static_cast<std::size_t>(rng_.between(1, static_cast<int>(s.size()) - 1)), " ");
        s = unusual_spelling(s, width);
        // The field then holds another number than the one passed in, but still a number. A rate
        // of -100 in six columns does this: "-100.00" has seven characters and becomes "999999",
        // while "-10000" without its point fits. What counts is the text in the file, not the
        // value drawn.
        if (static_cast<int>(s.size()) > width) s = std::string(static_cast<std::size_t>(width), '9');
        text(pos, right(s, width));
        // A caller passes may_corrupt as false to keep the field out of the list that finish picks
        // from.
        if (may_corrupt) numeric_.push_back({pos, width});
    }
    // Iw (or Fw.0) holding a whole number.
    void whole(int pos, int width, long long value, bool may_corrupt = true) {
        std::string s = std::to_string(value);
        // Asterisks are what Fortran writes for a number too wide for its field. Unlike the nines
        // in real, they leave a field that does not read as a number.
        if (static_cast<int>(s.size()) > width) s = std::string(static_cast<std::size_t>(width), '*');
        text(pos, right(s, width));
        if (may_corrupt) numeric_.push_back({pos, width});
    }
    // Now and then, one used numeric field that is not a number.
    std::string finish(double corrupt_chance) {
        // A record without remembered fields, such as one with an unknown code, is returned as it
        // is and uses up no draw here.
        if (!numeric_.empty() && rng_.chance(corrupt_chance)) {
            auto [pos, width] = numeric_[static_cast<std::size_t>(rng_.between(0, static_cast<int>(numeric_.size()) - 1))];
            // One-column fields need their own junk, because right would keep just the last
            // character and turn "1.2.3" or "--1" into a valid digit.
            std::string junk = width == 1 ? std::string(1, rng_.pick({'X', '*', '?'}))
                                          : right(rng_.pick<std::string>({"1X", "**", "A", "1.2.3", "--1"}), width);
            text(pos, junk.substr(0, static_cast<std::size_t>(width)));
        }
        return text_;
    }

private:
    // The same value written another way the reading rules allow: a plus
    // sign, a blank after the sign, leading zeros, a bare point.
    std::string unusual_spelling(std::string s, int width) {
        if (!rng_.chance(0.04)) return s;
        // Taking the smaller of the two lengths keeps the unsigned subtraction from wrapping when
        // the text is already wider than the field. One free column is enough, since no spelling
        // below adds more than one character.
        std::size_t room = static_cast<std::size_t>(width) - std::min<std::size_t>(s.size(), static_cast<std::size_t>(width));
        if (room == 0) return s;
        bool negative = s[0] == '-';
        std::string digits = negative ? s.substr(1) : s;
        switch (rng_.between(0, 2)) {
            case 0: return negative ? "- " + digits : "+" + digits;
            case 1: return (negative ? "-0" : "0") + digits;
            default: {
                // Only a number written with a leading "0." can lose its zero: "-0.25" becomes
                // "-.25", while "25" or "12.50" stays as it was.
                if (digits.rfind("0.", 0) != 0) return s;
                return (negative ? "-" : "") + digits.substr(1);  // "0.5" as ".5"
            }
        }
    }

    Rng& rng_;
    std::string text_;
    // Pairs of first column, counted from 1, and width.
    std::vector<std::pair<int, int>> numeric_;
};

// Makes one record per call for one of the three files, through own_form, future and other. Most
// fields are drawn from their valid range, with a small share outside it (areas 0, 4 and 9,
// currencies 0, 6 and 9, unknown codes), so that the rules for skipping records are exercised
// along with the bookings.
struct FormsMaker {
    Rng& rng;
    int period;   // forms_period
    int company;  // forms_company
    // The chance per record, not per field, that finish spoils a number.
    static constexpr double corrupt = 0.05;

    // Half of the draws name the company the forms belong to. With purely random numbers from 1 to
    // 12 a record would seldom concern it.
    int company_field() { return rng.chance(0.5) ? company : rng.between(1, 12); }
    int area() { return rng.chance(0.05) ? rng.pick({0, 4, 9}) : rng.between(1, 3); }
    int currency() { return rng.chance(0.05) ? rng.pick({0, 6, 9}) : rng.between(1, 5); }
    char area_letter() { return rng.chance(0.05) ? rng.pick({'4', 'Z', ' '}) : rng.pick({'1', '2', '3', 'H'}); }
    // Three of the eight entries are 0, so the forms period itself is the most frequent result,
    // with earlier and later periods around it.
    int near_period() { return period + rng.pick({-2, -1, 0, 0, 0, 1, 2, 5}); }
    // Up to 3000.00; about one draw in eleven uses a range that starts at -500.00, so negative
    // amounts turn up but stay rare.
    double thousands() { return rng.chance(0.1) ? 0 : rng.cents(rng.chance(0.1) ? -50000 : 0, 300000); }
    double small_thousands() { return rng.chance(0.1) ? 0 : rng.cents(0, 5000); }
    // The two special rates sit at the edges of the annuity formula: at 0 it would divide by zero,
    // and at -100 the growth factor 1 + rate / 100 is itself zero.
    double rate_pct() { return rng.chance(0.2) ? 0 : rng.chance(0.01) ? -100 : rng.cents(1, 1500); }

    // ---- DECFOR.TXT ----
    std::string own_form() {
        std::string code = rng.pick<std::string>({"A1", "A2", "A3", "W1", "W2", "W3", "H1", "H2", "H3", "H4",
                                                  "H5", "H6", "H7", "L1", "L2", "ZZ", "XX"});
        RecordWriter w(rng, 140);
        // The code starts in column 2 here, but in column 1 of the records for the other two
        // files.
        w.text(2, code);
        if (code == "A1") {
            w.whole(8, 1, area());
            for (int i = 0; i < 4; ++i) w.real(11 + 8 * i, 8, 2, rng.cents(0, 99999));
            w.real(43, 8, 2, thousands());
            w.real(51, 8, 2, thousands());
        } else if (code == "A2") {
            w.whole(8, 1, area());
            w.whole(9, 1, rng.between(0, 3));
            w.whole(10, 1, rng.between(0, 3));
            w.real(11, 8, 2, thousands());
            w.real(19, 8, 2, thousands());
            // Two blocks of the same shape, 20 columns each: two single digits and six
            // three-column numbers, filling columns 27 to 46 and 47 to 66.
            for (int base : {27, 47}) {
                w.whole(base, 1, rng.between(0, 9));
                w.whole(base + 1, 1, rng.between(0, 9));
                for (int i = 0; i < 6; ++i) w.whole(base + 2 + 3 * i, 3, rng.chance(0.3) ? 0 : rng.between(0, 999));
            }
        } else if (code == "A3") {
            w.whole(8, 1, area());
            for (int e = 0; e < 5; ++e) {
                // Entries are 11 columns wide: a letter, a currency digit, eight columns of amount
                // and a closing letter. The five of them fill columns 9 to 63, right up to the
                // kind in column 64.
                int at = 9 + 11 * e;
                char d = rng.pick({'F', 'T', 'R', ' ', 'F', 'T', 'X'});
                // A blank letter leaves the entire entry blank, so gaps occur between used entries
                // and not just at the end.
                if (d == ' ') continue;
                w.letter(at, d);
                w.whole(at + 1, 1, currency());
                w.real(at + 2, 8, 2, thousands());
                w.letter(at + 10, rng.pick({'Y', 'N', ' '}));
            }
            char kind = rng.pick({'B', 'I', ' ', 'X'});
            w.letter(64, kind);
            // The amount counts as used only for kinds B and I, so only then may it be turned into
            // junk.
            w.real(65, 8, 2, thousands(), kind == 'B' || kind == 'I');
            w.letter(73, rng.pick({'Y', 'N', ' '}));
        } else if (code == "W1") {
            w.whole(6, 2, company_field());
            w.letter(8, area_letter());
            w.whole(9, 2, company_field());
            w.letter(11, area_letter());
            w.real(12, 8, 2, thousands());
            w.whole(20, 1, currency());
        } else if (code == "W2") {
            w.whole(6, 2, company_field());
            w.whole(8, 1, area());
            w.letter(9, rng.pick({'X', 'Y'}));
            w.whole(10, 1, rng.between(1, 3), false);
            w.whole(11, 2, company_field());
            w.real(13, 8, 2, thousands());
            w.whole(21, 1, currency());
        } else if (code == "W3") {
            char where = rng.chance(0.05) ? rng.pick({'4', 'Z', ' '}) : rng.pick({'1', '2', '3', 'H'});
            w.letter(8, where);
            for (int e = 0; e < 5; ++e) {
                int at = 9 + 10 * e;
                char bs = rng.pick({'B', 'S', ' ', 'B', 'S', 'Q'});
                if (bs == ' ') continue;
                w.letter(at, bs);
                int c = currency();
                // Most of the time, a currency with the same number as the area is moved on to the
                // next one, 5 wrapping round to 1: area '2' with currency 2 becomes currency 3.
                // The remaining 30 percent keep the equal pair as a case of its own.
                if (where != 'H' && c == where - '0' && rng.chance(0.7)) c = c % 5 + 1;
                w.whole(at + 1, 1, c);
                w.real(at + 2, 8, 2, thousands());
            }
        } else if (code == "H1") {
            w.real(8, 8, 2, thousands());
            w.real(16, 8, 2, thousands());
            w.real(24, 8, 2, small_thousands());
            for (int i = 0; i < 6; ++i) w.whole(32 + 2 * i, 2, rng.chance(0.4) ? 0 : rng.between(1, 99));
            w.real(44, 8, 2, thousands());
        } else if (code == "H2") {
            for (int e = 0; e < 5; ++e) {
                if (rng.chance(0.4)) continue;
                w.whole(8 + 9 * e, 1, rng.chance(0.1) ? 0 : currency());
                w.real(9 + 9 * e, 8, 2, thousands());
            }
            for (int e = 0; e < 5; ++e) {
                if (rng.chance(0.5)) continue;
                // The second group has entries of 17 columns: a currency digit, an amount and a
                // rate. It starts right after the first group's five entries of 9 columns, which
                // end at 52, and runs to column 137 of 140.
                int at = 53 + 17 * e;
                w.whole(at, 1, rng.chance(0.1) ? 0 : currency());
                w.real(at + 1, 8, 2, thousands());
                w.real(at + 9, 8, 2, rate_pct());
            }
        } else if (code == "H3" || code == "H4") {
            // H4 has the same fields as H3, moved two columns to the right.
            int at = code == "H3" ? 8 : 10;
            w.whole(at, 1, currency());
            w.real(at + 1, 8, 2, thousands());
            w.real(at + 9, 8, 2, rng.chance(0.5) ? 0 : small_thousands());
            // From two periods back to ten ahead. A final period at or before the forms period
            // reaches the rule that all of the remaining loan falls due at once. The floor at 0
            // matters in the first periods, where period - 2 can be negative.
            w.whole(at + 17, 2, std::max(0, period + rng.between(-2, 10)));
            w.real(at + 19, 8, 2, rate_pct());
        } else if (code == "H5") {
            w.whole(6, 2, company_field());
            w.whole(8, 2, company_field());
            w.letter(10, rng.pick({'X', 'Y'}));
            w.whole(11, 1, rng.between(1, 2), false);
            w.whole(12, 2, rng.chance(0.7) ? 99 : rng.between(1, 98));
            w.letter(14, rng.pick({'W', '1', '2', '3'}));
            w.letter(15, rng.pick({'W', '1', '2', '3', ' '}));
            w.whole(16, 1, currency());
            w.real(17, 8, 2, thousands());
        } else if (code == "H6") {
            w.whole(6, 2, company_field());
            w.whole(8, 1, area());
            w.whole(9, 2, company_field());
            w.whole(11, 1, area());
            // All three numbers are zero together in about 30 percent of the records; three
            // separate draws from 0 to 100 would give that about once in a million.
            bool default_cash = rng.chance(0.3);
            for (int i = 0; i < 3; ++i) w.whole(12 + 3 * i, 3, default_cash ? 0 : rng.between(0, 100));
            w.letter(21, rng.pick({'N', 'Y', ' '}));
            w.letter(22, rng.chance(0.05) ? 'Z' : rng.pick({'X', 'Y'}));
            w.whole(23, 1, rng.between(1, 2), false);
            w.real(24, 8, 2, rng.cents(0, 5000));
            w.whole(32, 1, currency());
            w.real(33, 8, 2, rng.cents(0, 50000));
            w.letter(41, rng.pick({'S', 'A', ' '}));
            w.whole(42, 2, rng.chance(0.7) ? period : near_period());
        } else if (code == "H7") {
            w.whole(6, 2, company_field());
            w.whole(8, 1, currency());
            w.real(9, 8, 2, thousands());
            w.whole(17, 2, near_period());
            w.whole(19, 2, company_field());
            w.whole(21, 1, currency());
            w.real(22, 8, 2, thousands());
            w.whole(30, 2, near_period());
        } else if (code == "L1") {
            w.whole(6, 2, company_field());
            w.whole(8, 2, company_field());
            w.whole(10, 1, currency());
            w.real(11, 8, 2, thousands());
        } else if (code == "L2") {
            w.whole(6, 4, rng.between(1, 9999), false);
            w.whole(10, 2, company_field());
            w.whole(12, 2, company_field());
            w.whole(14, 1, currency());
            w.real(15, 8, 2, thousands());
            w.real(23, 8, 2, small_thousands());
        } else {
            w.text(10, "1234567");
        }
        return w.finish(corrupt);
    }

    // ---- DECFOR.FUT ----
    std::string future() {
        std::string code = rng.pick<std::string>({"FH2B", "FH3 ", "FH4 ", "FH6 ", "FH7 ", "FL1 ", "XXXX", "FH3X"});
        RecordWriter w(rng, 190);
        w.text(1, code);
        // Indexed from 1 to 15 like the fields of the record; element 0 is not used. Slots a code
        // does not set stay 0.
        double v[16] = {};
        auto V = [&](int k, double value) { v[k] = value; };
        // Drawn for every code, before the branches, and replaced for "FH6 " by a draw that hits
        // the forms period more often.
        int p2 = near_period();
        if (code == "FH2B") {
            V(2, currency());
            V(6, rng.cents(0, 90'000'000));
            V(7, rng.cents(0, 90'000'000));
        } else if (code == "FH3 ") {
            V(2, currency());
            V(5, near_period());
            V(7, rng.cents(0, 90'000'000));
            V(8, rng.cents(0, 90'000'000));
        } else if (code == "FH4 ") {
            V(1, company_field());
            V(2, company_field());
            V(3, currency());
            V(6, near_period());
            V(9, rng.cents(0, 90'000'000));
            V(10, rng.cents(0, 90'000'000));
        } else if (code == "FH6 ") {
            p2 = rng.chance(0.7) ? period : near_period();
            V(1, company_field());
            V(2, area());
            V(3, company_field());
            V(4, area());
            V(5, rng.chance(0.15) ? 0 : rng.between(1, 100));
            V(8, rng.pick({0, 0, 1, 2}));
            V(9, rng.chance(0.05) ? 3 : rng.between(1, 2));
            V(11, rng.between(0, 90'000));
            V(12, currency());
            V(13, rng.cents(0, 50'000));
            V(14, rng.pick({1, 2, 0}));
        } else if (code == "FH7 ") {
            V(1, company_field());
            V(2, currency());
            V(3, rng.cents(0, 90'000'000));
            V(4, near_period());
            V(5, company_field());
            V(6, currency());
            V(7, rng.cents(0, 90'000'000));
        } else {
            for (int k = 1; k <= 6; ++k) V(k, rng.between(0, 9));
        }
        // This field and the next take columns 5 to 10. The fifteen fields of 12 columns after
        // them run from 11 to 190, exactly the record length.
        w.real(5, 3, 0, rng.between(0, 99), false);
        w.real(8, 3, 0, p2);
        for (int k = 1; k <= 15; ++k)
            if (v[k] != 0 || rng.chance(0.5)) w.real(11 + 12 * (k - 1), 12, 2, v[k]);
        return w.finish(corrupt);
    }

    // ---- DECFOR.OTH ----
    struct Seq {
        RecordWriter& w;
        int pos = 3;
        void i(int width, long long value) { w.whole(pos, width, value); pos += width; }
        void f(int width, double value) { w.real(pos, width, 2, value); pos += width; }
        void a(char ch) { w.letter(pos++, ch); }
        // Takes up its columns like i, but is never turned into junk.
        void dash(int width, long long value) { w.whole(pos, width, value, false); pos += width; }
    };

    std::string other() {
        std::string code = rng.pick<std::string>({"H3", "H4", "H5", "H6", "H7", "W1", "W2", "L1", "L2", "XX", "ZZ"});
        RecordWriter w(rng, 50);
        w.text(1, code);
        Seq in{w};
        if (code == "H3" || code == "H4") {
            // The extra company number pushes all later H4 fields two columns to the right of
            // where H3 has them.
            if (code == "H4") in.i(2, company_field());
            in.i(2, company_field());
            in.i(1, currency());
            in.f(8, thousands());
            in.f(8, rng.chance(0.5) ? 0 : small_thousands());
            in.i(2, std::max(0, period + rng.between(-2, 10)));
            in.f(6, rate_pct());
        } else if (code == "H5") {
            in.i(2, company_field());
            in.i(2, company_field());
            in.a(rng.pick({'X', 'Y'}));
            in.dash(1, rng.between(1, 2));
            in.i(2, rng.chance(0.7) ? 99 : rng.between(1, 98));
            in.a(rng.pick({'W', '1', '2', '3'}));
            in.a(rng.pick({'W', '1', '2', '3', ' '}));
            in.i(1, currency());
            in.f(8, thousands());
            in.f(8, small_thousands());
            in.f(8, small_thousands());
        } else if (code == "H6") {
            in.i(2, company_field());
            in.i(1, area());
            in.i(2, company_field());
            in.i(1, area());
            in.a(rng.chance(0.05) ? 'Z' : rng.pick({'X', 'Y'}));
            in.dash(1, rng.between(1, 2));
            in.f(8, rng.cents(0, 5000));
            in.i(1, currency());
            in.f(8, rng.cents(0, 50000));
            in.i(3, rng.chance(0.2) ? 0 : rng.between(1, 100));
            in.dash(3, rng.between(0, 100));
            in.dash(3, rng.between(0, 100));
            in.a(rng.pick({'N', 'Y', ' '}));
            in.a(rng.pick({'S', 'A', ' '}));
            in.dash(2, near_period());
        } else if (code == "H7") {
            // Both parties have the same 13 columns, at 3 to 15 and 16 to 28.
            for (int party = 0; party < 2; ++party) {
                in.i(2, company_field());
                in.i(1, currency());
                in.f(8, thousands());
                in.i(2, near_period());
            }
        } else if (code == "W1") {
            in.i(2, company_field());
            in.a(area_letter());
            in.i(2, company_field());
            in.a(area_letter());
            in.i(1, currency());
            in.f(8, thousands());
        } else if (code == "W2") {
            in.i(2, company_field());
            in.i(1, area());
            in.a(rng.pick({'X', 'Y'}));
            in.dash(1, rng.between(1, 3));
            in.i(2, company_field());
            in.i(1, currency());
            in.f(8, thousands());
        } else if (code == "L1") {
            in.i(2, company_field());
            in.i(2, company_field());
            in.i(1, currency());
            in.f(8, thousands());
        } else if (code == "L2") {
            in.dash(4, rng.between(1, 9999));
            in.i(2, company_field());
            in.i(2, company_field());
            in.i(1, currency());
            in.f(8, thousands());
            in.f(8, small_thousands());
        }
        return w.finish(corrupt);
    }
};

// Brings the header to its full length first, so that the ten columns for the count are sure to
// exist, and then overwrites them with the number right-justified.
std::string numbered_header(std::size_t length, int n, const std::string& rest) {
    std::string h = rest;
    h.resize(length, ' ');
    h.replace(0, 10, right(std::to_string(n), 10));
    return h;
}

}  // namespace

std::string FormsFile::render() const {
    if (empty) return "";
    std::string out;
    // The count includes the header itself. With missing_records it promises more than the file
    // holds: 3 records and 2 missing give 6, although only 4 lines follow.
    int n = static_cast<int>(records.size()) + 1 + missing_records;
    std::string head = numbered_header(length, n, header.empty() ? std::string(length, ' ') : header);
    if (!count_override.empty()) head.replace(0, 10, right(count_override, 10));
    out += head + "\r\n";
    for (const auto& r : records) out += r + "\r\n";
    // The end-of-file mark is added only to a file in its full fixed-length form; with lf_only or
    // trimmed set it has no effect.
    if (!lf_only && !trimmed) return end_of_file_mark ? out + "\x1A" : out;
    // As an editor or a Linux tool leaves it: trailing blanks gone, and with
    // lf_only the line ends too.
    std::string lf, line;
    for (std::size_t at = 0, n = 0; at < out.size(); at += length + 2, ++n) {
        line = out.substr(at, length);
        // On a line of blanks nothing is found, and npos + 1 wraps to 0, so the entire line is
        // erased.
        line.erase(line.find_last_not_of(' ') + 1);
        // The line is taken again with its trailing blanks, so the extra text starts just past the
        // last column and leaves the fields as they are.
        if (n < overlong_lines.size() && overlong_lines[n]) line = out.substr(at, length) + "OVERLONG";
        lf += line + (lf_only ? "\n" : "\r\n");
    }
    if (lf_only && no_final_line_end && !lf.empty()) lf.pop_back();
    return lf;
}

// Draws the company and estimates first, because the breaks and the forms period are derived from
// them, then the forms of the three files with their oddities of format. Nothing is written to
// disk here; write_forms_files does that from the returned scenario.
Scenario generate_scenario(std::uint64_t seed) {
    Rng rng(seed);
    Scenario s;
    CompanyMaker cm{rng};
    cm.company(s.company);
    cm.estimates(s.estimates);

    // Now and then a break exactly at the balance it applies to (when no
    // form touches that position).
    auto& cd = s.company;
    for (int a = 1; a <= 3; ++a)
        for (int c = 1; c <= 5; ++c) {
            // Example: holdings of -300'000 plus 50'000 receivable less 150'000 payable open at
            // -400'000, and the break becomes 400'000. That tests the edge where the low rate
            // covers the full balance and nothing is left for the high one.
            double opening = cd.holdings(a, c) + cd.receivables_due(a, c) - cd.payables_due(a, c);
            if (c != a && opening < 0 && rng.chance(0.3)) cd.negative_balance_break(a, c) = -opening;
        }
    for (int c = 1; c <= 5; ++c) {
        double opening = cd.ho_holdings(c) + cd.ho_govsec_maturing(c) + s.estimates.licence_income_estimate(c);
        if (c != 4 && opening < 0 && rng.chance(0.3)) cd.ho_negative_balance_break(c) = -opening;
    }

    // Forms normally belong to the period after the current one. In about one scenario in twenty
    // they carry the current period or the one two ahead, so that forms which do not match the
    // company data occur too.
    int period = static_cast<int>(s.company.current_period) + (rng.chance(0.05) ? rng.pick({0, 2}) : 1);
    int company = rng.chance(0.03) ? 0 : rng.between(1, 12);
    FormsMaker fm{rng, period, company};

    auto& txt = s.decision_forms;
    txt.length = 140;
    txt.header = std::string(140, ' ');
    // Columns 11 to 20 hold the period and 21 to 30 the company, followed by sixteen three-column
    // numbers up to 78. The first ten columns stay blank until render puts the count there.
    txt.header.replace(10, 10, right(std::to_string(period), 10));
    txt.header.replace(20, 10, right(std::to_string(company), 10));
    for (int i = 0; i < 16; ++i) txt.header.replace(30 + 3 * static_cast<std::size_t>(i), 3, right(std::to_string(rng.between(0, 255)), 3));
    int forms = rng.between(0, 40);
    for (int i = 0; i < forms; ++i) txt.records.push_back(fm.own_form());
    if (rng.chance(0.05)) txt.missing_records = rng.between(1, 3);
    txt.present = !rng.chance(0.03);
    // Only flags and header text are set here, so it does not matter that the other two files get
    // their length and records further down.
    for (auto* f : {&s.decision_forms, &s.future_transactions, &s.other_forms}) {
        f->lf_only = rng.chance(0.08);
        // Kept apart from lf_only, which already trims the lines in render.
        f->trimmed = !f->lf_only && rng.chance(0.05);
        f->end_of_file_mark = rng.chance(0.02);
        f->no_final_line_end = rng.chance(0.3);
        // 46 flags cover the header and the 40 records a file can have at most.
        for (std::size_t i = 0; i <= 45; ++i) f->overlong_lines.push_back(rng.chance(0.05));
        f->empty = rng.chance(0.01);
        if (rng.chance(0.03))
            f->count_override = rng.pick<std::string>({"0", "-3", "ABC", " ", "9999999999", "1", "2147483647"});
        // The X lands in column 42, the last column of the fourth three-column number, so the
        // header holds a field that is not a number.
        if (f == &s.decision_forms && rng.chance(0.02)) f->header.replace(40, 3, " X ");
    }

    auto& fut = s.future_transactions;
    fut.length = 190;
    fut.present = !rng.chance(0.05);
    int futures = rng.between(0, 20);
    for (int i = 0; i < futures; ++i) fut.records.push_back(fm.future());
    if (rng.chance(0.05)) fut.missing_records = rng.between(1, 3);

    auto& oth = s.other_forms;
    oth.length = 50;
    oth.present = !rng.chance(0.1);
    int others = rng.between(0, 20);
    for (int i = 0; i < others; ++i) oth.records.push_back(fm.other());
    if (rng.chance(0.05)) oth.missing_records = rng.between(1, 3);
    return s;
}

void write_forms_files(const Scenario& s, const std::filesystem::path& dir) {
    auto write = [&](const FormsFile& f, const char* name) {
        auto path = dir / name;
        if (!f.present) {
            // The directory may still hold this file from an earlier scenario, which would then be
            // read as if it belonged to this one. Removing a file that does not exist is not an
            // error.
            std::filesystem::remove(path);
            return;
        }
        // Binary mode keeps the line ends as render made them; in text mode Windows would turn
        // each "\r\n" into "\r\r\n" and undo the lf_only case. The directory must already exist,
        // as opening a stream does not create it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << f.render();
    };
    write(s.decision_forms, "DECFOR.TXT");
    write(s.future_transactions, "DECFOR.FUT");
    write(s.other_forms, "DECFOR.OTH");
}

}  // namespace refcalc
