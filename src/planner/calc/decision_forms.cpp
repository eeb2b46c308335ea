#include "planner/calc/decision_forms.hpp"

#include <iterator>
#include <optional>
#include <string>

#include "planner/calc/calc_notices.hpp"
#include "planner/calc/form_rules.hpp"
#include "planner/calc/forms_records.hpp"
#include "planner/data/form_fields.hpp"
#include "platform/files.hpp"

namespace planner {

namespace {

using Booking = void (*)(PlannerData&, FormReader&);

// The bookings of the own form codes, by code: one look-up and no branch
// on the letter, for it is made for every record.
struct BookingTable {
    static constexpr std::size_t numbers = 9;  // "1" to "9"
    Booking by_code[26 * numbers] = {};
    constexpr BookingTable() {
        using namespace form_rules;
        const Booking area[] = {book_a1, book_a2, book_a3};
        const Booking between[] = {book_w1, book_w2, book_w3};
        const Booking home[] = {book_h1, book_h2, book_h3, book_h4, book_h5, book_h6, book_h7};
        const Booking loan[] = {book_l1, book_l2};
        for (std::size_t n = 0; n < std::size(area); ++n) by_code[('A' - 'A') * numbers + n] = area[n];
        for (std::size_t n = 0; n < std::size(between); ++n) by_code[('W' - 'A') * numbers + n] = between[n];
        for (std::size_t n = 0; n < std::size(home); ++n) by_code[('H' - 'A') * numbers + n] = home[n];
        for (std::size_t n = 0; n < std::size(loan); ++n) by_code[('L' - 'A') * numbers + n] = loan[n];
    }
};
constexpr BookingTable booking_table;

// The booking of a form code ("A1" ... "L2"), or nullptr for a code that is
// not an own form.
Booking booking_of(std::string_view code) {
    if (code.size() != 2) return nullptr;
    const auto letter = static_cast<std::size_t>(static_cast<unsigned char>(code[0]) - 'A');
    const auto number = static_cast<std::size_t>(static_cast<unsigned char>(code[1]) - '1');
    if (letter >= 26 || number >= BookingTable::numbers) return nullptr;
    return booking_table.by_code[letter * BookingTable::numbers + number];
}

// Header (3I10, 16I3). The last record number, or nullopt when the header
// is unusable (then nothing is booked and the header values stay).
std::optional<int> read_header(PlannerData& m, const std::string& file, std::string_view record) {
    FormReader f(file, 1, record);
    const double last = f.integer(1, 10);
    const double period = f.integer(11, 20);
    const double company = f.integer(21, 30);
    const auto last_n = whole_number(last);
    const auto period_n = whole_number(period);
    const auto company_n = whole_number(company);
    if (f.ok() && !(last_n && period_n && company_n)) f.fail("the header numbers are too large");
    if (!f.ok()) {
        m.calc.skipped.note(f.describe());
        return std::nullopt;
    }
    m.calc.forms_period = *period_n;
    m.calc.forms_company = *company_n;
    for (int i = 1; i <= 16; ++i) {
        f.start_entry();
        const double code = f.integer(31 + 3 * (i - 1), 33 + 3 * (i - 1));
        m.calc.printer_codes(i) = f.ok() ? static_cast<int>(code) : 0;
    }
    if (f.had_problem()) m.calc.skipped.note(f.describe());
    return *last_n;
}

const Notice missing_forms{"No decision forms were found. Process is meaningless.", "Use DECPAD first."};

// Inside the loading loop too, where it runs once a record.
[[gnu::always_inline]] inline void book_form(PlannerData& model, std::string_view file_name, int record_number,
                                             std::string_view record) {
    const std::string_view code = record.size() >= 3 ? record.substr(1, 2) : std::string_view{};
    const Booking book = booking_of(code);
    if (book == nullptr) return;
    FormReader f(file_name, record_number, record);
    book(model, f);
    if (f.had_problem()) model.calc.skipped.note(f.describe());
}

}  // namespace

void book_decision_form(PlannerData& model, std::string_view file_name, int record_number,
                        std::string_view record) {
    book_form(model, file_name, record_number, record);
}

void load_decision_forms(PlannerData& model, Notices& notices) {
    load_forms_records(
        model.files.decision_forms.view(), decision_form_length, missing_forms, notices, model.calc.skipped,
        [&](const std::string& shown, std::string_view header) { return read_header(model, shown, header); },
        [&](const std::string& shown, int r, std::string_view record) { book_form(model, shown, r, record); });
}

}  // namespace planner
