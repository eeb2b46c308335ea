// Checks that several loan forms share, templated on where their fields
// stand: the three loan checks of the L1 form, which the L2 form repeats
// after its look-up, and the repayment checks of the H3 and H4 forms.
#pragma once

#include <array>

#include "planner/input/form_editor.hpp"

namespace planner {

template <int Lender, int Borrower>
constexpr std::array<FormStep, 3> loan_checks() {
    return {
        check([](EditorContext& c) { return c.whole(Lender) == c.whole(Borrower); },
              "THIS IS NOT AN INTRA-COMPANY TRANSACTION.", "FIRST,LENDER"),
        check([](EditorContext& c) { return c.whole(Lender) == c.own() && c.whole(Borrower) != 99; },
              "FORM SHOULD BE SUBMITTED AS A REGULAR FORM IN DECPAD", "FIRST,LENDER"),
        check([](EditorContext& c) { return c.whole(Lender) != c.own() && c.whole(Borrower) != c.own(); },
              "YOUR COMPANY IS NOT INVOLVED IN TRANSACTION.", "FIRST,LENDER"),
    };
}

template <int Repayment, int Principal, int FinalQuarter>
constexpr std::array<FormStep, 2> repayment_checks() {
    return {
        check([](EditorContext& c) { return c.amount(Repayment) > c.amount(Principal); },
              "REPAYMENT AMOUNT CANNOT BE LARGER THAN PRINCIPAL", "FIRST,REPAYMENT"),
        check([](EditorContext& c) { return c.whole(FinalQuarter) <= c.current_quarter(); },
              "REPAYMENT QUARTER MUST BE GREATER THEN CURRENT QUARTER", "FIRST,QFP"),
    };
}

}  // namespace planner
