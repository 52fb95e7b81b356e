#pragma once

#include "sonrel/WaveData.h"

namespace sonrel {

// Reads a sound at any rate: position and step are in source frames, so a step above one plays
// faster and higher. Linear interpolation between neighbouring frames.
struct Cursor {
  double position = 0.0;
  double step = 1.0;
  bool wrapped = false;  // a looping read has passed the end at least once
};

// Writes up to frames stereo frames of source into out and answers how many it wrote: fewer
// only when a read that does not loop reaches the end.
int resample(const WaveData& source, Cursor& cursor, bool loop, float* out, int frames);

}  // namespace sonrel
