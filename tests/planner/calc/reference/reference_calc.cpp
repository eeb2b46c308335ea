// Plain reference of the cash-flow calculation. Every step is written in the
// order and with the operand order of the booking rules, so that results can
// be compared with the engine bit for bit.
#include "reference_calc.hpp"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace refcalc {
namespace {

using planner::CompanyData;
using planner::Estimates;

// Thrown by the field readers, the range checks and the payment calculation. each_record catches
// it for a whole record; A3, W3 and H2 also catch it for one entry at a time. Bookings posted
// before the throw stay in the tables, so a form has to read and check its fields first and post
// afterwards.
struct Unbookable {};  // a field that cannot be used: skip the form (or entry)

// Row a - 1 lists the four currencies other than the area's own, in the order of the area's
// foreign positions k = 1..4. Area 2 has currencies 1, 3, 4 and 5, so its position 2 holds
// currency 3.
constexpr int foreign_currency_table[3][4] = {{2, 3, 4, 5}, {1, 3, 4, 5}, {1, 2, 4, 5}};
// The inverse of the table above: from area and currency to position k, with 0 for the area's own
// currency. slot(2, 3) is 2 and fx_currency(2, 2) is 3 again. The two tables must change together,
// and a result of 0 must not be used as k for fx().
constexpr int currency_slot_table[3][5] = {{0, 1, 2, 3, 4}, {1, 0, 2, 3, 4}, {1, 2, 0, 3, 4}};

int fx_currency(int a, int k) { return foreign_currency_table[a - 1][k - 1]; }
int slot(int a, int c) { return currency_slot_table[a - 1][c - 1]; }

// ---- reading fields -------------------------------------------------------

std::string field_text(std::string_view rec, int pos, int width) {
    // Positions count from 1, as in the form layouts. A position beyond the end of the record
    // reads as a blank, so the result has exactly `width` characters and a short record is no
    // error here.
    std::string out;
    for (int i = 0; i < width; ++i) {
        std::size_t at = static_cast<std::size_t>(pos - 1 + i);
        out += at < rec.size() ? rec[at] : ' ';
    }
    return out;
}

// Blanks ignored, all blanks 0, a leading sign allowed, and without a point
// the last `decimals` digits are the decimals.
std::optional<double> parse_number(std::string_view text, int decimals, bool allow_point) {
    // Blanks inside the number are dropped too, so "1 2" reads as 12.
    std::string s;
    for (char ch : text)
        if (ch != ' ') s += ch;
    if (s.empty()) return 0.0;
    std::string sign;
    // The sign is set aside so that the zeros put in front below land between sign and digits.
    // With two decimals "-5" becomes "5", then "005", then "0.05", and at last "-0.05".
    if (s[0] == '+' || s[0] == '-') {
        if (s[0] == '-') sign = "-";
        s.erase(0, 1);
    }
    int digits = 0, points = 0;
    for (char ch : s) {
        // A sign in a later place, an exponent or any other character makes the field unusable, so
        // strtod below is handed digits with at most one point and takes the whole text.
        if (ch >= '0' && ch <= '9') ++digits;
        else if (ch == '.' && allow_point) ++points;
        else return std::nullopt;
    }
    // A lone sign or a lone point has no digits and is refused, unlike an all-blank field, which
    // has already returned 0.
    if (digits == 0 || points > 1) return std::nullopt;
    // A written point overrules the implied one: with two decimals "1250" is 12.50, while "12.5"
    // stays 12.5.
    if (points == 0 && decimals > 0) {
        while (static_cast<int>(s.size()) <= decimals) s.insert(0, "0");
        s.insert(s.size() - static_cast<std::size_t>(decimals), ".");
    }
    std::string all = sign + s;
    return std::strtod(all.c_str(), nullptr);
}

double number(std::string_view rec, int pos, int width, int decimals) {
    auto v = parse_number(field_text(rec, pos, width), decimals, true);
    if (!v) throw Unbookable{};
    return *v;
}
// Unlike number(), this refuses a point, so "1.0" in such a field makes the form unusable.
double whole(std::string_view rec, int pos, int width) {
    auto v = parse_number(field_text(rec, pos, width), 0, false);
    if (!v) throw Unbookable{};
    return *v;
}
char letter(std::string_view rec, int pos) { return field_text(rec, pos, 1)[0]; }

// A numeric field read from the record but parsed only when a rule uses it,
// so that a broken field the booking never needs does not skip the form.
struct Num {
    // The text is a copy of the field, so a Num does not depend on the record it was cut from.
    std::string text;
    int decimals = 0;
    bool point = true;
    // Parses anew at each call and throws when the text is no number. Where a rule calls it
    // therefore decides which broken fields make a form unusable.
    double operator()() const {
        auto v = parse_number(text, decimals, point);
        if (!v) throw Unbookable{};
        return *v;
    }
};
Num num(std::string_view rec, int pos, int width, int decimals) { return {field_text(rec, pos, width), decimals, true}; }
Num num_whole(std::string_view rec, int pos, int width) { return {field_text(rec, pos, width), 0, false}; }
// Goes through text so that a fixed value can stand where a record field is expected. The value is
// cut to an integer, which suits the small codes 0, 1 and 2 passed here.
Num constant(double v) { return {std::to_string(static_cast<int>(v)), 0, false}; }

// Checks a value before it serves as a table index: whole, and from lo to hi. With the range 1 to
// 3, both 2.5 and a blank field, which reads as 0, are refused.
int index_in(double v, int lo, int hi) {
    if (v != std::floor(v) || v < lo || v > hi) throw Unbookable{};
    return static_cast<int>(v);
}
int area_of(double v) { return index_in(v, 1, 3); }
int currency_of(double v) { return index_in(v, 1, 5); }
// An area's own currency carries the area's number. It is refused because slot() would give 0 for
// it, and the foreign positions start at 1.
int foreign_currency_of(double v, int a) {
    int c = currency_of(v);
    if (c == a) throw Unbookable{};
    return c;
}
// "1", "2", "3" an area, "H" the home office (0).
int area_letter(char ch) {
    if (ch == 'H') return 0;
    if (ch >= '1' && ch <= '3') return ch - '0';
    throw Unbookable{};
}
// Like area_letter but without the home office; W3 tests for 'H' itself before calling this.
int area_digit(char ch) {
    if (ch >= '1' && ch <= '3') return ch - '0';
    throw Unbookable{};
}

// ---- the calculation ------------------------------------------------------

class Reference {
public:
    // Of the earlier state just the header values and the printer codes are taken over, for the
    // case that the decision file is missing or its header unreadable. Production digits and
    // automatic conversion start from the company data and hold until an A2 or A3 form replaces
    // them.
    Reference(const CompanyData& company, const Estimates& estimates, const ForecastFiles& files,
              const planner::CalcState& before)
        : cd_(company), est_(estimates), files_(files) {
        r_.calc.forms_period = before.forms_period;
        r_.calc.forms_company = before.forms_company;
        r_.calc.printer_codes = before.printer_codes;
        r_.production_digit = company.production_digit;
        r_.auto_conversion = company.auto_conversion;
    }

    Result run() {
        // The order matters. The decision file sets the period and company by which the other two
        // files are judged. The foreign positions need all forms booked and add conversions to the
        // local tables, which are totalled next. The home office is totalled last from its own
        // bookings.
        load_decision_forms();
        load_future_transactions();
        load_other_party_forms();
        foreign_positions();
        local_positions();
        home_office();
        return r_;
    }

private:
    // The inputs are held by reference and must outlive the object; calculate() builds it and runs
    // it within one expression.
    const CompanyData& cd_;
    const Estimates& est_;
    const ForecastFiles& files_;
    Result r_;

