#pragma once

#include <cstdint>

#include "media/Rounding.h"

// Percent of a value, and an amount on top: the product is taken before the division, which
// truncates.
inline int32_t PercentOf(int32_t value, int32_t percent, int32_t plus = 0) {
  return SaturateToInt(int64_t{value} * percent / 100 + plus);
}

// A script branch's comparison by its operator number: 0 equal, 1 at least, 2 at most,
// 3 greater, 4 less, 5 not equal; any other number never holds.
inline bool CompareByOperator(int32_t left, int32_t right, int32_t mode) {
  switch (mode) {
    case 0:
      return left == right;
    case 1:
      return left >= right;
    case 2:
      return left <= right;
    case 3:
      return left > right;
    case 4:
      return left < right;
    case 5:
      return left != right;
  }
  return false;
}
