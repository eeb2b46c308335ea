// The pow linked into the programs gives the very double the shared math
// library gives, on the arguments the programs use and on the awkward ones.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "platform/static_pow.hpp"

namespace {

struct Args {
    double x, y;
};

// Same bits, or both NaN (whose payload the two need not share).
::testing::AssertionResult same_double(double got, double want, const Args& a) {
    if (std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(want) ||
        (std::isnan(got) && std::isnan(want)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pow(" << a.x << ", " << a.y << ") = " << got << ", the shared library "
                                         << want;
}

std::vector<Args> awkward_arguments() {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double tiny = std::numeric_limits<double>::denorm_min();
    return {{0, 0},     {-0.0, -1},  {0, -1},      {-0.0, 3},   {-2, 0.5},  {-2, 3},  {-2, -3},    {2, 1024},
            {2, -1075}, {10, 308},   {10, 309},    {10, -324},  {1, nan},   {nan, 0}, {nan, 1},    {inf, -1},
            {-inf, 3},  {-inf, 2},   {0.5, inf},   {2, -inf},   {tiny, 0.5}, {tiny, -1}, {1e308, 1e-3}, {-1, inf},
            {1.0000001, 1e10}, {0.9999999, -1e10}};
}

// The programs' own arguments: powers of ten for decimals and charts, and
// (1 + rate) to the minus number of periods for loan payments.
std::vector<Args> programs_arguments() {
    std::vector<Args> args;
    for (int k = -30; k <= 30; ++k) args.push_back({10.0, static_cast<double>(k)});
    for (int rate = 0; rate <= 3000; rate += 7)
        for (int periods = 1; periods <= 120; periods += 13) args.push_back({1 + rate / 10000.0, -double(periods)});
    return args;
}

std::vector<Args> random_arguments() {
    std::mt19937_64 random(20261225);
    std::uniform_real_distribution<double> base(0, 1e6), exponent(-60, 60), near_one(0.5, 2);
    std::vector<Args> args;
    for (int i = 0; i < 100000; ++i) args.push_back({base(random), exponent(random)});
    for (int i = 0; i < 100000; ++i) args.push_back({near_one(random), exponent(random) * 10});
    for (int i = 0; i < 1000; ++i) args.push_back({std::bit_cast<double>(random()), std::bit_cast<double>(random())});
    return args;
}

TEST(StaticPow, GivesTheSharedLibrarysDoubleEverywhere) {
    const platform::PowFunction shared = platform::shared_library_pow();
    const platform::PowFunction chosen = platform::chosen_pow();
    for (const auto& set : {awkward_arguments(), programs_arguments(), random_arguments()}) {
        for (const Args& a : set) {
            ASSERT_TRUE(same_double(chosen(a.x, a.y), shared(a.x, a.y), a));
            // What the programs call: std::pow, through the function linked in.
            volatile double x = a.x, y = a.y;
            ASSERT_TRUE(same_double(std::pow(x, y), shared(a.x, a.y), a));
        }
    }
}

TEST(StaticPow, SetsErrnoAsTheSharedLibraryDoes) {
    const platform::PowFunction shared = platform::shared_library_pow();
    for (const Args& a : awkward_arguments()) {
        errno = 0;
        volatile double x = a.x, y = a.y;
        (void)std::pow(x, y);
        const int linked = errno;
        errno = 0;
        (void)shared(a.x, a.y);
        EXPECT_EQ(linked, errno) << "pow(" << a.x << ", " << a.y << ")";
    }
}

}  // namespace
