/*
 * Prices a study by mapping its code through a compile-time class table and asking the company
 * data for that class's price. A code without a price gives -1.0. The estimate is filled by
 * pricing the ten obligatory codes through that same lookup, and only while it is still zero.
 */
#include "planner/data/market_research.hpp"

#include <array>
#include <cmath>

namespace planner {

namespace {

// Price class of each study code 1..81; 0 where a code has none.
constexpr std::array<int, 82> research_classes = [] {
    std::array<int, 82> k{};
    auto set = [&](int cls, std::initializer_list<int> codes) {
        for (int c : codes) k[static_cast<std::size_t>(c)] = cls;
    };
    auto range = [&](int cls, int from, int to, int except) {
        for (int c = from; c <= to; ++c)
            if (c != except) k[static_cast<std::size_t>(c)] = cls;
    };
    set(1, {1, 2, 20, 81});
    set(2, {23, 79, 80});
    set(3, {6, 13, 18, 21, 22, 24, 26});
    range(3, 31, 49, 40);
    set(4, {3, 5, 14, 17, 27, 78});
    range(4, 51, 69, 60);
    // The exception 0 lies outside 71 to 75, so nothing is skipped here. Codes 50, 60 and 70 keep
    // class 0 and so have no price.
    range(4, 71, 75, 0);
    set(5, {9, 19, 30});
    set(6, {4, 8, 10, 25, 29, 76, 77});
    set(7, {7, 11, 12, 15, 16, 28, 40});
    return k;
}();

}  // namespace

double market_research_price(const CompanyData& company, double code) {
    if (code > company.research_code_limit || code == 0.0) return -1.0;
    // Only whole codes of the class table have a price (this also rules out NaN).
    if (!(code >= 1.0 && code < static_cast<double>(research_classes.size())) || std::floor(code) != code) return -1.0;
    const int k = research_classes[static_cast<std::size_t>(code)];
    if (k == 0) return -1.0;
    return company.research_price_class(k);
}

void fill_market_research_estimate(const CompanyData& company, Estimates& estimates) {
    if (estimates.market_research_estimate != 0.0) return;
    double sum = 0.0;
    for (int i = 1; i <= 10; ++i) {
        const double code = company.obligatory_research_codes(i);
        if (code == 0.0) continue;
        const double price = market_research_price(company, code);
        // An unpriced code comes back as -1.0, which would lower the sum if it were added.
        if (price > 0.0) sum += price;
    }
    estimates.market_research_estimate = sum;
}

}  // namespace planner