    // Foreign currency table of area a: position k from 1 to 4, side s with 1 for money in and 2
    // for money out, and line l. On side 1 the lines from 12 on hold balances and interest instead
    // of receipts.
    double& fx(int a, int k, int s, int l) { return r_.calc.area_fx_flow(a, k, s, l); }
    double& local(int a, int s, int l) { return r_.calc.area_local_flow(a, s, l); }
    // The first index is a currency from 1 to 5, not an area. Currency 4 has extra lines of its
    // own, which home_office() adds in separately.
    double& home(int c, int s, int l) { return r_.calc.home_flow(c, s, l); }
    // An amount in `from` times this rate is the amount in `to`: with rate(c, a) = 2, an amount of
    // 500 in c is 1000 in a.
    double rate(int from, int to) const { return cd_.exchange_rate(from, to); }
    bool own(double company) const { return company == r_.calc.forms_company; }
    int period() const { return r_.calc.forms_period; }
    void skipped() { r_.calc.skipped.note("reference"); }

    // The records of a text file, each blank-padded (or cut) to `length`.
    // Read by lines, so that files whose lines lost their trailing blanks
    // or their CRs read the same as fixed-length records with CR LF; a
    // DOS end-of-file mark alone on the last line is no record.
    static bool read_records(const std::filesystem::path& p, std::size_t length, std::vector<std::string>& out) {
        // Binary mode keeps the CR and 0x1A bytes as they are, so the tests below see the same
        // bytes on every platform.
        std::ifstream in(p, std::ios::binary);
        // False means the file could not be opened. An empty file gives true with no records, and
        // the callers treat the two cases differently.
        if (!in) return false;
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        std::size_t at = 0;
        while (at < bytes.size()) {
            std::size_t end = bytes.find('\n', at);
            bool last = end == std::string::npos;
            if (last) end = bytes.size();
            std::string line = bytes.substr(at, end - at);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Tested on an unterminated last line alone; a line of just this byte that ends in a
            // newline still counts as a record.
            if (last && line == "\x1A") break;
            line.resize(length, ' ');
            out.push_back(line);
            // After a final newline this equals the file size and the loop ends, so the newline
            // adds no blank record. On an unterminated line it lies one past the size, which ends
            // the loop as well.
            at = end + 1;
        }
        return true;
    }
    // An I10 field of a header as a 32-bit integer, nullopt when unusable.
    static std::optional<int> header_number(std::string_view head, int pos) {
        auto v = parse_number(field_text(head, pos, 10), 0, false);
        // The range is tested before the cast, because converting a double outside the range of
        // int is undefined. A blank field is usable and gives 0.
        if (!v || *v > 2147483647.0 || *v < -2147483648.0) return std::nullopt;
        return static_cast<int>(*v);
    }

    // Records 2..N; each one missing from the file counts as unbooked.
    template <typename Book>
    void each_record(const std::vector<std::string>& records, int last, Book book) {
        // Record 1 is the header and is included in `last`, so a file with three forms has last =
        // 4. Records beyond `last` are ignored.
        for (int n = 2; n <= last; ++n) {
            if (static_cast<std::size_t>(n) > records.size()) {
                // The missing records are noted in one call: with last = 10 and 7 records, n stops
                // at 8 and 10 - 8 + 1 = 3 are noted.
                r_.calc.skipped.note("reference", last - n + 1);
                break;
            }
            const std::string& rec = records[static_cast<std::size_t>(n - 1)];
            // The catch sits inside the loop, so an unusable record costs itself and the next one
            // is still booked.
            try {
                book(std::string_view(rec));
            } catch (const Unbookable&) {
                skipped();
            }
        }
    }

    // ---- freight and loans ----
    double freight_cost(int o, int d, int p, double units, bool surface) const {
        if (o < 1 || o > 3) return 0;
        // The smaller of two prices changes over at units = brk. Above the break a further unit
        // costs half: with cost 2 and break 100, 50 units cost min(100, 150) = 100 and 200 units
        // cost min(400, 300) = 300.
        if (surface) {
            double cost = cd_.surface_freight_cost(o, p, d);
            double brk = cd_.surface_freight_break(o, p, d);
            return std::min(units * cost, (units + brk) * cost / 2);
        }
        // By air a unit above the break costs two thirds: with cost 3 and break 100, 400 units
        // cost min(1200, 900) = 900.
        double cost = cd_.air_freight_cost(o, p, d);
        double brk = cd_.air_freight_break(o, p, d);
        return std::min(units * cost, (2 * units + brk) * cost / 3);
    }

    // ---- DECFOR.TXT ----
    void load_decision_forms() {
        std::vector<std::string> records;
        // A decision file that cannot be opened is not counted as skipped. The header values of
        // the earlier state then stay in force for the other two files.
        if (!read_records(files_.decision_forms, 140, records)) return;
        // An empty file or an unreadable header books nothing and keeps the
        // header values; it is one unbookable record.
        if (records.empty()) return skipped();
        const std::string& head = records[0];
        // All three numbers are parsed before one is stored, so a bad header cannot leave a new
        // period beside an old company.
        auto last = header_number(head, 1), forms_period = header_number(head, 11), company = header_number(head, 21);
        if (!last || !forms_period || !company) return skipped();
        r_.calc.forms_period = *forms_period;
        r_.calc.forms_company = *company;
        bool bad_code = false;
        for (int i = 1; i <= 16; ++i) {
            auto code = parse_number(field_text(head, 31 + 3 * (i - 1), 3), 0, false);
            // An unreadable printer code becomes 0. However many of the 16 are bad, the header is
            // noted once, and the forms are still booked.
            r_.calc.printer_codes(i) = code ? static_cast<int>(*code) : 0;
            if (!code) bad_code = true;
        }
        if (bad_code) skipped();
        each_record(records, *last, [this](std::string_view rec) { book_own_form(rec); });
    }

    void book_own_form(std::string_view rec) {
        // The code stands in positions 2 and 3 on this file. A record with a code not listed below
        // is passed over without being counted as skipped.
        std::string code = field_text(rec, 2, 2);
        if (code == "A1") form_a1(rec);
        else if (code == "A2") form_a2(rec);
        else if (code == "A3") form_a3(rec);
        else if (code == "W1") form_w1(rec, 6, 8, 9, 11, 12, 20, true);
        else if (code == "W2") form_w2(rec);
        else if (code == "W3") form_w3(rec);
        else if (code == "H1") form_h1(rec);
        else if (code == "H2") form_h2(rec);
        else if (code == "H3") form_h3(rec);
        else if (code == "H4") form_h4(rec);
        else if (code == "H5") form_h5(rec);
        else if (code == "H6") form_h6(rec);
        else if (code == "H7") form_h7(rec);
        else if (code == "L1") form_l1(rec);
        else if (code == "L2") form_l2(rec);
    }

    // The percentage settled in the current period, which is what the two delayed shares leave
    // over: with 20 and 30 it is 50. A1 applies it to sales and local_positions() to production
    // costs.
    double sales_fraction(int a) const {
        return 100 - cd_.ap_ar_two_periods_pct(a) - cd_.ap_ar_one_period_pct(a);
    }

