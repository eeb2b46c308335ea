/*
 * Changes fuzz inputs one whole value, line or record at a time, so that the result still has the
 * shape its reader expects. The binary mutator works in place on doubles at fixed offsets. The
 * text mutator cuts the input into lines, changes them and joins them again. A third entry point
 * splits a joined input and hands a single part to whichever mutator it is given. Each random
 * choice comes from a generator seeded by the caller's seed, so the same bytes, sizes and seed
 * give the same result.
 */
#include "layout_mutator.hpp"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace fuzz_support {

namespace {

constexpr std::size_t record_size = 48;

// Values that sit on the edges the rules care about: zero and its sign,
// the unit, break points of rates in percent, magnitudes past what a
// company holds, the limits of a double and what is not a number at all.
constexpr double edge_values[] = {0.0,    -0.0,   1.0,    -1.0,    0.5,     2.0,   3.0,
                                  4.0,    5.0,    6.0,    12.0,    100.0,   -100.0, 1000.0,
                                  1e6,    1e9,    1e12,   1e15,    -1e15,   1e16,  1e300,
                                  -1e300, 1e-300, 5e-324, DBL_MAX, -DBL_MAX, 1e-4, 0.0005,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};

// Goes through memcpy because the fuzzer's byte buffer holds no double objects and need not be
// aligned for them.
double read_double(const std::uint8_t* at) {
    double d;
    std::memcpy(&d, at, sizeof d);
    return d;
}

void write_double(std::uint8_t* at, double d) { std::memcpy(at, &d, sizeof d); }

// Two draws in five give an edge value; the others scale by 10^-6 to 10^6, shift by -10 to +10 or
// flip the sign. The result may be infinite or NaN, which the binary records take as it is and
// number_of_width replaces.
double mutated_value(double old, std::minstd_rand& rng) {
    switch (rng() % 5) {
    case 0:
    case 1: return edge_values[rng() % std::size(edge_values)];
    case 2: return old * std::pow(10.0, static_cast<int>(rng() % 13) - 6);
    case 3: return old + static_cast<int>(rng() % 21) - 10;
    default: return -old;
    }
}

// Lines with their CR LF or LF, so that the record layout survives.
std::vector<std::string> split_lines(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < size) {
        const void* nl = std::memchr(data + start, '\n', size - start);
        // The end lies past the newline, so the pieces joined in order give back the input; a last
        // line without a newline is kept too.
        const std::size_t end = nl ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nl) - data) + 1 : size;
        lines.emplace_back(reinterpret_cast<const char*>(data + start), end - start);
        start = end;
    }
    return lines;
}

bool is_number_char(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.'; }

struct Token {
    std::size_t at, width;
    bool has_point;
};

// Finds the fields a number can be written into. For "AB   12.5" the digits start at 5, the blanks
// widen the token back to 2, and it becomes {2, 7, true}. Tokens never overlap, as the widening
// stops at the first character that is not a blank.
std::vector<Token> number_tokens(const std::string& line) {
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < line.size();) {
        if (!is_number_char(line[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        bool digit = false, point = false;
        while (j < line.size() && is_number_char(line[j])) {
            digit |= std::isdigit(static_cast<unsigned char>(line[j])) != 0;
            point |= line[j] == '.';
            ++j;
        }
        // A field starts where the blanks before it start: widen leftwards.
        std::size_t from = i;
        while (from > 0 && line[from - 1] == ' ') --from;
        // A run of only signs or points, such as a ruled line of dashes, is no number and stays as
        // it is.
        if (digit) tokens.push_back({from, j - from, point});
        i = j;
    }
    return tokens;
}

// A number written into exactly `width` columns, right-aligned; when it does
// not fit, the widest number of its kind that does.
std::string number_of_width(double value, const Token& token, std::minstd_rand& rng) {
    char text[64];
    const int decimals = token.has_point ? static_cast<int>(rng() % 5) : 0;
    // printf would write "inf" or "nan" here, which is not the digits a number field holds.
    if (!std::isfinite(value)) value = (rng() % 2 ? 1 : -1) * 1e15;
    std::snprintf(text, sizeof text, "%*.*f", static_cast<int>(token.width), decimals, value);
    std::string s = text;
    // With width 7, 12.5 at two decimals gives "  12.50", while 1e9 needs ten columns and becomes
    // "9999999".
    if (s.size() > token.width) s = std::string(token.width, '9');
    return s;
}

// Form codes the loaders know, so a record can become another form.
constexpr const char* form_codes[] = {"A1", "A2", "A3", "H1", "H2", "H3", "H4", "H5", "H6", "H7",
                                      "W1", "W2", "W3", "L1", "L2", "FH2", "FH3", "FH6", "FH7", "FW1"};

// Changes the first capital followed by a digit, and leaves a line without one alone.
void change_form_code(std::string& line, std::minstd_rand& rng) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        if (std::isupper(static_cast<unsigned char>(line[i])) && std::isdigit(static_cast<unsigned char>(line[i + 1]))) {
            const char* code = form_codes[rng() % std::size(form_codes)];
            // An F in front belongs to the code, so "FH2" is replaced as three columns.
            const std::size_t start = (i > 0 && line[i - 1] == 'F') ? i - 1 : i;
            const std::size_t end = i + 2;
            std::string replacement = code;
            // Padding or cutting to the old length keeps the later columns in place: "A1" put over
            // "FH2" becomes "A1 ".
            replacement.resize(end - start, ' ');
            line.replace(start, end - start, replacement);
            return;
        }
    }
}

std::size_t store(const std::string& bytes, std::uint8_t* data, std::size_t max_size) {
    const std::size_t n = std::min(bytes.size(), max_size);
    std::memcpy(data, bytes.data(), n);
    return n;
}

}  // namespace

