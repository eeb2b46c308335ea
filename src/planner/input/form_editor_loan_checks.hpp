// The three loan checks of the L1 form, which the L2 form repeats after
// its look-up; templated on where the lender and borrower fields stand.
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

}  // namespace planner