    void form_a1(std::string_view rec) {
        int a = area_of(number(rec, 8, 1, 0));
        double q[2][2];
        q[0][0] = number(rec, 11, 8, 2);
        q[0][1] = number(rec, 19, 8, 2);
        q[1][0] = number(rec, 27, 8, 2);
        q[1][1] = number(rec, 35, 8, 2);
        double adv1 = number(rec, 43, 8, 2), adv2 = number(rec, 51, 8, 2);
        double sum = 0;
        for (int g = 1; g <= 2; ++g)
            for (int p = 1; p <= 2; ++p) sum += est_.sales_units_estimate(g, p, a) * q[g - 1][p - 1];
        // Set, not added, so a second A1 for the same area replaces the first. With a sum of 8000
        // and a fraction of 50, 4000 is booked. The advances below are multiplied by 1000 because
        // the form gives them in thousands.
        local(a, 1, 2) = sum * sales_fraction(a) / 100;
        local(a, 2, 11) = (adv1 + adv2) * 1000;
    }

    void form_a2(std::string_view rec) {
        int a = area_of(number(rec, 8, 1, 0));
        double new_x = number(rec, 9, 1, 0), new_y = number(rec, 10, 1, 0);
        double m1 = number(rec, 11, 8, 2), m2 = number(rec, 19, 8, 2);
        // The whole form is read into these locals before anything is posted, so a broken field
        // near its end leaves costs, units and digits of the area untouched.
        double digit[2][2], units[2][3][2];
        for (int g = 1; g <= 2; ++g) {
            // Each of the two blocks has two digits and then six units fields of width 3. For g =
            // 2, k = 3, p = 2 the field starts at 47 + 2 + 12 + 3 = 64.
            int base = g == 1 ? 27 : 47;
            digit[g - 1][0] = number(rec, base, 1, 0);
            digit[g - 1][1] = number(rec, base + 1, 1, 0);
            for (int k = 1; k <= 3; ++k)
                for (int p = 1; p <= 2; ++p)
                    units[g - 1][k - 1][p - 1] = number(rec, base + 2 + 6 * (k - 1) + 3 * (p - 1), 3, 0);
        }
        local(a, 2, 12) = cd_.plant_acquisition_cost(1, a) * new_x + cd_.plant_acquisition_cost(2, a) * new_y;
        local(a, 2, 13) = (m1 + m2) * 1000;
        for (int g = 1; g <= 2; ++g) {
            // The units are stored in full, not in thousands; local_positions() later multiplies
            // them by the unit production costs.
            for (int k = 1; k <= 3; ++k)
                for (int p = 1; p <= 2; ++p) r_.production_units(g, k, p, a) = units[g - 1][k - 1][p - 1] * 1000;
            for (int p = 1; p <= 2; ++p) r_.production_digit(g, p, a) = digit[g - 1][p - 1];
        }
    }

    void form_a3(std::string_view rec) {
        int a = area_of(number(rec, 8, 1, 0));
        char kind = letter(rec, 64);
        bool bad_entry = false;
        for (int e = 1; e <= 5; ++e) {
            // Five entries of 11 characters start at position 9. The fifth starts at 53 and ends
            // at 63, just before the loan letter at 64.
            int at = 9 + 11 * (e - 1);
            char d = letter(rec, at);
            if (d != 'F' && d != 'T' && d != 'R') continue;
            // Currency and amount are both parsed before a3_entry posts, so a bad entry leaves no
            // trace and the other entries are still booked.
            try {
                int c = currency_of(number(rec, at + 1, 1, 0));
                double amount = number(rec, at + 2, 8, 2) * 1000;
                bool y = letter(rec, at + 10) == 'Y';
                a3_entry(a, d, c, amount, y);
            } catch (const Unbookable&) {
                bad_entry = true;
            }
        }
        // The loan or investment is one more entry: a broken amount skips it alone.
        std::optional<double> loan;
        if (kind == 'B' || kind == 'I') {
            loan = parse_number(field_text(rec, 65, 8), 2, true);
            if (!loan) bad_entry = true;
        }
        if (kind == 'B' && loan) {
            local(a, 1, 3) = *loan * 1000;
            local(a, 2, 15) = cd_.local_borrowing_rate(a) * (*loan * 1000) / 100;
        } else if (kind == 'I' && loan) {
            local(a, 2, 14) = *loan * 1000;
            local(a, 1, 5) = cd_.local_govsec_rate(a) * (*loan * 1000) / 100;
        } else if (kind != 'B' && kind != 'I') {
            local(a, 1, 3) = 0;
            local(a, 2, 14) = 0;
        }
        r_.auto_conversion(a) = letter(rec, 73) == 'Y' ? 1 : 0;
        // Thrown after all posting is done, so the good entries and the conversion flag remain,
        // while the form counts as skipped once, however many entries were bad.
        if (bad_entry) throw Unbookable{};
    }

    // Moves A between the home office and area a. 'F' brings money into the area and the other
    // letters take it out; y asks for conversion on the way. Both ends are booked in one call, so
    // the area and home tables stay in step.
    void a3_entry(int a, char d, int c, double A, bool y) {
        const auto& ecr = cd_.exchange_commission_rate;
        if (c == a) {
            // In the area's own currency an incoming transfer needs no conversion, so y has no
            // effect here.
            if (d == 'F') {
                local(a, 1, 7) += A;
                home(a, 2, 2) += A;
            } else if (y) {
                local(a, 2, 17) += A;
                local(a, 2, 9) += rate(a, 4) * ecr(a, 4) * A / 100;
                home(4, 1, 2) += rate(a, 4) * A;
            } else {
                local(a, 2, 17) += A;
                home(a, 1, 2) += A;
            }
            return;
        }
        int k = slot(a, c);
        if (d == 'F' && !y) {
            fx(a, k, 1, 3) += A;
            home(c, 2, 2) += A;
        } else if (d == 'F') {
            local(a, 1, 7) += rate(c, a) * A;
            local(a, 2, 9) += rate(c, a) * ecr(a, c) * A / 100;
            home(c, 2, 2) += A;
        } else if (y) {
            fx(a, k, 2, 2) += A;
            local(a, 2, 9) += rate(c, a) * ecr(a, c) * A / 100 + rate(a, 4) * ecr(a, 4) * rate(c, a) * A / 100;
            home(4, 1, 2) += rate(c, 4) * A;
        } else {
            fx(a, k, 2, 2) += A;
            home(c, 1, 2) += A;
        }
    }

    // W1 on either file: positions of CRC, ARC, CPC, APC, AMOUNT, CURR.
    void form_w1(std::string_view rec, int crc_at, int arc_at, int cpc_at, int apc_at, int amount_at,
                 int curr_at, bool own_layout) {
        // On the company's own file these numbers may carry a point; on the other file they must
        // be plain digits.
        double crc = own_layout ? number(rec, crc_at, 2, 0) : whole(rec, crc_at, 2);
        double cpc = own_layout ? number(rec, cpc_at, 2, 0) : whole(rec, cpc_at, 2);
        bool receives = own(crc), pays = own(cpc);
        // Leaves before the amount, currency and area letters are looked at, so a broken field in
        // a transfer between other companies does not count as skipped.
        if (!receives && !pays) return;
        double A = number(rec, amount_at, 8, 2) * 1000;
        int c = currency_of(own_layout ? number(rec, curr_at, 1, 0) : whole(rec, curr_at, 1));
        // The area letter is judged for a side that is the own company; the other party's letter
        // may hold anything.
        int ra = receives ? area_letter(letter(rec, arc_at)) : 0;
        int pa = pays ? area_letter(letter(rec, apc_at)) : 0;
        // The money lands in one of three places: the home office table for 'H', the local table
        // when the currency is the area's own, or otherwise the area's foreign position. The
        // paying side below follows the same choice, and both are booked when the company stands
        // on both sides.
        if (receives) {
            if (ra == 0) home(c, 1, 8) += A;
            else if (c == ra) local(ra, 1, 9) += A;
            else fx(ra, slot(ra, c), 1, 5) += A;
        }
        if (pays) {
            if (pa == 0) home(c, 2, 8) += A;
            else if (c == pa) local(pa, 2, 19) += A;
            else fx(pa, slot(pa, c), 2, 4) += A;
        }
    }

