// Print records and the amount field of the printed reports.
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
    // A record of text: a control byte in it is printed as "?".
    void record(std::string_view record);
    void empty_record() { record(" "); }
    // The printer code bytes, sent as they are on a line of their own.
    void printer_codes(std::string_view codes);
    // The bytes of the whole report, with the final CR LF.
    std::string close();

private:
    void put_record(char control, std::string_view text);
    std::string bytes_;
    bool first_ = true;
};

// The pages of a report's bytes: one for every new-page record.
int printed_pages(std::string_view report);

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

// An amount of the printed statements: F10.0, rounded half away from zero,
// the point written ("     1235."); 10 asterisks when it does not fit.
std::string amount_field(double value);

}  // namespace planner
