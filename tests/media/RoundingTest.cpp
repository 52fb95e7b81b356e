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

}  // namespace
