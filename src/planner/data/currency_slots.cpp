#include "planner/data/currency_slots.hpp"

#include "shared/table.hpp"

namespace planner {

namespace {

constexpr int foreign_currencies[3][4] = {{2, 3, 4, 5}, {1, 3, 4, 5}, {1, 2, 4, 5}};
constexpr int currency_slots[3][5] = {{0, 1, 2, 3, 4}, {1, 0, 2, 3, 4}, {1, 2, 0, 3, 4}};

}  // namespace

int foreign_currency_table(int area, int slot) {
    if (area < 1 || area > 3 || slot < 1 || slot > 4)
        throw shared::IndexError("foreign currency slot outside the table");
    return foreign_currencies[area - 1][slot - 1];
}

int currency_slot_table(int area, int currency) {
    if (area < 1 || area > 3 || currency < 1 || currency > 5)
        throw shared::IndexError("currency slot outside the table");
    return currency_slots[area - 1][currency - 1];
}

}  // namespace planner