    // Both company numbers are parsed in any case, so a bad one skips the form. Area, currency and
    // price are parsed after one side has proved to be the own company. Seller and buyer are
    // booked in the same area, where the plant stands.
    void plant_sale(const Num& seller, const Num& buyer, const Num& area, const Num& price, const Num& curr) {
        bool sells = own(seller()), buys = own(buyer());
        if (!sells && !buys) return;
        int a = area_of(area());
        int c = currency_of(curr());
        double P = price() * 1000;
        if (sells) {
            if (c == a) local(a, 1, 10) += P;
            else fx(a, slot(a, c), 1, 6) += P;
        }
        if (buys) {
            if (c == a) local(a, 2, 20) += P;
            else fx(a, slot(a, c), 2, 5) += P;
        }
    }

    void form_w2(std::string_view rec) {
        plant_sale(num_whole(rec, 6, 2), num_whole(rec, 11, 2), num_whole(rec, 8, 1), num(rec, 13, 8, 2),
                   num_whole(rec, 21, 1));
    }

    void form_w3(std::string_view rec) {
        char where = letter(rec, 8);
        // A first pass over the letters, so that a form without a purchase or sale returns before
        // its area is judged and a blank area is then no error.
        bool any = false;
        for (int e = 1; e <= 5; ++e) {
            char bs = letter(rec, 9 + 10 * (e - 1));
            if (bs == 'B' || bs == 'S') any = true;
        }
        if (!any) return;
        int a = where == 'H' ? 0 : area_digit(where);
        bool bad_entry = false;
        for (int e = 1; e <= 5; ++e) {
            int at = 9 + 10 * (e - 1);
            char bs = letter(rec, at);
            if (bs != 'B' && bs != 'S') continue;
            // A bad entry is dropped alone, whereas a bad area above has already thrown for the
            // whole form.
            try {
                double cv = number(rec, at + 1, 1, 0);
                double A = number(rec, at + 2, 8, 2) * 1000;
                if (a == 0) {
                    int c = currency_of(cv);
                    if (bs == 'B') {
                        home(c, 1, 9) += A;
                        home(4, 2, 12) += rate(c, 4) * A;
                    } else {
                        home(c, 2, 9) += A;
                        home(4, 1, 12) += rate(c, 4) * A;
                    }
                    home(4, 2, 13) += rate(c, 4) * cd_.ho_exchange_commission_rate(c) * A / 100;
                } else {
                    // An area trades a foreign currency against its own, so its own currency is
                    // refused here; the home office branch has no such limit.
                    int c = foreign_currency_of(cv, a);
                    int k = slot(a, c);
                    if (bs == 'B') {
                        fx(a, k, 1, 7) += A;
                        local(a, 2, 21) += rate(c, a) * A;
                    } else {
                        fx(a, k, 2, 6) += A;
                        local(a, 1, 11) += rate(c, a) * A;
                    }
                    local(a, 2, 9) += rate(c, a) * cd_.exchange_commission_rate(a, c) * A / 100;
                }
            } catch (const Unbookable&) {
                bad_entry = true;
            }
        }
        if (bad_entry) throw Unbookable{};
    }

    void form_h1(std::string_view rec) {
        double rd_x = number(rec, 8, 8, 2), rd_y = number(rec, 16, 8, 2);
        double special = number(rec, 24, 8, 2);
        double codes[6];
        for (int i = 0; i < 6; ++i) codes[i] = number(rec, 32 + 2 * i, 2, 0);
        double dividends = number(rec, 44, 8, 2);
        home(4, 2, 14) += (rd_x + rd_y) * 1000;
        home(4, 2, 15) += special * 1000;
        // A code of 0 is an empty field. The price function gives -1 for a code without a price,
        // which the test for a positive price drops without skipping the form. Prices are booked
        // as they are, not times 1000, and a code entered twice is charged twice.
        for (double code : codes) {
            if (code == 0) continue;
            double price = market_research_price(cd_, code);
            if (price > 0) home(4, 2, 15) += price;
        }
        home(4, 2, 16) += dividends * 1000;
    }

    void form_h2(std::string_view rec) {
        bool bad_entry = false;
        for (int e = 1; e <= 5; ++e) {
            int at = 8 + 9 * (e - 1);
            try {
                double cv = number(rec, at, 1, 0);
                // A currency outside the range in use is an empty entry, not an error: without
                // extra currencies 5 is passed over. A fraction such as 2.5 passes this test but
                // is refused by currency_of.
                if (!(1 <= cv && cv <= 4 + cd_.extra_currency_count)) continue;
                double A = number(rec, at + 1, 8, 2) * 1000;
                int c = currency_of(cv);
                home(c, 2, 3) += A;
                // The return is booked together with the investment: 100000 at 3 percent puts
                // 100000 out and 3000 in.
                home(c, 1, 3) += cd_.ho_govsec_rate(c) * A / 100;
            } catch (const Unbookable&) {
                bad_entry = true;
            }
        }
        for (int e = 1; e <= 5; ++e) {
            int at = 53 + 17 * (e - 1);
            try {
                double cv = number(rec, at, 1, 0);
                // Zero, which includes a blank, marks an unused bond entry. A currency above 5 is
                // an error here, unlike in the first five entries.
                if (cv <= 0) continue;
                double A = number(rec, at + 1, 8, 2) * 1000;
                double R = number(rec, at + 9, 8, 2);
                int c = currency_of(cv);
                double pay = bond_payment(A, R, cd_.bond_term_periods);
                // Tested before the proceeds are posted, so an issue without a usable payment
                // leaves no half booking.
                if (!std::isfinite(pay)) throw Unbookable{};
                home(c, 1, 4) += A;
                home(c, 2, 4) += pay;
            } catch (const Unbookable&) {
                bad_entry = true;
            }
        }
        if (bad_entry) throw Unbookable{};
    }

    // Principal and repayment are in full amounts, no longer in thousands, and rate is a
    // percentage per period. final_period is a period number, not a count of periods.
    struct Loan {
        int c;
        double principal, repayment, final_period, rate;
    };
    // Reads 27 characters from `at`. H3 starts at 8 and H4 at 10, with the same fields after that.
    Loan loan_fields(std::string_view rec, int at) {
        Loan l{};
        l.c = currency_of(number(rec, at, 1, 0));
        l.principal = number(rec, at + 1, 8, 2) * 1000;
        l.repayment = number(rec, at + 9, 8, 2) * 1000;
        l.final_period = number(rec, at + 17, 2, 0);
        l.rate = number(rec, at + 19, 8, 2);
        return l;
    }
    // No result may be infinite or NaN: a loan whose rate gives no payment
    // cannot be booked.
    double payment(const Loan& l) const {
        double p = annuity_payment(l.principal, l.repayment, l.rate, l.final_period, period());
        if (!std::isfinite(p)) throw Unbookable{};
        return p;
    }

