// The random source: the two range forms the game relies on, and replay by seed.
#include <gtest/gtest.h>

#include <set>

#include "engine/random.h"

namespace qv {
namespace {

TEST(Random, IntegerRangeCoversLoToHiMinusOneAndNeverHi) {
  const struct { int lo, hi; } cases[] = {{1, 7}, {0, 2}, {-3, 3}, {5, 6}, {0, 100}};
  Random random(42);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.lo << ", " << c.hi << ")");
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i) {
      const int v = random.range(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LT(v, c.hi);
      seen.insert(v);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.hi - c.lo));
  }
}

TEST(Random, EmptyIntegerRangeGivesItsLowerBound) {
  Random random(1);
  EXPECT_EQ(random.range(4, 4), 4);
  EXPECT_EQ(random.range(9, 2), 9);
}

TEST(Random, FullIntRangeStaysInBounds) {
  Random random(3);
  bool negative = false, positive = false;
  for (int i = 0; i < 1000; ++i) {
    const int v = random.range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    ASSERT_LT(v, std::numeric_limits<int>::max());
    negative = negative || v < 0;
    positive = positive || v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(Random, RealRangeStaysInsideBothBounds) {
  const struct {
    float lo, hi;
  } cases[] = {{0, 1}, {0.1f, 0.7f}, {-2.5f, -1.25f}, {100, 100.001f}, {-0.3f, 0.9f}, {3, 3}};
  Random random(7);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.lo << ", " << c.hi << "]");
    float smallest = c.hi, largest = c.lo;
    for (int i = 0; i < 200000; ++i) {
      const float v = random.range(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LE(v, c.hi);
      smallest = std::min(smallest, v);
      largest = std::max(largest, v);
    }
    // Spread over the whole range, not stuck in one part of it.
    EXPECT_LE(smallest, c.lo + (c.hi - c.lo) * 0.01f);
    EXPECT_GE(largest, c.hi - (c.hi - c.lo) * 0.01f);
  }
}

TEST(Random, RealRangeNeverRoundsPastItsUpperBound) {
  // value01 is [0, 1], ends included; for some bounds lo + (hi - lo) * v rounds
  // above hi when v is the largest float below 1 or 1 itself. With seed 11 the
  // draw numbered 25 314 540 is such a value for these bounds.
  const float lo = -82.9911575f, hi = 65.9206696f;
  Random random(11);
  for (int i = 0; i < 25314541; ++i) {
    const float v = random.range(lo, hi);
    if (v > hi || v < lo) FAIL() << "draw " << i << " gave " << v;
  }
}

TEST(Random, SameSeedGivesTheSameSequenceAndReseedStartsItAgain) {
  Random a(2024), b(2024), c(2025);
  std::vector<int> first;
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const int x = a.range(0, 1000);
    first.push_back(x);
    EXPECT_EQ(x, b.range(0, 1000));
    differs = differs || x != c.range(0, 1000);
  }
  EXPECT_TRUE(differs);
  a.reseed(2024);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.range(0, 1000), first[i]);
}

}  // namespace
}  // namespace qv
