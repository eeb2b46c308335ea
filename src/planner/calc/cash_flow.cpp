/*
 * Runs the whole cash-flow calculation on one PlannerData, which the steps share and change in
 * place. The loaders first add the booked forms to the flow tables; then foreign balances are
 * worked out for the areas, then local ones, then the home office. The order matters, because
 * interest and conversions from one stage are booked as lines that the next stage totals. In the
 * flow tables side 1 holds receipts and also the balances derived from them, side 2 disbursements.
 * Notices are collected along the way and do not stop the work.
 */
#include "planner/calc/cash_flow.hpp"

#include "planner/calc/calc_notices.hpp"
#include "planner/calc/decision_forms.hpp"
#include "planner/calc/future_transactions.hpp"
#include "planner/calc/other_party_booking.hpp"

namespace planner {

namespace {

// The bookings add to the tables, so without this a second calculation would count them twice. The
// production units go too, because they are filled from the A2 forms.
void clear_results(PlannerData& m) {
    CalcState& calc = m.calc;
    calc.area_fx_flow.fill(0);
    calc.area_local_flow.fill(0);
    calc.area_final.fill(0);
    calc.home_flow.fill(0);
    calc.home_final.fill(0);
    calc.skipped.clear();
    m.company.production_units.fill(0);
}

void check_period(const PlannerData& m, Notices& notices) {
    // Data of period 6 belongs with forms for period 7. A mismatch adds a notice and the
    // calculation still runs to its end.
    if (m.company.current_period + 1 == m.calc.forms_period) return;
    notices.push_back({period_mismatch_text(m.company.current_period, m.calc.forms_period),
                       "Process is meaningless. Check DECPAD forms or ask Admin."});
}

void book_opening_foreign_positions(PlannerData& m) {
    auto& fx = m.calc.area_fx_flow;
    const CompanyData& d = m.company;
    for (int a = 1; a <= 3; ++a)
        for (int k = 1; k <= 4; ++k) {
            const int c = foreign_currency_table(a, k);
            fx(a, k, 1, 1) = d.holdings(a, c);
            fx(a, k, 1, 2) = d.receivables_due(a, c);
            fx(a, k, 2, 1) = d.payables_due(a, c);
        }
}

void total_foreign_position(CalcState& calc, int a, int k) {
    auto& fx = calc.area_fx_flow;
    for (int s = 1; s <= 2; ++s) {
        double sum = 0;
        for (int l = 1; l <= 10; ++l) sum += fx(a, k, s, l);
        fx(a, k, s, 11) = sum;
    }
    fx(a, k, 1, 12) = fx(a, k, 1, 11) - fx(a, k, 2, 11);
}

// Sells a positive balance for local currency or buys a negative one up.
void convert_foreign_balance(PlannerData& m, int a, int k) {
    auto& fx = m.calc.area_fx_flow;
    auto& local = m.calc.area_local_flow;
    const int c = foreign_currency_table(a, k);
    const double rate = m.company.exchange_rate(c, a);
    const double bal = fx(a, k, 1, 12);
    double t = 0;
    if (bal > 0) {
        t = bal;
        fx(a, k, 2, 6) += t;
        local(a, 1, 11) += rate * t;
    } else if (bal < 0) {
        t = 0.0 - bal;
        fx(a, k, 1, 7) += t;
        local(a, 2, 21) += rate * t;
    }
    local(a, 2, 9) += rate * m.company.exchange_commission_rate(a, c) * t / 100;
    fx(a, k, 1, 11) = 0;
    fx(a, k, 2, 11) = 0;
    total_foreign_position(m.calc, a, k);
}

void work_out_foreign_positions(PlannerData& m) {
    auto& fx = m.calc.area_fx_flow;
    for (int a = 1; a <= 3; ++a)
        for (int k = 1; k <= 4; ++k) {
            total_foreign_position(m.calc, a, k);
            if (m.company.auto_conversion(a) > 0) convert_foreign_balance(m, a, k);
            const int c = foreign_currency_table(a, k);
            const double bal = fx(a, k, 1, 12);
            fx(a, k, 1, 13) = bal > 0 ? m.company.positive_balance_rate(a, c) * bal / 100 : 0;
            fx(a, k, 1, 14) = bal + fx(a, k, 1, 13);
        }
}

void book_local_opening_and_estimates(PlannerData& m, int a) {
    auto& local = m.calc.area_local_flow;
    const CompanyData& d = m.company;
    const Estimates& e = m.estimates;
    local(a, 1, 1) = d.holdings(a, a);
    local(a, 1, 4) = d.govsec_maturing(a);
    local(a, 1, 6) = d.receivables_due(a, a);
    local(a, 2, 1) = d.supplier_credit_due(a);
    local(a, 2, 2) = e.ca_cost_estimate(1, a) + e.ca_cost_estimate(2, a);
    local(a, 2, 3) = e.fixed_factory_cost(1, a) + e.fixed_factory_cost(2, a);

    // The percentages that delay sales receipts on form A1 also delay production payments, so the
    // rest is what is paid in this period.
    const double cash_part = 100 - d.ap_ar_two_periods_pct(a) - d.ap_ar_one_period_pct(a);
    for (int p = 1; p <= 2; ++p)
        for (int k = 1; k <= 3; ++k) {
            const double x = d.production_units(1, k, p, a) * e.unit_production_cost(1, k, p, a) +
                             d.production_units(2, k, p, a) * e.unit_production_cost(2, k, p, a);
            local(a, 2, 4) += x * cash_part / 100;
        }

    local(a, 2, 5) = e.components_expediting_cost(a);
    local(a, 2, 6) = e.sales_expediting_cost(1, a) + e.sales_expediting_cost(2, a);
    local(a, 2, 7) = e.inventory_carrying_cost(1, a) + e.inventory_carrying_cost(2, a);
    local(a, 2, 10) = d.bank_loan_due(a);
    local(a, 2, 16) = d.payables_due(a, a);
}

void charge_negative_foreign_balances(PlannerData& m, int a) {
    const CompanyData& d = m.company;
    for (int k = 1; k <= 4; ++k) {
        const double bal = m.calc.area_fx_flow(a, k, 1, 12);
        if (!(bal < 0)) continue;
        const int c = foreign_currency_table(a, k);
        const double t = tiered_interest(0.0 - bal, d.negative_balance_break(a, c),
                                         d.negative_balance_low_rate(a, c),
                                         d.negative_balance_high_rate(a, c));
        m.calc.area_local_flow(a, 2, 22) += d.exchange_rate(c, a) * t;
    }
}

void work_out_local_balance(PlannerData& m, int a) {
    auto& local = m.calc.area_local_flow;
    const CompanyData& d = m.company;
    for (int s = 1; s <= 2; ++s) {
        double sum = 0;
        for (int l = 1; l <= 25; ++l) sum += local(a, s, l);
        local(a, s, 26) = sum;
    }
    const double bal = local(a, 1, 26) - local(a, 2, 26);
    local(a, 1, 27) = bal;
    local(a, 1, 28) = bal > 0 ? d.positive_balance_rate(a, a) * bal / 100 : 0;
    local(a, 1, 29) = bal > 0 ? 0
                              : tiered_interest(0.0 - bal, d.negative_balance_break(a, a),
                                                d.negative_balance_low_rate(a, a),
                                                d.negative_balance_high_rate(a, a));
    local(a, 1, 30) = local(a, 1, 27) + local(a, 1, 28) - local(a, 1, 29);
}

void work_out_area_final(PlannerData& m, int a) {
    auto& fin = m.calc.area_final;
    auto& local = m.calc.area_local_flow;
    const CompanyData& d = m.company;
    double total = 0;
    for (int c = 1; c <= 5; ++c) {
        // Slot 0 marks the area's own currency, which has no foreign slot and needs no exchange
        // rate.
        const int s = currency_slot_table(a, c);
        fin(a, c) = s == 0 ? local(a, 1, 30) : d.exchange_rate(c, a) * m.calc.area_fx_flow(a, s, 1, 14);
        total += fin(a, c);
    }
    fin(a, 6) = total;
    // Supplier credit covers a shortage exactly: a total of -400 takes 400 of credit, which leaves
    // final cash of 0. The interest goes into the amount owed in column 9, not into the cash.
    fin(a, 7) = fin(a, 6) <= 0 ? 0.0 - fin(a, 6) : 0;
    fin(a, 8) = fin(a, 7) > 0 ? tiered_interest(fin(a, 7), d.supplier_credit_break(a),
                                                d.supplier_credit_low_rate(a),
                                                d.supplier_credit_high_rate(a))
                              : 0;
    fin(a, 9) = fin(a, 7) + fin(a, 8);
    fin(a, 10) = fin(a, 6) + fin(a, 7);
    local(a, 1, 31) = fin(a, 7);
    local(a, 1, 32) = local(a, 1, 30) + local(a, 1, 31);
}

void work_out_local_currencies(PlannerData& m) {
    for (int a = 1; a <= 3; ++a) {
        book_local_opening_and_estimates(m, a);
        charge_negative_foreign_balances(m, a);
        m.calc.area_local_flow(a, 2, 23) = m.estimates.other_expenses(a);
        work_out_local_balance(m, a);
        work_out_area_final(m, a);
    }
}

void work_out_home_currency_columns(PlannerData& m) {
    auto& home = m.calc.home_flow;
    const CompanyData& d = m.company;
    home(4, 2, 17) = d.ho_payables_due;
    home(4, 2, 21) = m.estimates.market_research_estimate;
    for (int c = 1; c <= 5; ++c) {
        home(c, 1, 1) = d.ho_holdings(c);
        home(c, 1, 11) = d.ho_govsec_maturing(c);
        home(c, 1, 20) += m.estimates.licence_income_estimate(c);
        double in = 0;
        for (int l = 1; l <= 11; ++l) in += home(c, 1, l);
        home(c, 1, 26) = in + home(c, 1, 20);
        double out = 0;
        for (int l = 1; l <= 9; ++l) out += home(c, 2, l);
        home(c, 2, 26) = out + home(c, 2, 20) + home(c, 2, 21);
        const double bal = home(c, 1, 26) - home(c, 2, 26);
        home(c, 1, 27) = bal;
        home(c, 1, 28) = bal > 0 ? d.ho_positive_balance_rate(c) * bal / 100 : 0;
        home(c, 1, 29) = home(c, 1, 27) + home(c, 1, 28);
    }
    for (int c : {1, 2, 3, 5}) {
        const double bal = home(c, 1, 27);
        if (!(bal < 0)) continue;
        const double t = tiered_interest(0.0 - bal, d.ho_negative_balance_break(c),
                                         d.ho_negative_balance_low_rate(c),
                                         d.ho_negative_balance_high_rate(c));
        home(4, 2, 18) += d.exchange_rate(c, 4) * t;
    }
}

void work_out_home_office_currency(PlannerData& m) {
    auto& home = m.calc.home_flow;
    const CompanyData& d = m.company;
    home(4, 2, 19) = d.ho_supplier_credit_due;
    // Builds on the total from work_out_home_currency_columns, so that function must have run
    // first, and this one must run once.
    home(4, 1, 26) += home(4, 1, 12);
    for (int l = 12; l <= 19; ++l) home(4, 2, 26) += home(4, 2, l);
    const double bal = home(4, 1, 26) - home(4, 2, 26);
    home(4, 1, 27) = bal;
    if (bal < 0)
        home(4, 1, 28) = 0.0 - tiered_interest(0.0 - bal, d.ho_negative_balance_break(4),
                                               d.ho_negative_balance_low_rate(4),
                                               d.ho_negative_balance_high_rate(4));
    else
        home(4, 1, 28) = bal * d.ho_positive_balance_rate(4) / 100;
    home(4, 1, 29) = home(4, 1, 27) + home(4, 1, 28);
}

void work_out_home_final(PlannerData& m) {
    auto& fin = m.calc.home_final;
    auto& home = m.calc.home_flow;
    const CompanyData& d = m.company;
    double total = 0;
    for (int c = 1; c <= 5; ++c) {
        fin(c) = c == 4 ? home(4, 1, 29) : home(c, 1, 29) * d.exchange_rate(c, 4);
        total += fin(c);
    }
    fin(6) = total;
    if (fin(6) < d.ho_minimum_cash) {
        // With a minimum of 1000 and a total of 700, credit of 300 is taken and final cash becomes
        // 1000. Unlike an area, the home office is filled up to its minimum, not to 0.
        fin(7) = d.ho_minimum_cash - fin(6);
        fin(8) = tiered_interest(fin(7), d.ho_supplier_credit_break, d.ho_supplier_credit_low_rate,
                                 d.ho_supplier_credit_high_rate);
    } else {
        fin(7) = 0;
        fin(8) = 0;
    }
    fin(9) = fin(7) + fin(8);
    fin(10) = fin(6) + fin(7);
    home(4, 1, 30) = home(4, 1, 29) + fin(7);
}

}  // namespace

double tiered_interest(double x, double brk, double low_rate, double high_rate) {
    // At the break both formulas agree. With a break of 100 and rates of 5 and 10 percent, 150
    // costs 5 + 5 = 10.
    if (x < brk) return x * low_rate / 100;
    return brk * low_rate / 100 + (x - brk) * high_rate / 100;
}

Notices calculate_cash_flow(PlannerData& model) {
    Notices notices;
    clear_results(model);

    try {
        // Goes first because its header sets the company number and period that later steps
        // compare against.
        load_decision_forms(model, notices);
        load_future_transactions(model, notices);
        load_other_party_forms(model);
    } catch (const platform::FileError& error) {
        // With no notices to carry, the original error passes on unchanged. The tables may then
        // hold part of the bookings.
        if (notices.empty()) throw;
        throw CalculationStopped(error, std::move(notices));
    }
    note_skipped_records(model.calc.skipped, notices);

    check_period(model, notices);
    book_opening_foreign_positions(model);
    work_out_foreign_positions(model);
    work_out_local_currencies(model);
    work_out_home_currency_columns(model);
    work_out_home_office_currency(model);
    work_out_home_final(model);
    return notices;
}

}  // namespace planner