    void form_h3(std::string_view rec) {
        Loan l = loan_fields(rec, 8);
        // Worked out before the principal is booked, since it may throw. The first payment falls
        // in the same period as the principal, so a loan taken books both sides at once; H4 below
        // mirrors this for a loan granted.
        double pay = payment(l);
        home(l.c, 1, 5) += l.principal;
        home(l.c, 2, 5) += pay;
    }
    void form_h4(std::string_view rec) {
        Loan l = loan_fields(rec, 10);
        double pay = payment(l);
        home(l.c, 2, 6) += l.principal;
        home(l.c, 1, 6) += pay;
    }

    void licence(const Num& licensor, const Num& licensee, const Num& period99, char t1, char t2,
                 const Num& cv, const Num& lump) {
        // The company and period fields are read before the licence is judged.
        bool grants = own(licensor()), takes = own(licensee());
        double per = period99();
        // Both conditions must hold: at least one of the letters is 'W' and the period field is
        // exactly 99. Other licences book nothing and are not counted as skipped.
        if (!(t1 == 'W' || t2 == 'W') || per != 99) return;
        if (!grants && !takes) return;
        int c = currency_of(cv());
        double A = lump() * 1000;
        if (grants) home(c, 1, 20) += A;
        if (takes) home(c, 2, 20) += A;
    }
    void form_h5(std::string_view rec) {
        licence(num(rec, 6, 2, 0), num(rec, 8, 2, 0), num(rec, 12, 2, 0), letter(rec, 14), letter(rec, 15),
                num(rec, 16, 1, 0), num(rec, 17, 8, 2));
    }

    struct Sale {
        // These stay unparsed until a branch calls them. When the company only buys, the product
        // is not parsed at all.
        Num sc, sa, bc, ba, cash1, units, curr, price, product;
        bool keep;     // the seller keeps the proceeds in the currency of payment
        bool surface;
    };
    // Books an industrial sale whose value comes from value(U), U being the
    // units times unit_scale; both are worked out only when a side is own.
    template <typename Value>
    void industrial_sale(const Sale& s, Value value, double unit_scale) {
        bool sells = own(s.sc()), buys = own(s.bc());
        if (!sells && !buys) return;
        int sa = 0, ba = 0, p = 0, c = currency_of(s.curr());
        // The seller bears the freight, so both areas and the product are needed on this side. A
        // buyer needs just its own area.
        if (sells) {
            sa = area_of(s.sa());
            ba = area_of(s.ba());
            p = index_in(s.product(), 1, 2);
        }
        if (buys) ba = area_of(s.ba());
        // Value and units are complete before the first posting, because value() may throw on a
        // broken field.
        double U = s.units() * unit_scale;
        double V = value(U);
        if (sells) {
            if (c == sa) local(sa, 1, 8) += V;
            else if (s.keep) fx(sa, slot(sa, c), 1, 4) += V;
            else {
                // Proceeds not kept are converted to the seller's currency in full, and the
                // commission goes out as an item of its own: V = 1000 at a rate of 2 and 1 percent
                // gives 2000 in and 20 out.
                local(sa, 1, 8) += rate(c, sa) * V;
                local(sa, 2, 9) += rate(c, sa) * cd_.exchange_commission_rate(sa, c) * V / 100;
            }
            local(sa, 2, 8) += freight_cost(sa, ba, p, U, s.surface);
        }
        if (buys) {
            if (c == ba) local(ba, 2, 18) += V;
            else fx(ba, slot(ba, c), 2, 3) += V;
        }
    }

    // Any other letter gives 0, which industrial_sale refuses when the company sells and does not
    // look at when it only buys.
    static Num product_of(char ch) { return constant(ch == 'X' ? 1 : ch == 'Y' ? 2 : 0); }

    void form_h6(std::string_view rec) {
        // A sale dated for another period books nothing and is not counted as skipped. The rest of
        // the form is then not parsed.
        if (number(rec, 42, 2, 0) != period()) return;
        Sale s{};
        s.sc = num(rec, 6, 2, 0);
        s.sa = num(rec, 8, 1, 0);
        s.bc = num(rec, 9, 2, 0);
        s.ba = num(rec, 11, 1, 0);
        s.cash1 = num(rec, 12, 3, 0);
        Num cash2 = num(rec, 15, 3, 0), cash3 = num(rec, 18, 3, 0);
        s.keep = letter(rec, 21) == 'N';
        s.product = product_of(letter(rec, 22));
        s.units = num(rec, 24, 8, 2);
        s.curr = num(rec, 32, 1, 0);
        s.price = num(rec, 33, 8, 2);
        s.surface = letter(rec, 41) == 'S';
        industrial_sale(s, [&](double U) {
            double f;
            // When the three percentages add up to 0, the share comes from the seller area's
            // terms: a two-period percentage of 25 gives (100 - 50) / 100 = 0.5. Otherwise the
            // first percentage counts, so 40 gives 0.4.
            if (s.cash1() + cash2() + cash3() == 0) f = (100 - 2 * cd_.ap_ar_two_periods_pct(area_of(s.sa()))) / 100;
            else f = s.cash1() / 100;
            return f * U * s.price();
        }, 1000);
    }

    void form_h7(std::string_view rec) {
        Num acurr = num(rec, 8, 1, 0), aamount = num(rec, 9, 8, 2), aqex = num(rec, 17, 2, 0);
        Num bcurr = num(rec, 21, 1, 0), bamount = num(rec, 22, 8, 2), bqex = num(rec, 30, 2, 0);
        // The two legs fall due independently. Currency and amount of a leg that is not due are
        // not parsed, so an error in them does not matter in this period.
        bool a_due = aqex() == period(), b_due = bqex() == period();
        int ac = a_due ? currency_of(acurr()) : 0;
        int bc = b_due ? currency_of(bcurr()) : 0;
        // Both amounts are ready before the first posting, so an error in the second leg cannot
        // leave the first one booked alone.
        double A = a_due ? aamount() * 1000 : 0, B = b_due ? bamount() * 1000 : 0;
        if (a_due) home(ac, 2, 7) += A;
        if (b_due) home(bc, 1, 7) += B;
    }

    void form_l1(std::string_view rec) {
        double lender = number(rec, 6, 2, 0);
        if (!own(lender)) return;
        int c = currency_of(number(rec, 10, 1, 0));
        home(c, 2, 6) += number(rec, 11, 8, 2) * 1000;
    }

    void form_l2(std::string_view rec) {
        int c = currency_of(number(rec, 14, 1, 0));
        double amount = number(rec, 15, 8, 2), interest = number(rec, 23, 8, 2);
        home(c, 1, 6) += (amount + interest) * 1000;
    }

    // ---- DECFOR.FUT ----
    void load_future_transactions() {
        std::vector<std::string> records;
        // This file's header supplies just the record count; period and company are those set from
        // the decision file. A missing file is passed over, while an empty one counts as one
        // skipped record.
        if (!read_records(files_.future_transactions, 190, records)) return;
        if (records.empty()) return skipped();
        auto last = header_number(records[0], 1);
        if (!last) return skipped();
        each_record(records, *last, [this](std::string_view rec) { book_future(rec); });
    }

