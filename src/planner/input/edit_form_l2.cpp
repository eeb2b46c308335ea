#include <algorithm>
#include <cmath>
#include <string>

#include "planner/data/form_fields.hpp"
#include "planner/data/other_forms_file.hpp"
#include "planner/input/form_editor_loan_checks.hpp"
#include "planner/input/other_forms_editors.hpp"
#include "platform/files.hpp"
#include "platform/text_records.hpp"

namespace planner {

namespace {

constexpr std::size_t future_record_length = 190;

// V1..V15 of a DECFOR.FUT record, F12.2 from position 11 on.
std::optional<double> future_value(std::string_view record, int k) {
    const std::size_t at = 10 + 12 * static_cast<std::size_t>(k - 1);
    return parse_fixed_number(record.substr(at, 12), 2);
}

// Searches DECFOR.FUT for the first "FL1 " record whose reference is REFER.
// A missing file holds no loan, so the form cannot be stored.
MatchedLoan find_l1_loan(const PlannerModel& model, int refer) {
    MatchedLoan loan;
    const std::string name = forms_file_display_name(model.files.future_transactions.view());
    std::optional<platform::TextRecordFile> opened = platform::TextRecordFile::open_if_present(name, future_record_length);
    if (!opened) return loan;
    platform::TextRecordFile& file = *opened;
    const std::optional<std::string_view> header = file.next();
    std::optional<int> last = header ? parse_iw(header->substr(0, 10)) : std::nullopt;
    if (!last) return loan;
    for (int k = 2; k <= *last; ++k) {
        const std::optional<std::string_view> record = file.next();
        if (!record) break;  // the count points past the end of the file
        if (record->substr(0, 4) != "FL1 ") continue;
        std::optional<double> reference = future_value(*record, 6);
        if (!reference || *reference != static_cast<double>(refer)) continue;
        auto v1 = future_value(*record, 1), v2 = future_value(*record, 2);
        auto v3 = future_value(*record, 3), v5 = future_value(*record, 5);
        if (!v1 || !v2 || !v3 || !v5) continue;
        loan = {true, *v1, *v2, *v3, *v5};
        break;
    }
    return loan;
}

bool no_loan_with_reference(EditorContext& c) {
    c.loan = find_l1_loan(c.model, c.whole(l2::refer));
    return !c.loan.found;
}

// Exactly the balance is allowed; the margin only absorbs the rounding of
// thousands typed with decimals (12.345 × 1000 need not be 12345 exactly).
bool amortization_above_balance(EditorContext& c) {
    const double amortization = c.amount(l2::amount) * 1000;
    return amortization > c.loan.balance + 1e-9 * std::max(1.0, std::fabs(c.loan.balance));
}

constexpr ChoiceList lists[] = {ChoiceList::currencies};
constexpr auto loan = loan_checks<l2::lender, l2::borrower>();

// Each field is read and tested in turn.
const FormStep steps[] = {
    recover(l2::refer),
    check(no_loan_with_reference, "NO L1 WITH THIS REFERENCE NUMBER WAS FOUND FOR YOUR CO.", "FIRST,REFER"),
    recover(l2::lender),
    check([](EditorContext& c) { return static_cast<double>(c.whole(l2::lender)) != c.loan.lender; },
          "NO MATCH BETWEEN ISSUING COMPANY IN L1 AND THIS L2 FORM", "FIRST,LENDER"),
    recover(l2::borrower),
    check([](EditorContext& c) { return static_cast<double>(c.whole(l2::borrower)) != c.loan.borrower; },
          "NO MATCH BETWEEN RECEIVING COMPANY IN L1 AND THIS L2 FORM", "FIRST,BORROWER"),
    recover(l2::curr),
    check([](EditorContext& c) { return static_cast<double>(c.whole(l2::curr)) != c.loan.currency; },
          "NO MATCH BETWEEN CURRENCY IN L1 AND IN THIS L2 FORM", "FIRST,CURR"),
    recover(l2::amount),
    check(amortization_above_balance,
          "AMORTIZATION IS GREATER THAN BALANCE.", "FIRST,AMOUNT"),
    recover(l2::interest),
    loan[0],
    loan[1],
    loan[2],
};

}  // namespace

void edit_form_l2(PlannerModel& model, channel::Channel& ch, int& r) {
    static const FormEditorSpec recipe{form_catalogue()[8], lists, "", false, steps};
    run_form_editor(recipe, model, ch, r);
}

}  // namespace planner
