// Print records and the fixed-width fields of the printed reports.
//
// Every print record begins with a carriage-control character that is not
// printed but says how the paper moves before the rest of the record:
//   ' '  next line          CR LF
//   '0'  skip a line        CR LF CR LF
//   '1'  new page           CR LF FF BS blank CR
// Right after the printer is opened a blank sends nothing and a '0' one
// CR LF; the paper already stands at the start of a line. Closing sends a
// final CR LF.
#pragma once

#include <string>
#include <string_view>

namespace planner {

inline constexpr int print_positions = 132;

// One report's bytes, from opening the printer to closing it.
class PrintUnit {
public:
    void record(std::string_view record);
    void empty_record() { record(" "); }
    // The bytes of the whole report, with the final CR LF.
    std::string close();

private:
    std::string bytes_;
    bool first_ = true;
};

// A 132-position print line filled by position (1-based), blank elsewhere.
class PrintLine {
public:
    PrintLine() : chars_(print_positions, ' ') {}
    // Text from `position` on; whatever passes position 132 is cut.
    void put(int position, std::string_view text);
    // The record: carriage control, then the 132 positions.
    std::string record(char control) const { return control + chars_; }

private:
    std::string chars_;
};

// `text` left-aligned in `width` positions, blank-padded or cut.
std::string left_field(std::string_view text, std::size_t width);
// `text` without its trailing blanks, right-aligned in `width` positions.
std::string right_field(std::string_view text, std::size_t width);
// An integer right-aligned in `width` positions with at least `min_digits`
// digits (leading zeros); asterisks when it does not fit.
std::string integer_field(long long value, int width, int min_digits = 1);
// An amount rounded to a whole number, right-aligned in 10 positions and
// followed by the decimal point ("     1235."); 10 asterisks when it does
// not fit.
std::string amount_field(double value);

}  // namespace planner