    void book_future(std::string_view rec) {
        // The code is four characters wide, so the shorter codes below must keep their trailing
        // blank to match.
        std::string code = field_text(rec, 1, 4);
        // Value k has 12 characters from position 11 + 12 * (k - 1): V(1) starts at 11, and V(15)
        // would end at 190, the record length. Amounts on this file are booked without the factor
        // 1000.
        auto V = [&](int k) { return number(rec, 11 + 12 * (k - 1), 12, 2); };

        if (code == "FH2B") {
            double p2 = number(rec, 8, 3, 0);
            int c = currency_of(V(2));
            // Both payments are parsed although one is used, so a broken one skips the record
            // either way. The later payment applies from period p2 on, that period included.
            double before = V(6), after = V(7);
            double pay = period() >= p2 ? after : before;
            home(c, 2, 4) += pay;
        } else if (code == "FH3 ") {
            int c = currency_of(V(2));
            // The order differs from FH2B: here the payment after the switch comes first, in value
            // 7, and the one before it in value 8.
            double switch_period = V(5), after = V(7), before = V(8);
            double pay = period() >= switch_period ? after : before;
            home(c, 2, 5) += pay;
        } else if (code == "FH4 ") {
            bool lent = own(V(1)), borrowed = own(V(2));
            if (!lent && !borrowed) return;
            int c = currency_of(V(3));
            double switch_period = V(6), after = V(9), before = V(10);
            double pay = period() >= switch_period ? after : before;
            // On this record the company may be lender, borrower or both, and each role is booked
            // on its own line.
            if (lent) home(c, 1, 6) += pay;
            if (borrowed) home(c, 2, 5) += pay;
        } else if (code == "FH6 ") {
            if (number(rec, 8, 3, 0) != period()) return;
            auto Vn = [&](int k) { return num(rec, 11 + 12 * (k - 1), 12, 2); };
            Sale s{};
            s.sc = Vn(1);
            s.sa = Vn(2);
            s.bc = Vn(3);
            s.ba = Vn(4);
            s.cash1 = Vn(5);
            s.product = Vn(9);
            s.units = Vn(11);
            s.curr = Vn(12);
            s.price = Vn(13);
            // Ownership is tested before the values below are parsed, so a broken one in a sale
            // between other companies is no error.
            if (!own(s.sc()) && !own(s.bc())) return;
            V(5);
            s.keep = V(8) == 0;
            s.surface = V(14) == 1;
            // The unit scale is 1 here because the record holds full units, whereas the H6 forms
            // give thousands and pass 1000.
            industrial_sale(s, [&](double U) { return s.cash1() / 100 * U * s.price(); }, 1);
        } else if (code == "FH7 ") {
            bool a_own = own(V(1)), b_own = own(V(5));
            if (!a_own && !b_own) return;
            // Leg A has its due period in positions 8 to 10 and leg B in value 4. Both are parsed
            // even when one leg alone is due.
            bool a_due = period() == number(rec, 8, 3, 0), b_due = period() == V(4);
            int ac = a_due ? currency_of(V(2)) : 0;
            int bc = b_due ? currency_of(V(6)) : 0;
            double A = a_due ? V(3) : 0, B = b_due ? V(7) : 0;
            // The company that owns side a pays leg A and receives leg B; for side b the
            // directions are exchanged below.
            if (a_own) {
                if (a_due) home(ac, 2, 7) += A;
                if (b_due) home(bc, 1, 7) += B;
            }
            if (b_own) {
                if (b_due) home(bc, 2, 7) += B;
                if (a_due) home(ac, 1, 7) += A;
            }
        }
    }

    // ---- DECFOR.OTH ----
    void load_other_party_forms() {
        std::vector<std::string> records;
        if (!read_records(files_.other_forms, 50, records)) return;
        if (records.empty()) return;  // a file without even its count holds no forms
        auto last = header_number(records[0], 1);
        // The count includes the header, so 1 is valid and leaves each_record nothing to do.
        if (!last || *last < 1) return skipped();  // 1 is the count of a file without forms
        each_record(records, *last, [this](std::string_view rec) { book_other(rec); });
    }

    // Fields of DECFOR.OTH follow one another from position 3.
    struct Cursor {
        std::string_view rec;
        int pos = 3;
        // The position moves on whether or not the value is used, and parsing waits until the Num
        // is called. The bare calls in book_other therefore step over unused fields and must stay,
        // or later fields would be read from the wrong columns.
        Num i(int w) { Num v = num_whole(rec, pos, w); pos += w; return v; }
        Num f(int w) { Num v = num(rec, pos, w, 2); pos += w; return v; }
        char a() { return letter(rec, pos++); }
    };

    void book_other(std::string_view rec) {
        std::string code = field_text(rec, 1, 2);
        Cursor in{rec};
        if (code == "H3" || code == "H4") {
            bool h4 = code == "H4";
            Num lender = h4 ? in.i(2) : constant(0);
            // The fields are taken in record order because initialisers in one declaration run
            // from left to right. As arguments of a function call their order would not be fixed.
            Num borrower = in.i(2), cv = in.i(1), principal = in.f(8), repayment = in.f(8);
            Num qfp = in.i(2), qir = in.f(6);
            // H3 has no lender field and its borrower is not checked: such a record is booked as a
            // loan to the own company.
            bool lends = h4 && own(lender()), borrows = h4 && own(borrower());
            if (h4 && !lends && !borrows) return;
            Loan l{currency_of(cv()), principal() * 1000, repayment() * 1000, qfp(), qir()};
            double pay = payment(l);
            if (!h4) {
                home(l.c, 1, 5) += l.principal;
                home(l.c, 2, 5) += pay;
                return;
            }
            if (lends) {
                home(l.c, 2, 6) += l.principal;
                home(l.c, 1, 6) += pay;
            }
            if (borrows) {
                home(l.c, 1, 10) += l.principal;
                home(l.c, 2, 5) += pay;
            }
        } else if (code == "H5") {
            Num licensor = in.i(2), licensee = in.i(2);
            in.a();
            in.i(1);
            Num per = in.i(2);
            char t1 = in.a(), t2 = in.a();
            Num cv = in.i(1), lump = in.f(8);
            in.f(8);
            in.f(8);
            licence(licensor, licensee, per, t1, t2, cv, lump);
        } else if (code == "H6") {
            Sale s{};
            s.sc = in.i(2);
            s.sa = in.i(1);
            s.bc = in.i(2);
            s.ba = in.i(1);
            s.product = product_of(in.a());
            in.i(1);
            s.units = in.f(8);
            s.curr = in.i(1);
            s.price = in.f(8);
            s.cash1 = in.i(3);
            in.i(3);
            in.i(3);
            s.keep = in.a() == 'N';
            s.surface = in.a() == 'S';
            in.i(2);
            // The share is the first percentage alone, without the fallback to area terms that the
            // own H6 form has. The due period is not tested on this file either.
            industrial_sale(s, [&](double U) { return s.cash1() / 100 * U * s.price(); }, 1000);
        } else if (code == "H7") {
            Num acomp = in.i(2), acurr = in.i(1), aamount = in.f(8), aqex = in.i(2);
            Num bcomp = in.i(2), bcurr = in.i(1), bamount = in.f(8), bqex = in.i(2);
            bool a_own = own(acomp()), b_own = own(bcomp());
            bool a_due = aqex() == period(), b_due = bqex() == period();
            if (!a_own && !b_own) return;
            if (!a_due && !b_due) return;
            int ac = a_due ? currency_of(acurr()) : 0;
            // Once one leg is due, both amounts are parsed, so a broken amount in the other leg
            // still skips the record. The currency is judged for a due leg alone.
            double A = aamount() * 1000;
            int bc = b_due ? currency_of(bcurr()) : 0;
            double B = bamount() * 1000;
            if (a_own) {
                if (a_due) home(ac, 2, 7) += A;
                if (b_due) home(bc, 1, 7) += B;
            }
            if (b_own) {
                if (b_due) home(bc, 2, 7) += B;
                if (a_due) home(ac, 1, 7) += A;
            }
        } else if (code == "W1") {
            // The currency digit stands at 9, before the amount at 10; on the own form it follows
            // the amount.
            form_w1(rec, 3, 5, 6, 8, 10, 9, false);
        } else if (code == "W2") {
            Num seller = in.i(2), area = in.i(1);
            in.a();
            in.i(1);
            Num buyer = in.i(2), curr = in.i(1), price = in.f(8);
            plant_sale(seller, buyer, area, price, curr);
        } else if (code == "L1") {
            Num lender = in.i(2), borrower = in.i(2), cv = in.i(1), amount = in.f(8);
            bool lends = own(lender()), borrows = own(borrower());
            if (!lends && !borrows) return;
            int c = currency_of(cv());
            double A = amount() * 1000;
            if (lends) home(c, 2, 6) += A;
            if (borrows) home(c, 1, 10) += A;
        } else if (code == "L2") {
            in.i(4);
            Num lender = in.i(2), borrower = in.i(2), cv = in.i(1), amount = in.f(8), interest = in.f(8);
            bool lends = own(lender()), borrows = own(borrower());
            if (!lends && !borrows) return;
            int c = currency_of(cv());
            double T = (amount() + interest()) * 1000;
            if (lends) home(c, 1, 6) += T;
            else home(c, 2, 5) += T;
        }
    }

