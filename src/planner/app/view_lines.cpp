#include "planner/app/view_lines.hpp"

#include <array>

#include "planner/calc/cash_flow.hpp"

namespace planner {

// Balance is returned after the switch, so a value outside the enumerators also gives "BALANCE".
std::string_view kind_title(ViewKind kind) {
    switch (kind) {
        case ViewKind::receipts: return "RECEIPTS";
        case ViewKind::disbursements: return "DISBURSEMENTS";
        case ViewKind::balance: break;
    }
    return "BALANCE";
}

namespace {

using enum NamePlace;

constexpr std::array<ViewRow, 12> area_own_receipts{{
    {"Initial Holdings", 1, 1},
    {"Consumer Sales (cash part)", 1, 2},
    {"Area Bank Loan", 1, 3},
    {"Government Securities, last period", 1, 4},
    {"Interest on Government Securities", 1, 5},
    {"Accounts Receivable, for this period", 1, 6},
    {"Local Currency From Home Office", 1, 7},
    {"Industrial Sales", 1, 8},
    {"Services Payments IN", 1, 9},
    {"Plants to be sold", 1, 10},
    {"Foreign Currency sold", 1, 11},
    {"INITIAL HOLDINGS+RECEIPTS", 1, 26},
}};

constexpr std::array<ViewRow, 24> area_own_disbursements{{
    {"Supplier Credit from last period", 2, 1},
    {"Commercial & Administrative Expense", 2, 2},
    {"Fixed Cost of Plants", 2, 3},
    {"Production Costs (cash part)", 2, 4},
    {"Component Expediting Expense", 2, 5},
    {"Sales Expediting Expense (only intercompany)", 2, 6},
    {"Inventory Cost", 2, 7},
    {"Transfer Cost", 2, 8},
    {"Exchange Commission to be Paid", 2, 9},
    {"Area Bank Loan from last period", 2, 10},
    {"Advertising", 2, 11},
    {"New Plants under construction", 2, 12},
    {"Methods Improvements", 2, 13},
    {"Area Government Securities", 2, 14},
    {"Local Bank interest to be paid", 2, 15},
    {"Accounts Payable, to be paid this period", 2, 16},
    {"To Home Office or Repatriation on form A3", 2, 17},
    {"Industrial Purchases", 2, 18},
    {"Service Payments OUT", 2, 19},
    {"Plants to be Purchased (Intercompany)", 2, 20},
    {"Foreign Currency purchased", 2, 21},
    {"Interest Paid on Negative foreign currency balance", 2, 22},
    {"Other Expenses (for contingencies)", 2, 23},
    {"TOTAL DISBURSEMENTS", 2, 26},
}};

constexpr std::array<ViewRow, 6> area_own_balance{{
    {"Balance before interest", 1, 27},
    {"Interest on Positive Balance", 1, 28},
    {"Interest on Negative Balance", 1, 29},
    {"Balance before Supplier Credit", 1, 30},
    {"Supplier Credit, principal", 1, 31},
    {"FINAL BALANCE FOR THIS CURRENCY", 1, 32},
}};

constexpr std::array<ViewRow, 8> area_other_receipts{{
    {"Initial Holdings", 1, 1},
    {"Accounts Receivable, for this period", 1, 2},
    {"From Home Office - Transfers", 1, 3},
    {"Industrial Sales", 1, 4},
    {"Services Payments IN", 1, 5},
    {"Plants to be sold", 1, 6},
    {" purchase", 1, 7, before},
    {"INITIAL HOLDINGS+RECEIPTS", 1, 11},
}};

constexpr std::array<ViewRow, 7> area_other_disbursements{{
    {"Accounts Payable, to be paid this period", 2, 1},
    {"To Home Office or Repatriation", 2, 2},
    {"Industrial Purchases", 2, 3},
    {"Service Payments OUT", 2, 4},
    {"Plants to be purchased (Intercompany)", 2, 5},
    {" sale", 2, 6, before},
    {"TOTAL DISBURSEMENTS", 2, 11},
}};

constexpr std::array<ViewRow, 3> area_other_balance{{
    {"Balance before interest", 1, 12},
    {"Interest on Positive Balance", 1, 13},
    {"FINAL BALANCE FOR ", 1, 14, after},
}};

constexpr std::array<ViewRow, 13> home_own_receipts{{
    {"Initial Holdings", 1, 1},
    {"Repatriation or To Home Office from Areas", 1, 2},
    {"Interests on Government Securities", 1, 3},
    {"Bonds Issued", 1, 4},
    {"Bank Loans", 1, 5},
    {"Payments received from Inter-Company Loans", 1, 6},
    {"Payments IN from Hedging", 1, 7},
    {"Services Payments IN", 1, 8},
    {"Inter-Company Loans (Borrowing)", 1, 10},
    {"Last period Government Securities", 1, 11},
    {"From Currency sold in W3", 1, 12},
    {"License Income", 1, 20},
    {"INITIAL HOLDINGS+RECEIPTS", 1, 26},
}};

constexpr std::array<ViewRow, 18> home_own_disbursements{{
    {"From Home Office to Areas", 2, 2},
    {"Investment in Government Securities", 2, 3},
    {"Payments on Bonds", 2, 4},
    {"Payments on Loans", 2, 5},
    {"Inter-Company Loans (Lending)", 2, 6},
    {"Payments OUT from Hedging", 2, 7},
    {"Services Payments OUT", 2, 8},
    {"Foreign Currency purchased", 2, 12},
    {"License Expense", 2, 20},
    {"Exchange Commission to be Paid", 2, 13},
    {"Research and Development for X and Y", 2, 14},
    {"Market Research & Special Services, from H1", 2, 15},
    {"Obligatory Market Research (not included in H1)", 2, 21},
    {"Dividends to be Paid", 2, 16},
    {"Account Payable, to be paid this period", 2, 17},
    {"Interest Paid on Negative foreign currency balance", 2, 18},
    {"Supplier Credit from last period", 2, 19},
    {"TOTAL DISBURSEMENTS", 2, 26},
}};

// In a currency other than its own the home office buys that currency on
// receipts row 11, and its disbursements are the first seven rows of the
// home-office currency, the sale of the currency, licences and the total.
constexpr std::array<ViewRow, 13> home_other_receipts = [] {
    std::array<ViewRow, 13> rows = home_own_receipts;
    rows[10] = {" purchase", 1, 9, before};
    return rows;
}();

constexpr std::array<ViewRow, 10> home_other_disbursements = [] {
    std::array<ViewRow, 10> rows{};
    for (std::size_t i = 0; i < 7; ++i) rows[i] = home_own_disbursements[i];
    rows[7] = {" sale", 2, 9, before};
    rows[8] = {"License Expense", 2, 20};
    rows[9] = {"TOTAL DISBURSEMENTS", 2, 26};
    return rows;
}();

constexpr std::array<ViewRow, 5> home_own_balance{{
    {"Balance before interest", 1, 27},
    {"Interest on Balance", 1, 28},
    {"Balance before Supplier Credit", 1, 29},
    {"Supplier Credit, principal", 0, 7},
    {"Final Balance for Home Office currency", 1, 30},
}};

constexpr std::array<ViewRow, 3> home_other_balance{{
    {"Balance before interest", 1, 27},
    {"Interest on Balance", 1, 28},
    {"FINAL BALANCE FOR ", 1, 29, after},
}};

// Rows 1..5 take the name of currency 1..5 (the row number).
constexpr std::array<ViewRow, 10> final_results{{
    {"Value of Holdings Currency: ", 0, 1, after},
    {"Value of Holdings Currency: ", 0, 2, after},
    {"Value of Holdings Currency: ", 0, 3, after},
    {"Value of Holdings Currency: ", 0, 4, after},
    {"Value of Holdings Currency: ", 0, 5, after},
    {"Total Cash before Supplier Credit", 0, 6},
    {"Supplier Credit", 0, 7},
    {"Interest on Supplier Credit (to be paid next Q.)", 0, 8},
    {"Total Supplier Credit", 0, 9},
    {"FINAL CASH", 0, 10},
}};

constexpr int home_currency = 4;

// Calls `value` once for each row with the row itself, so each view decides which result table the
// side and line refer to. The count returned is also the number of the last line filled.
template <typename Value>
int fill_rows(std::span<const ViewRow> rows, const shared::NameTable& names, int currency,
              ListBuffer& list, Value value) {
    int i = 0;
    for (const ViewRow& row : rows) {
        ++i;
        list.caption(i) = view_caption(row, names, currency);
        list.value(i) = value(row);
    }
    return i;
}

// The final results name currency 1..5 on rows 1..5.
template <typename Value>
int fill_final_rows(const shared::NameTable& names, ListBuffer& list, Value value) {
    int i = 0;
    for (const ViewRow& row : final_results) {
        ++i;
        // Row 3 passes 3 and so gets the name of currency 3. Rows 6 to 10 pass 0, which is never
        // looked up because their captions have no name.
        list.caption(i) = view_caption(row, names, row.name == NamePlace::none ? 0 : row.line);
        list.value(i) = value(row);
    }
    return i;
}

}  // namespace

// The spans point at constant tables that live as long as the program, so callers may keep them.
std::span<const ViewRow> area_own_rows(ViewKind kind) {
    switch (kind) {
        case ViewKind::receipts: return area_own_receipts;
        case ViewKind::disbursements: return area_own_disbursements;
        case ViewKind::balance: break;
    }
    return area_own_balance;
}

// No currency is needed: all currencies other than the area's own share these tables, and only the
// composed captions differ.
std::span<const ViewRow> area_other_rows(ViewKind kind) {
    switch (kind) {
        case ViewKind::receipts: return area_other_receipts;
        case ViewKind::disbursements: return area_other_disbursements;
        case ViewKind::balance: break;
    }
    return area_other_balance;
}

// Expects a real currency number. A 0 would count as a currency other than the home office's and
// pick the wrong tables, so fill_home_lines replaces it first.
std::span<const ViewRow> home_rows(int currency, ViewKind kind) {
    const bool own = currency == home_currency;
    switch (kind) {
        case ViewKind::receipts: return own ? std::span<const ViewRow>(home_own_receipts)
                                            : std::span<const ViewRow>(home_other_receipts);
        case ViewKind::disbursements:
            // The two tables have different sizes, 18 and 10 rows, and so different types; the
            // explicit spans give both branches one type.
            return own ? std::span<const ViewRow>(home_own_disbursements)
                       : std::span<const ViewRow>(home_other_disbursements);
        case ViewKind::balance: break;
    }
    return own ? std::span<const ViewRow>(home_own_balance)
               : std::span<const ViewRow>(home_other_balance);
}

std::span<const ViewRow> final_rows() { return final_results; }

// `currency` is looked up only for a composed caption, so rows without a name accept any number, 0
// included.
ListCaption view_caption(const ViewRow& row, const shared::NameTable& names, int currency) {
    switch (row.name) {
        case NamePlace::before: return ListCaption(names.currency(currency) + std::string(row.text));
        case NamePlace::after: return ListCaption(std::string(row.text) + names.currency(currency));
        case NamePlace::none: break;
    }
    return ListCaption(row.text);
}

int fill_area_own_lines(const PlannerModel& model, int area, ViewKind kind, ListBuffer& list) {
    // The area number also serves as the currency number, since an area's own currency has the
    // same number.
    return fill_rows(area_own_rows(kind), model.names, area, list, [&](const ViewRow& r) {
        return model.calc.area_local_flow(area, r.side, r.line);
    });
}

int fill_area_other_lines(const PlannerModel& model, int area, int currency, ViewKind kind,
                          ListBuffer& list) {
    // The foreign-currency flow of an area is indexed by slot, not by currency number, and the
    // slot depends on the area. Callers send the area's own currency to fill_area_own_lines
    // instead.
    const int slot = currency_slot_table(area, currency);
    return fill_rows(area_other_rows(kind), model.names, currency, list, [&](const ViewRow& r) {
        return model.calc.area_fx_flow(area, slot, r.side, r.line);
    });
}

int fill_area_final_lines(const PlannerModel& model, int area, ListBuffer& list) {
    return fill_final_rows(model.names, list,
                           [&](const ViewRow& r) { return model.calc.area_final(area, r.line); });
}

int fill_home_lines(const PlannerModel& model, int currency, ViewKind kind, ListBuffer& list) {
    // From here on `c` is 1 to 5, as the table choice, the caption names and the flow lookup need.
    const int c = currency == 0 ? home_currency : currency;
    return fill_rows(home_rows(c, kind), model.names, c, list, [&](const ViewRow& r) {
        // Side 0 is the supplier credit row of the home-office balance; its line counts in the
        // final results, not in the flow of currency `c`.
        return r.side == 0 ? model.calc.home_final(r.line) : model.calc.home_flow(c, r.side, r.line);
    });
}

int fill_home_final_lines(const PlannerModel& model, ListBuffer& list) {
    return fill_final_rows(model.names, list,
                           [&](const ViewRow& r) { return model.calc.home_final(r.line); });
}

}  // namespace planner
