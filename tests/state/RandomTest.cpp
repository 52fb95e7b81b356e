/*
 * Checks that Random(n) repeats for equal seeds, stays within 0 to n - 1 and gives 0 for empty,
 * negative or single-value ranges.
 */
#include "state/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Reseeds on each call, so two calls with equal arguments must match whatever was drawn before.
std::vector<int32_t> draws(uint64_t seed, int32_t n, int count) {
  RandomSeed(seed);
  std::vector<int32_t> values;
  for (int i = 0; i < count; ++i) values.push_back(Random(n));
  return values;
}

TEST(Random, SameSeedRepeatsTheSequence) {
  EXPECT_EQ(draws(42, 1000, 50), draws(42, 1000, 50));
  EXPECT_NE(draws(42, 1000, 50), draws(43, 1000, 50));
}

TEST(Random, StaysInRangeAndReachesBothEnds) {
  RandomSeed(7);
  bool sawLow = false;
  bool sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    const int32_t value = Random(3);
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 3);
    sawLow |= value == 0;
    sawHigh |= value == 2;
  }
  EXPECT_TRUE(sawLow && sawHigh);
}

TEST(Random, EmptyOrNegativeRangeGivesZero) {
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
  EXPECT_EQ(Random(1), 0);
}

}  // namespace