    // ---- after the forms: currency positions, local positions, the home office ----
    void fx_totals(int a, int k) {
        for (int s = 1; s <= 2; ++s) {
            double sum = 0;
            for (int l = 1; l <= 10; ++l) sum += fx(a, k, s, l);
            fx(a, k, s, 11) = sum;
        }
        fx(a, k, 1, 12) = fx(a, k, 1, 11) - fx(a, k, 2, 11);
    }

    void foreign_positions() {
        // Opening balances and amounts due go in first. They may be set instead of added because
        // no form posts to these three lines.
        for (int a = 1; a <= 3; ++a)
            for (int k = 1; k <= 4; ++k) {
                int c = fx_currency(a, k);
                fx(a, k, 1, 1) = cd_.holdings(a, c);
                fx(a, k, 1, 2) = cd_.receivables_due(a, c);
                fx(a, k, 2, 1) = cd_.payables_due(a, c);
            }
        for (int a = 1; a <= 3; ++a)
            for (int k = 1; k <= 4; ++k) {
                int c = fx_currency(a, k);
                fx_totals(a, k);
                // Automatic conversion closes the position against the area's own currency. A
                // balance of 500 at a rate of 2 and 1 percent commission books 500 out, 1000 in
                // locally and 10 of commission; a negative balance is bought in the opposite way.
                if (r_.auto_conversion(a) > 0) {
                    double bal = fx(a, k, 1, 12), T = 0;
                    if (bal > 0) {
                        T = bal;
                        fx(a, k, 2, 6) += T;
                        local(a, 1, 11) += rate(c, a) * T;
                    }
                    if (bal < 0) {
                        T = -bal;
                        fx(a, k, 1, 7) += T;
                        local(a, 2, 21) += rate(c, a) * T;
                    }
                    local(a, 2, 9) += rate(c, a) * cd_.exchange_commission_rate(a, c) * T / 100;
                    fx(a, k, 1, 11) = 0;
                    fx(a, k, 2, 11) = 0;
                    fx_totals(a, k);
                }
                double l12 = fx(a, k, 1, 12);
                fx(a, k, 1, 13) = l12 > 0 ? cd_.positive_balance_rate(a, c) * l12 / 100 : 0;
                fx(a, k, 1, 14) = fx(a, k, 1, 12) + fx(a, k, 1, 13);
            }
    }

    void local_positions() {
        for (int a = 1; a <= 3; ++a) {
            local(a, 1, 1) = cd_.holdings(a, a);
            local(a, 1, 4) = cd_.govsec_maturing(a);
            local(a, 1, 6) = cd_.receivables_due(a, a);
            local(a, 2, 1) = cd_.supplier_credit_due(a);
            local(a, 2, 2) = est_.ca_cost_estimate(1, a) + est_.ca_cost_estimate(2, a);
            local(a, 2, 3) = est_.fixed_factory_cost(1, a) + est_.fixed_factory_cost(2, a);
            for (int p = 1; p <= 2; ++p)
                for (int k = 1; k <= 3; ++k) {
                    double X = r_.production_units(1, k, p, a) * est_.unit_production_cost(1, k, p, a) +
                               r_.production_units(2, k, p, a) * est_.unit_production_cost(2, k, p, a);
                    local(a, 2, 4) += X * sales_fraction(a) / 100;
                }
            local(a, 2, 5) = est_.components_expediting_cost(a);
            local(a, 2, 6) = est_.sales_expediting_cost(1, a) + est_.sales_expediting_cost(2, a);
            local(a, 2, 7) = est_.inventory_carrying_cost(1, a) + est_.inventory_carrying_cost(2, a);
            local(a, 2, 10) = cd_.bank_loan_due(a);
            local(a, 2, 16) = cd_.payables_due(a, a);
            for (int k = 1; k <= 4; ++k) {
                int c = fx_currency(a, k);
                double bal = fx(a, k, 1, 12);
                // The balance is negated because tiered_interest works on the size of the debt.
                // The interest arises in currency c and is converted, as the area pays it in its
                // own currency.
                if (bal < 0) {
                    double T = tiered_interest(-bal, cd_.negative_balance_break(a, c),
                                               cd_.negative_balance_low_rate(a, c),
                                               cd_.negative_balance_high_rate(a, c));
                    local(a, 2, 22) += rate(c, a) * T;
                }
            }
            local(a, 2, 23) = est_.other_expenses(a);
            for (int s = 1; s <= 2; ++s) {
                double sum = 0;
                for (int l = 1; l <= 25; ++l) sum += local(a, s, l);
                local(a, s, 26) = sum;
            }
            local(a, 1, 27) = local(a, 1, 26) - local(a, 2, 26);
            double l27 = local(a, 1, 27);
            local(a, 1, 28) = l27 > 0 ? cd_.positive_balance_rate(a, a) * l27 / 100 : 0;
            local(a, 1, 29) = l27 > 0 ? 0
                                      : tiered_interest(-l27, cd_.negative_balance_break(a, a),
                                                        cd_.negative_balance_low_rate(a, a),
                                                        cd_.negative_balance_high_rate(a, a));
            local(a, 1, 30) = local(a, 1, 27) + local(a, 1, 28) - local(a, 1, 29);
            auto& fin = r_.calc.area_final;
            for (int c = 1; c <= 5; ++c) {
                int s = slot(a, c);
                fin(a, c) = s == 0 ? local(a, 1, 30) : rate(c, a) * fx(a, s, 1, 14);
            }
            double sum = 0;
            for (int i = 1; i <= 5; ++i) sum += fin(a, i);
            fin(a, 6) = sum;
            // Supplier credit covers a shortfall exactly: a total of -300 gives a credit of 300
            // and a final cash of 0. Element 9 is the credit with its interest, the amount owed.
            fin(a, 7) = fin(a, 6) <= 0 ? -fin(a, 6) : 0;
            fin(a, 8) = fin(a, 7) > 0 ? tiered_interest(fin(a, 7), cd_.supplier_credit_break(a),
                                                        cd_.supplier_credit_low_rate(a),
                                                        cd_.supplier_credit_high_rate(a))
                                      : 0;
            fin(a, 9) = fin(a, 7) + fin(a, 8);
            fin(a, 10) = fin(a, 6) + fin(a, 7);
            // The credit arrives in the area's own currency, so it raises the local balance and
            // leaves the foreign positions alone.
            local(a, 1, 31) = fin(a, 7);
            local(a, 1, 32) = local(a, 1, 30) + local(a, 1, 31);
        }
    }

