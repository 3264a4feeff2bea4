/*
 * Checks Random's integer ranges, unit values and sphere points over many draws from fixed seeds,
 * so the outcome does not vary from run to run.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <set>

namespace lt {
namespace {

TEST(Random, SameSeedGivesSameDrawsAndRangesStayHalfOpen) {
    Random a(42);
    Random b(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int x = a.Range(-2, 6);
        EXPECT_EQ(x, b.Range(-2, 6));
        EXPECT_GE(x, -2);
        EXPECT_LT(x, 6);
        seen.insert(x);
    }
    EXPECT_EQ(seen.size(), 8u);  // every value of [-2, 6) turns up
    // Equal bounds make [3, 3) empty; the bound itself comes back.
    EXPECT_EQ(a.Range(3, 3), 3);
}

TEST(Random, ValuesAndSpherePointsStayInTheirRanges) {
    Random r(7);
    for (int i = 0; i < 1000; ++i) {
        const float v = r.Value();
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
        EXPECT_LE(SqrLength(r.InsideUnitSphere()), 1.0f);
    }
}

}  // namespace
}  // namespace lt
