/*
 * Writes the two forms files the benchmarks calculate on. write_forms puts out a header line and
 * then takes forms from a fixed table in turn, building each as a blank record with short texts
 * laid over it at given positions. The second file gets a header line alone.
 */
#include "bench_support.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string_view>

namespace fs = std::filesystem;

namespace bench {

namespace {

// A representative mix of forms for company 3, period 7, cycling through
// area, company, home-office and loan forms (all bookable): each form is its
// code and (first position, text) pieces.
struct Piece {
    int at;
    const char* text;
};
struct FormText {
    const char* code;
    std::initializer_list<Piece> pieces;
};
const FormText form_mix[] = {
    {"A1", {{8, "1"}, {11, "   10.00   20.00   30.00   40.00  120.00   80.00"}}},
    {"A2", {{8, "2"}, {9, "10"}, {11, "   50.00   20.00"}, {27, "12 40 25 30 18  0  0"}, {47, "23 12  8  8  5  0  0"}}},
    {"A3", {{8, "1"}, {9, "T1  300.00YF4  150.00NR2  120.00Y"}, {64, "I  200.00Y"}}},
    {"W1", {{6, "03H052   45.502"}}},
    {"W3", {{8, "2"}, {9, "B1  100.00S3   50.00"}}},
    {"H1", {{8, "   10.00   20.00    5.00 5 1 0 0 0 0  100.00"}}},
    {"H2", {{8, "2  100.00"}, {53, "1  500.00    5.00"}}},
    {"H3", {{8, "4 1000.00  200.0011    2.50"}}},
    {"H6", {{6, "031052 40 30 30YX1    2.001    3.00S 7"}}},
    {"H7", {{6, "031   10.00 7052   20.00 8"}}},
    {"L1", {{6, "03052   10.00"}}},
    {"L2", {{6, "0001  032   5.00    0.25"}}},
};

std::string form_record(const FormText& f) {
    std::string r(140, ' ');
    r.replace(1, 2, f.code);
    for (const Piece& p : f.pieces) {
        const std::string_view t = p.text;
        // Takes out as many characters as it puts in, so nothing behind it moves: the 48
        // characters at position 11 of A1 fill positions 11 to 58.
        r.replace(static_cast<std::size_t>(p.at - 1), t.size(), t);
    }
    return r;
}

std::string padded(std::string_view s, std::size_t n) {
    std::string r(s);
    r.resize(n, ' ');
    return r;
}

}  // namespace

// The period and company go into the header only; the form texts stay the same whatever is passed.
void write_forms(const fs::path& dir, int records, int period, int company) {
    std::ofstream out(dir / "DECFOR.TXT", std::ios::binary);
    char head[64];
    // The first number is one more than the number of forms: 1000 forms give 1001, right-aligned
    // in ten columns.
    std::snprintf(head, sizeof head, "%10d%10d%10d", records + 1, period, company);
    out << padded(head, 140) << "\r\n";
    for (int r = 0; r < records; ++r) out << form_record(form_mix[r % std::size(form_mix)]) << "\r\n";
    std::ofstream fut(dir / "DECFOR.FUT", std::ios::binary);
    fut << padded("         1", 190) << "\r\n";
}

}  // namespace bench
