/*
 * Reads a forms file block by block, cuts it into lines and adds the numbers at fixed positions of
 * each form into a table. Control runs from least_work_of_forms through add_line, which drops the
 * header and pads short lines, to add_form, which picks a layout by the form's code. Layouts are
 * types, so positions are compile-time constants and each form code gets its own straight run of
 * conversions. Results and counts gather in the caller's LeastWork.
 */
#include "least_work.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "planner/data/form_fields.hpp"

namespace bench {

namespace {

// Must reach the last position a layout reads, 121 in H2.
constexpr std::size_t record_length = 140;

// A field by its 1-based positions and its implied decimals (Fw.d); or,
// `pair`, two F8.d side by side from `first` to `last`, read together as
// the calculation reads them.
struct Field {
    // Both ends belong to the field: Field{11, 18, 2} is record[10] to record[17].
    int first;
    int last;
    int decimals = 0;
    bool pair = false;
};
constexpr Field pair_of_f8_2(int first) { return Field{first, first + 15, 2, true}; }

// The fields each booking reads from the forms write_forms writes (the
// entries they leave blank are read up to their first field).
template <Field... Fs>
struct Layout {};

using A1 = Layout<Field{8, 8}, pair_of_f8_2(11), pair_of_f8_2(27), pair_of_f8_2(43)>;
using A2 = Layout<Field{8, 8}, Field{9, 9}, Field{10, 10}, pair_of_f8_2(11),  //
                  Field{27, 27}, Field{28, 28}, Field{29, 31}, Field{32, 34}, Field{35, 37}, Field{38, 40},
                  Field{41, 43}, Field{44, 46},  //
                  Field{47, 47}, Field{48, 48}, Field{49, 51}, Field{52, 54}, Field{55, 57}, Field{58, 60},
                  Field{61, 63}, Field{64, 66}>;
using A3 = Layout<Field{8, 8}, Field{10, 10}, Field{11, 18, 2}, Field{21, 21}, Field{22, 29, 2}, Field{32, 32},
                  Field{33, 40, 2}, Field{65, 72, 2}>;
using W1 = Layout<Field{6, 7}, Field{9, 10}, Field{12, 19, 2}, Field{20, 20}>;
using W3 = Layout<Field{10, 10}, Field{11, 18, 2}, Field{20, 20}, Field{21, 28, 2}>;
using H1 = Layout<pair_of_f8_2(8), Field{24, 31, 2}, Field{32, 33}, Field{34, 35}, Field{36, 37},
                  Field{38, 39}, Field{40, 41}, Field{42, 43}, Field{44, 51, 2}>;
using H2 = Layout<Field{8, 8}, Field{9, 16, 2}, Field{17, 17}, Field{26, 26}, Field{35, 35}, Field{44, 44},
                  Field{53, 53}, pair_of_f8_2(54), Field{70, 70}, Field{87, 87}, Field{104, 104},
                  Field{121, 121}>;
using H3 = Layout<Field{8, 8}, pair_of_f8_2(9), Field{25, 26}, Field{27, 34, 2}>;
using H6 = Layout<Field{42, 43}, Field{6, 7}, Field{9, 10}, Field{12, 14}, Field{15, 17}, Field{18, 20}, Field{8, 8},
                  Field{11, 11}, Field{24, 31, 2}, Field{32, 32}, Field{33, 40, 2}>;
using H7 = Layout<Field{17, 18}, Field{30, 31}, Field{8, 8}, Field{9, 16, 2}>;
using L1 = Layout<Field{6, 7}, Field{10, 10}, Field{11, 18, 2}>;
using L2 = Layout<Field{14, 14}, Field{15, 22, 2}, Field{23, 30, 2}>;

// One field to its double: a digit or a blank, or up to eight characters
// in the shapes the calculation reads fastest, else the general reader.
template <Field F>
[[gnu::always_inline]] inline double field_value(const char* record, LeastWork& work) {
    // The characters must fit the eight bytes of one word, so a pair, 16 wide, has to be split or
    // read by its own reader before it gets here.
    static_assert(F.first <= F.last && F.last - F.first < 8 && F.decimals >= 0 && F.decimals <= 7);
    using namespace planner::field_detail;
    if constexpr (F.first == F.last) {
        const char ch = record[F.first - 1];
        // Unsigned, so that characters below '0' wrap to huge values and the one comparison
        // rejects them too.
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(ch)) - '0';
        if (digit <= 9) return static_cast<double>(digit) / short_powers_of_ten[F.decimals];
        if (ch == ' ') return 0.0;
    } else {
        std::uint64_t w;
        // Loads the eight bytes that end with the field, so its last character lands in the word's
        // last byte.
        if constexpr (F.last >= 8) {
            std::memcpy(&w, record + F.last - 8, 8);
        } else {
            // Ending the load at the field would start it before the record. For Field{6, 7} it
            // takes record[0] to record[7] instead, and the shift by 8 bits drops record[7] and
            // brings record[6] to the top byte on a little-endian machine.
            std::memcpy(&w, record, 8);
            w <<= 8 * (8 - F.last);
        }
        w = blanks_below(w, F.last - F.first + 1);
        double value;
        if (read_plain_number(w, F.decimals, true, value) ||
            read_plain_number_one_blank_after(w, F.decimals, true, value))
            return value;
    }
    // Reached by a single character that is neither digit nor blank, or when both quick readers
    // decline; BM_LeastWorkAgainstFloor gives up if this count is not zero.
    ++work.other_shapes;
    const std::optional<double> v = planner::parse_fixed_number(
        std::string_view(record + F.first - 1, static_cast<std::size_t>(F.last - F.first + 1)), F.decimals);
    return v ? *v : 0.0;
}

// A field's value, or a pair's two, added into the table from sums[i] on.
template <Field F>
[[gnu::always_inline]] inline void add_field(const char* record, double* sums, std::size_t& i, LeastWork& work) {
    if constexpr (F.pair) {
        static_assert(F.last == F.first + 15);
        double a, b;
        // When the two cannot be read together, each half goes its own way: the pair at 11 becomes
        // fields 11 to 18 and 19 to 26.
        if (!planner::field_detail::read_two_pointed_numbers(record + F.first - 1, F.decimals, a, b)) {
            a = field_value<Field{F.first, F.first + 7, F.decimals}>(record, work);
            b = field_value<Field{F.first + 8, F.last, F.decimals}>(record, work);
        }
        sums[i++] += a;
        sums[i++] += b;
        work.fields += 2;
    } else {
        sums[i++] += field_value<F>(record, work);
        ++work.fields;
    }
}

// The fold runs in layout order with one shared index, a pair moving it by two, so a column always
// belongs to the same number of a form. A1 fills columns 0 to 6; A2, the widest, needs 21.
template <Field... Fs>
[[gnu::always_inline]] inline void add_fields(Layout<Fs...>, const char* record, double* sums, LeastWork& work) {
    std::size_t i = 0;
    (add_field<Fs>(record, sums, i, work), ...);
}

// Each form code has its own row of sums. A letter outside the four leaves before the form is
// counted.
void add_form(const char* record, LeastWork& work) {
    const char letter = record[1];
    const char number = record[2];
    double (&s)[LeastWork::kinds][LeastWork::most_fields] = work.sums;
    switch (letter) {
    case 'A':
        if (number == '1') add_fields(A1{}, record, s[0], work);
        else if (number == '2') add_fields(A2{}, record, s[1], work);
        else if (number == '3') add_fields(A3{}, record, s[2], work);
        break;
    case 'W':
        if (number == '1') add_fields(W1{}, record, s[3], work);
        else if (number == '3') add_fields(W3{}, record, s[4], work);
        break;
    case 'H':
        if (number == '1') add_fields(H1{}, record, s[5], work);
        else if (number == '2') add_fields(H2{}, record, s[6], work);
        else if (number == '3') add_fields(H3{}, record, s[7], work);
        else if (number == '6') add_fields(H6{}, record, s[8], work);
        else if (number == '7') add_fields(H7{}, record, s[9], work);
        break;
    case 'L':
        if (number == '1') add_fields(L1{}, record, s[10], work);
        else if (number == '2') add_fields(L2{}, record, s[11], work);
        break;
    default:
        return;
    }
    ++work.forms;
}

// A line of `n` bytes (its line feed not counted) as a form: where it lies
// when it is long enough, else blank-padded.
void add_line(const char* line, std::size_t n, bool is_header, LeastWork& work) {
    if (is_header) return;
    if (n > 0 && line[n - 1] == '\r') --n;
    // A full record is read in place, without a copy. A shorter one must be padded, or its later
    // fields would take characters of the next line or from past the data read.
    if (n >= record_length) {
        add_form(line, work);
        return;
    }
    char padded[record_length];
    std::memset(padded, ' ', record_length);
    std::memcpy(padded, line, n);
    add_form(padded, work);
}

}  // namespace