std::size_t mutate_binary_records(std::uint8_t* data, std::size_t size, std::size_t max_size, unsigned seed) {
    // minstd_rand turns a zero seed into 1, so without the + 1 seeds 0 and 1 would give the same
    // sequence.
    std::minstd_rand rng(seed + 1);
    // Below eight bytes there is no slot, and the modulo that picks one would divide by zero.
    if (size < sizeof(double)) return size;
    const std::size_t records = size / record_size;
    switch (rng() % 8) {
    case 0:
        // A whole record copied over another: a value of one item in another's place.
        if (records >= 2) {
            const std::size_t from = rng() % records, to = rng() % records;
            // Both draws may name the same record, and memmove allows that overlap.
            std::memmove(data + to * record_size, data + from * record_size, record_size);
            return size;
        }
        break;
    case 1:
        // A file cut short at a record boundary.
        if (records >= 2) return (1 + rng() % (records - 1)) * record_size;
        break;
    default: break;
    }
    const int changes = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < changes; ++i) {
        // Slots count from the start of the data, six to a record, so a change never straddles two
        // records.
        std::uint8_t* slot = data + (rng() % (size / sizeof(double))) * sizeof(double);
        write_double(slot, mutated_value(read_double(slot), rng));
    }
    (void)max_size;
    return size;
}

std::size_t mutate_fixed_width_text(std::uint8_t* data, std::size_t size, std::size_t max_size, unsigned seed) {
    std::minstd_rand rng(seed + 1);
    std::vector<std::string> lines = split_lines(data, size);
    if (lines.empty()) return size;
    std::string& line = lines[rng() % lines.size()];
    switch (rng() % 8) {
    case 0:
        // The copy goes in front of an existing line. It may move the vector's storage, so `line`
        // must not be used after this.
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(rng() % lines.size()), line);
        break;
    case 1:
        std::swap(line, lines[rng() % lines.size()]);
        break;
    case 2:
        change_form_code(line, rng);
        break;
    default: {
        const std::vector<Token> tokens = number_tokens(line);
        if (tokens.empty()) break;
        const Token& t = tokens[rng() % tokens.size()];
        // strtod skips the leading blanks of the field and reads as far as the text makes a
        // number, so "12-31" counts as 12.
        const double old = std::strtod(line.substr(t.at, t.width).c_str(), nullptr);
        line.replace(t.at, t.width, number_of_width(mutated_value(old, rng), t, rng));
        break;
    }
    }
    std::string joined;
    for (const std::string& l : lines) joined += l;
    return store(joined, data, max_size);
}

std::size_t mutate_one_part(std::uint8_t* data, std::size_t size, std::size_t max_size, unsigned seed,
                            PartMutator part_mutator) {
    const std::string whole(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t at = whole.find(file_separator, start);
        parts.push_back(whole.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + file_separator.size();
    }
    std::string& part = parts[seed % parts.size()];
    // The part may grow by what the whole input has left: with size 100, max_size 150 and a part
    // of 30 bytes, the room is 80.
    const std::size_t room = part.size() + (max_size > size ? max_size - size : 0);
    std::vector<std::uint8_t> buffer(part.begin(), part.end());
    // At least one byte, so that an empty part still gives the mutator a real buffer.
    buffer.resize(std::max<std::size_t>(room, 1));
    const std::size_t n = part_mutator(buffer.data(), part.size(), buffer.size(), seed / 7);
    part.assign(reinterpret_cast<const char*>(buffer.data()), n);
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) joined += file_separator;
        joined += parts[i];
    }
    return store(joined, data, max_size);
}

}  // namespace fuzz_support
