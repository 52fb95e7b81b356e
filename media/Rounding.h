#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// Whole numbers of the drawing and game formulas, kept inside the 32-bit range so that any zoom
// a caller passes, any sum a script makes or a value read from a damaged save cannot overflow.

// Trunc and Round (halves to the even neighbour); NaN gives 0.
inline int32_t TruncToInt(double Value) {
  if (std::isnan(Value)) return 0;
  return static_cast<int32_t>(std::clamp(std::trunc(Value), -2147483648.0, 2147483647.0));
}

inline int32_t RoundToInt(double Value) {
  if (std::isnan(Value)) return 0;
  return static_cast<int32_t>(std::clamp(std::nearbyint(Value), -2147483648.0, 2147483647.0));
}

// Lo when Value < Lo, else Hi when Value > Hi, else Value: both bounds are tested against Value,
// so bounds given the wrong way round answer one of them, never anything between. Value may be
// a 64-bit sum.
inline int32_t ClampInt(int64_t Value, int32_t Lo, int32_t Hi) {
  if (Value < Lo) return Lo;
  if (Value > Hi) return Hi;
  return static_cast<int32_t>(Value);
}

// Value mod Size in 0 .. Size - 1 whatever the sign of Value: a coordinate brought onto a looping
// axis. 0 for a size of 0 or less.
inline int32_t WrapInt(int64_t Value, int64_t Size) {
  if (Size <= 0) return 0;
  const int64_t rest = Value % Size;
  return static_cast<int32_t>(rest < 0 ? rest + Size : rest);
}

// A 64-bit result as the nearest 32-bit value.
inline int32_t SaturateToInt(int64_t Value) {
  return ClampInt(Value, INT32_MIN, INT32_MAX);
}
