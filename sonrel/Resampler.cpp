#include "sonrel/Resampler.h"

#include <algorithm>
#include <cmath>

namespace sonrel {

namespace {

void interpolate(const float* from, const float* to, float weight, float* out) {
  out[0] = from[0] + (to[0] - from[0]) * weight;
  out[1] = from[1] + (to[1] - from[1]) * weight;
}

// Frames while the position lies before the last source frame, where both neighbours are
// inside the sound; answers how many it wrote.
int readInside(const WaveData& source, Cursor& cursor, float* out, int frames) {
  const int64_t lastPair = source.frames() - 2;
  const double inside = static_cast<double>(source.frames() - 1);
  const double room = std::ceil((inside - cursor.position) / cursor.step);
  const int run = static_cast<int>(std::min(static_cast<double>(frames), room));
  const float* in = source.samples.data();
  double position = cursor.position;
  for (int i = 0; i < run; ++i) {
    // Summing the steps may round past the last pair; it must never read beyond it.
    const int64_t at = std::min(static_cast<int64_t>(position), lastPair);
    interpolate(in + 2 * at, in + 2 * at + 2, static_cast<float>(position - at), out + 2 * i);
    position += cursor.step;
  }
  cursor.position = position;
  return run;
}

}  // namespace

int resample(const WaveData& source, Cursor& cursor, bool loop, float* out, int frames) {
  const int64_t count = source.frames();
  const double end = static_cast<double>(count);
  const float* in = source.samples.data();
  int made = 0;
  while (made < frames) {
    if (cursor.position >= end) {
      if (!loop) break;
      cursor.position = std::fmod(cursor.position, end);
      cursor.wrapped = true;
    }
    if (cursor.position < end - 1.0) {
      made += readInside(source, cursor, out + 2 * made, frames - made);
      continue;
    }
    // The last frame leans on the first when the sound loops, and on nothing when it ends.
    const int64_t last = count - 1;
    const float* after = in + (loop ? 0 : 2 * last);
    interpolate(in + 2 * last, after, static_cast<float>(cursor.position - last), out + 2 * made);
    cursor.position += cursor.step;
    ++made;
  }
  return made;
}

}  // namespace sonrel
