// Reading the fixed-width fields of the forms files: Fw.d numbers (blanks
// ignored, a sign allowed, implied decimals when there is no point), Iw
// integers and one-letter texts, by 1-based positions as the layouts give
// them. A field that is not a number, or a value the data model has no
// place for, is remembered as the record's problem instead of being used.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace planner {

// Fw.d: blanks ignored, all blanks is 0, a leading sign allowed; without a
// decimal point the last `decimals` digits are the decimals.
std::optional<double> parse_fixed_number(std::string_view field, int decimals);
// Iw: like Fw.0, but a decimal point makes it not a number.
std::optional<double> parse_fixed_integer(std::string_view field);

// One record of a forms file, read field by field. Problems are kept, the
// first one described for the participant; `ok()` tells whether the current
// form (or the current entry, after `start_entry()`) is still bookable.
class FormReader {
public:
    FormReader(std::string_view file_name, int record_number, std::string_view text)
        : file_(file_name), record_(record_number), text_(text) {}

    double number(int first, int last, int decimals = 0);  // Fw.d
    double integer(int first, int last);                   // Iw
    char letter(int pos) const;                            // A1; blank past the end
    std::string_view text(int first, int last) const;      // Aw

    // Index checks: the index, or 0 after noting a problem.
    int area(double value);                 // 1..3
    int currency(double value);             // 1..5
    int slot(int area, int currency);       // the foreign-currency slot, never 0
    int product_letter(char letter);        // "X" 1, "Y" 2
    int product_number(double value);       // 1..2
    // Any other problem (a payment that is not a finite number, ...).
    void fail(std::string_view reason);

    bool ok() const { return !entry_failed_; }
    void start_entry() { entry_failed_ = false; }
    bool had_problem() const { return !problem_.empty(); }
    // "DECFOR.TXT record 7: currency 6 is not in use"
    std::string describe() const;

private:
    std::string_view field(int first, int last) const;
    std::string_view file_;
    int record_;
    std::string_view text_;
    std::string problem_;
    bool entry_failed_ = false;
};

// True for a finite loan or bond payment. A payment that no formula can
// give (a rate of -100% or beyond) is not booked: the form's problem is
// then that its interest rate gives no payment.
bool finite_payment(FormReader& f, double payment);

// The integer value of a whole number that fits, else nullopt.
std::optional<int> whole_number(double value);

}  // namespace planner