void least_work_of_forms(const char* path, LeastWork& work) {
    static char buffer[1 << 16];
    // Starts each run from zero, so repeated runs do not add up and a file that cannot be opened
    // leaves an empty result.
    work = LeastWork{};
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    // One byte over the record leaves room for its carriage return; what a longer line has beyond
    // that is dropped.
    char carried[record_length + 1];  // the start of a line the last read cut
    std::size_t carried_n = 0;
    bool header = true;
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        const char* at = buffer;
        const char* const end = buffer + n;
        while (const void* nl = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
            const auto len = static_cast<std::size_t>(static_cast<const char*>(nl) - at);
            if (carried_n > 0) {
                // Joins the two parts of a cut line. With lines of 142 bytes a full block holds
                // 461 and 74 bytes more; the next block gives 67 before its line feed, 141
                // together, which just fills carried.
                const std::size_t more = std::min(len, sizeof carried - carried_n);
                std::memcpy(carried + carried_n, at, more);
                add_line(carried, carried_n + more, header, work);
                carried_n = 0;
            } else {
                add_line(at, len, header, work);
            }
            header = false;
            at = static_cast<const char*>(nl) + 1;
        }
        // Adds to what is already carried, since a short read may bring no line feed at all. Text
        // still carried at the end of the file is not counted as a form.
        const std::size_t rest = std::min(static_cast<std::size_t>(end - at), sizeof carried - carried_n);
        std::memcpy(carried + carried_n, at, rest);
        carried_n += rest;
    }
    ::close(fd);
}

}  // namespace bench
