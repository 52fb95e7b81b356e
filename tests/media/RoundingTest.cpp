/*
 * Tables of values and expected results pin down the conversion of doubles to 32-bit integers,
 * clamping between two bounds and wrapping onto an axis, mostly at the edges of their ranges.
 */
#include "media/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

struct RoundingCase {
  double value;
  int32_t truncated;
  int32_t rounded;
};

// Out-of-range values and infinities stop at the nearest 32-bit bound, and NaN gives 0. Rounding
// takes 1.5 and 2.5 both to 2, while truncation drops the fraction towards zero, so -1.7 gives -1
// but rounds to -2.
TEST(Rounding, HalvesGoToEvenAndEveryValueStaysInside32Bits) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  const RoundingCase cases[] = {
      {0.5, 0, 0},
      {1.5, 1, 2},
      {2.5, 2, 2},
      {-2.5, -2, -2},
      {-1.7, -1, -2},
      {2147483647.9, kMax, kMax},
      {1e300, kMax, kMax},
      {-1e300, kMin, kMin},
      {std::numeric_limits<double>::infinity(), kMax, kMax},
      {std::nan(""), 0, 0},
  };
  for (const RoundingCase& c : cases) {
    EXPECT_EQ(TruncToInt(c.value), c.truncated) << c.value;
    EXPECT_EQ(RoundToInt(c.value), c.rounded) << c.value;
  }
}

// With the bounds crossed as 10 and 5, the lower one is applied first: 7 is below 10 and gives 10,
// while 12 passes it and is cut to 5.
TEST(ClampInt, ClampsAndAnswersABoundWhenTheyCross) {
  struct Case {
    int64_t value;
    int32_t lo, hi, expected;
  } cases[] = {
      {3, 0, 9, 3},
      {-1, 0, 9, 0},
      {10, 0, 9, 9},
      {0, 0, 9, 0},
      {9, 0, 9, 9},
      {7, 10, 5, 10},
      {12, 10, 5, 5},
      {INT32_MIN, -5, 5, -5},
      {INT32_MAX, -5, 5, 5},
      // A 64-bit sum beyond the 32-bit range still lands on its bound.
      {int64_t{INT32_MAX} + 1, 0, 999999, 999999},
      {int64_t{INT32_MIN} - 1, INT32_MIN, INT32_MAX, INT32_MIN},
      {INT64_MAX, INT32_MIN, INT32_MAX, INT32_MAX},
      {int64_t{1} << 32, -1, 1, 1},  // its low 32 bits are 0
  };
  for (const auto& c : cases)
    EXPECT_EQ(ClampInt(c.value, c.lo, c.hi), c.expected) << c.value << " " << c.lo << " " << c.hi;
}

// Negative values count back from the end: -11 on size 10 leaves a remainder of -1, which becomes
// 9. A size of zero or less gives 0.
TEST(WrapInt, BringsAnyValueOntoTheAxis) {
  struct Case {
    int64_t value, size;
    int32_t expected;
  } cases[] = {
      {0, 10, 0},
      {9, 10, 9},
      {10, 10, 0},
      {-1, 10, 9},
      {-10, 10, 0},
      {-11, 10, 9},
      {25, 10, 5},
      {5, 0, 0},
      {5, -3, 0},
      {INT64_MIN, 7, 6},
      {int64_t{INT32_MAX} * 3 + 1, INT32_MAX, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WrapInt(c.value, c.size), c.expected) << c.value << " " << c.size;
}

}  // namespace