    void home_office() {
        home(4, 2, 17) = cd_.ho_payables_due;
        home(4, 2, 21) = est_.market_research_estimate;
        for (int c = 1; c <= 5; ++c) {
            home(c, 1, 1) = cd_.ho_holdings(c);
            home(c, 1, 11) = cd_.ho_govsec_maturing(c);
            home(c, 1, 20) += est_.licence_income_estimate(c);
            double s1 = 0;
            for (int l = 1; l <= 11; ++l) s1 += home(c, 1, l);
            home(c, 1, 26) = s1 + home(c, 1, 20);
            double s2 = 0;
            for (int l = 1; l <= 9; ++l) s2 += home(c, 2, l);
            home(c, 2, 26) = s2 + home(c, 2, 20) + home(c, 2, 21);
            home(c, 1, 27) = home(c, 1, 26) - home(c, 2, 26);
            double l27 = home(c, 1, 27);
            home(c, 1, 28) = l27 > 0 ? cd_.ho_positive_balance_rate(c) * l27 / 100 : 0;
            home(c, 1, 29) = home(c, 1, 27) + home(c, 1, 28);
        }
        for (int c : {1, 2, 3, 5}) {
            double l27 = home(c, 1, 27);
            if (l27 < 0) {
                double T = tiered_interest(-l27, cd_.ho_negative_balance_break(c),
                                           cd_.ho_negative_balance_low_rate(c),
                                           cd_.ho_negative_balance_high_rate(c));
                home(4, 2, 18) += rate(c, 4) * T;
            }
        }
        home(4, 2, 19) = cd_.ho_supplier_credit_due;
        home(4, 1, 26) += home(4, 1, 12);
        for (int l = 12; l <= 19; ++l) home(4, 2, 26) += home(4, 2, l);
        home(4, 1, 27) = home(4, 1, 26) - home(4, 2, 26);
        double l27 = home(4, 1, 27);
        if (l27 < 0)
            home(4, 1, 28) = -tiered_interest(-l27, cd_.ho_negative_balance_break(4),
                                              cd_.ho_negative_balance_low_rate(4),
                                              cd_.ho_negative_balance_high_rate(4));
        else
            home(4, 1, 28) = l27 * cd_.ho_positive_balance_rate(4) / 100;
        home(4, 1, 29) = home(4, 1, 27) + home(4, 1, 28);
        auto& fin = r_.calc.home_final;
        for (int c = 1; c <= 5; ++c) fin(c) = c == 4 ? home(4, 1, 29) : home(c, 1, 29) * rate(c, 4);
        double sum = 0;
        for (int i = 1; i <= 5; ++i) sum += fin(i);
        fin(6) = sum;
        // The home office is topped up to a minimum and not merely to zero: with a minimum of 100
        // and a total of 40 the credit is 60 and the final cash 100.
        if (fin(6) < cd_.ho_minimum_cash) {
            fin(7) = cd_.ho_minimum_cash - fin(6);
            fin(8) = tiered_interest(fin(7), cd_.ho_supplier_credit_break, cd_.ho_supplier_credit_low_rate,
                                     cd_.ho_supplier_credit_high_rate);
        } else {
            fin(7) = 0;
            fin(8) = 0;
        }
        fin(9) = fin(7) + fin(8);
        fin(10) = fin(6) + fin(7);
        // The credit is in currency 4, so it is added to that currency's closing balance.
        home(4, 1, 30) = home(4, 1, 29) + fin(7);
    }
};

}  // namespace

// Adds a half and cuts towards zero, so 2.4 gives 2 and 2.5 gives 3.
double round0(double x) { return std::trunc(x + 0.5); }

// Expects the debt as an amount of zero or more. The high rate applies to the part above the break
// alone: 150 with a break of 100 and rates 2 and 5 costs 2 + 2.5 = 4.5. At the break itself both
// branches give the same interest.
double tiered_interest(double x, double brk, double low, double high) {
    if (x < brk) return x * low / 100;
    return brk * low / 100 + (x - brk) * high / 100;
}

double annuity_payment(double PR, double RP, double rate, double QFP, int forms_period) {
    // The number of payments still to come. With none left, the whole of PR less RP falls due at
    // once.
    double m = QFP - forms_period;
    if (m <= 0) return round0(PR - RP);
    // Needs its own branch because v would be 1 below and the formula would divide 0 by 0.
    if (rate == 0) return round0((PR - RP) / m);
    double i = rate / 100;
    double v = std::pow(1 + i, -m);
    // RP * v is what the final repayment is worth today, and the rest is spread evenly over m
    // payments. For PR = 1000, RP = 0, 10 percent and m = 2, v is about 0.8264 and the payment
    // 576.
    return round0((PR - RP * v) * i / (1 - v));
}

// The annuity formula without a final repayment: A = 1000 at 10 percent over 2 periods gives 576.
// Without a term the full amount is due, and without interest it is divided evenly.
double bond_payment(double A, double R, double n) {
    if (n <= 0) return round0(A);
    if (R == 0) return round0(A / n);
    double i = R / 100;
    return round0(A * i / (1 - std::pow(1 + i, -n)));
}

double market_research_price(const CompanyData& cd, double code) {
    if (code > cd.research_code_limit || code == 0) return -1.0;
    // Tested before the cast, which would otherwise turn 2.5 into code 2.
    if (code != std::floor(code)) return -1.0;
    int n = static_cast<int>(code);
    auto in = [n](std::initializer_list<int> list) {
        for (int v : list)
            if (v == n) return true;
        return false;
    };
    auto between = [n](int lo, int hi) { return n >= lo && n <= hi; };
    int k = 0;
    // The code picks one of seven price classes. Inside the ranges 40 is taken out because it
    // belongs to class 7, and 60 because it belongs to none; 50 and 70 lie between the ranges, so
    // they too have no price.
    if (in({1, 2, 20, 81})) k = 1;
    else if (in({23, 79, 80})) k = 2;
    else if (in({6, 13, 18, 21, 22, 24, 26}) || (between(31, 49) && n != 40)) k = 3;
    else if (in({3, 5, 14, 17, 27, 78}) || (between(51, 69) && n != 60) || between(71, 75)) k = 4;
    else if (in({9, 19, 30})) k = 5;
    else if (in({4, 8, 10, 25, 29, 76, 77})) k = 6;
    else if (in({7, 11, 12, 15, 16, 28, 40})) k = 7;
    if (k == 0) return -1.0;
    return cd.research_price_class(k);
}

Result calculate(const CompanyData& company, const Estimates& estimates, const ForecastFiles& files,
                 const planner::CalcState& calc_before) {
    // The object serves for one run: the tables start fresh each time and the inputs are read
    // through const references, so calls with the same inputs and files give the same result.
    return Reference(company, estimates, files, calc_before).run();
}

}  // namespace refcalc
