// Which currency each area holds in its four foreign-currency slots: area a
// (1..3) has currency a as its own and the other four in slots 1..4.
#pragma once

namespace planner {

// The currency held in foreign-currency slot k (1..4) of area a (1..3).
int foreign_currency_table(int area, int slot);
// The inverse: 0 for the area's own currency, otherwise its slot.
// Only for area 1..3 and currency 1..5 (check outside data first).
int currency_slot_table(int area, int currency);

}  // namespace planner
