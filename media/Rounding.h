#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// Trunc and Round (halves to the even neighbour) of the drawing and game formulas, kept inside
// the 32-bit range so that any zoom a caller passes or a value read from a damaged save cannot
// overflow; NaN gives 0.
inline int32_t TruncToInt(double Value) {
  if (std::isnan(Value)) return 0;
  return static_cast<int32_t>(std::clamp(std::trunc(Value), -2147483648.0, 2147483647.0));
}

inline int32_t RoundToInt(double Value) {
  if (std::isnan(Value)) return 0;
  return static_cast<int32_t>(std::clamp(std::nearbyint(Value), -2147483648.0, 2147483647.0));
}
