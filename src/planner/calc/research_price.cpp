/*
 * Maps a study code to one of seven price classes and looks that class up in the company's price
 * table, so prices come from the company data while the grouping is fixed here.
 */
#include "planner/calc/research_price.hpp"

#include <cmath>

namespace planner {

namespace {

int price_class(int code) {
    switch (code) {
    case 1: case 2: case 20: case 81: return 1;
    case 23: case 79: case 80: return 2;
    case 6: case 13: case 18: case 21: case 22: case 24: case 26: return 3;
    case 3: case 5: case 14: case 17: case 27: case 78: return 4;
    case 9: case 19: case 30: return 5;
    case 4: case 8: case 10: case 25: case 29: case 76: case 77: return 6;
    case 7: case 11: case 12: case 15: case 16: case 28: case 40: return 7;
    default: break;
    }
    if (code >= 31 && code <= 49) return 3;  // 40 is class 7, above
    if ((code >= 51 && code <= 69 && code != 60) || (code >= 71 && code <= 75)) return 4;
    return 0;
}

}  // namespace

double market_research_price(const CompanyData& company, double code) {
    if (code > company.research_code_limit || code == 0.0) return -1.0;
    // NaN passes both tests above and is stopped here, since it never equals its own truncation;
    // the range keeps the cast to int defined.
    if (code != std::trunc(code) || code < 1 || code > 1000) return -1.0;
    const int k = price_class(static_cast<int>(code));
    return k == 0 ? -1.0 : company.research_price_class(k);
}

}  // namespace planner
