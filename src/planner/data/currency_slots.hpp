// Which currency each area holds in its four foreign-currency slots: area a
// (1..3) has currency a as its own and the other four in slots 1..4.
#pragma once

namespace planner {

namespace currency_detail {

inline constexpr int foreign_currencies[3][4] = {{2, 3, 4, 5}, {1, 3, 4, 5}, {1, 2, 4, 5}};
inline constexpr int currency_slots[3][5] = {{0, 1, 2, 3, 4}, {1, 0, 2, 3, 4}, {1, 2, 0, 3, 4}};

// Kept out of line: the tables are looked up for nearly every form.
[[noreturn, gnu::cold, gnu::noinline]] void throw_outside(const char* what);

}  // namespace currency_detail

// The currency held in foreign-currency slot k (1..4) of area a (1..3).
inline int foreign_currency_table(int area, int slot) {
    if (area < 1 || area > 3 || slot < 1 || slot > 4)
        currency_detail::throw_outside("foreign currency slot outside the table");
    return currency_detail::foreign_currencies[area - 1][slot - 1];
}

// The inverse: 0 for the area's own currency, otherwise its slot.
// Only for area 1..3 and currency 1..5 (check outside data first).
inline int currency_slot_table(int area, int currency) {
    if (area < 1 || area > 3 || currency < 1 || currency > 5)
        currency_detail::throw_outside("currency slot outside the table");
    return currency_detail::currency_slots[area - 1][currency - 1];
}

}  // namespace planner
