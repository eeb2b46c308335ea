#include "planner/data/exchange_rates.hpp"

#include <cmath>

#include "shared/names.hpp"

namespace planner {

double round3(double x) { return std::trunc(x * 1000.0 + 0.5) / 1000.0; }

namespace {
// Values too far apart overflow their quotient; such a pair has no usable
// rate, as when one of them is missing.
double finite_or_zero(double x) { return std::isfinite(x) ? x : 0.0; }
}  // namespace

void build_exchange_rates(CompanyData& c) {
    const bool fifth = shared::currency5_in_use(c.extra_currency_count);
    const int n = fifth ? 5 : 4;
    Table<double, 5> v = c.currency_value;

    c.exchange_rate.fill(0.0);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            if (i == j) c.exchange_rate(i, j) = 1.0;
            else if (v(i) == 0.0 || v(j) == 0.0) c.exchange_rate(i, j) = 0.0;
            else c.exchange_rate(i, j) = finite_or_zero(round3(v(i) / v(j)));
        }

    // Relative to currency 1, unrounded where the rate is a quotient: the
    // rounded rate would drift on every save and lose small currencies.
    for (int i = 1; i <= 5; ++i) {
        if (i == 1) c.currency_value(i) = 1.0;
        else if (i <= n && v(i) != 0.0 && v(1) != 0.0) c.currency_value(i) = finite_or_zero(v(i) / v(1));
        else c.currency_value(i) = 0.0;
    }
}

}  // namespace planner
