#include "sonrel/Resampler.h"

#include <cmath>

namespace sonrel {

int resample(const WaveData& source, Cursor& cursor, bool loop, float* out, int frames) {
  const int64_t count = source.frames();
  const double end = static_cast<double>(count);
  const float* in = source.samples.data();
  for (int i = 0; i < frames; ++i) {
    if (cursor.position >= end) {
      if (!loop) return i;
      cursor.position = std::fmod(cursor.position, end);
      cursor.wrapped = true;
    }
    const auto at = static_cast<int64_t>(cursor.position);
    const auto weight = static_cast<float>(cursor.position - static_cast<double>(at));
    const int64_t after = at + 1 < count ? at + 1 : (loop ? 0 : at);
    for (int channel = 0; channel < 2; ++channel) {
      const float a = in[2 * at + channel];
      const float b = in[2 * after + channel];
      out[2 * i + channel] = a + (b - a) * weight;
    }
    cursor.position += cursor.step;
  }
  return frames;
}

}  // namespace sonrel
