#pragma once

#include <cstdint>

// A game value kept in its range: computed in 64 bits, so no sum a script can make overflows,
// then lo below lo, else hi above hi (bounds the wrong way round answer one of them, never
// anything between).
inline int32_t ClampTo(int64_t value, int32_t lo, int32_t hi) {
  if (value < lo) return lo;
  if (value > hi) return hi;
  return static_cast<int32_t>(value);
}
