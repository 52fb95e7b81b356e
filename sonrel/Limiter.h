#pragma once

namespace sonrel {

// The last stage of the mix: keeps interleaved stereo inside full scale without clipping it.
// A frame that would pass the ceiling lowers the gain at once, just enough for it; the gain then
// recovers smoothly. Both channels share the gain, so the stereo image holds. A mix that stays
// under the ceiling passes untouched.
class Limiter {
 public:
  static constexpr float kCeiling = 0.98f;

  explicit Limiter(int rate);

  void apply(float* samples, int frames) noexcept;

 private:
  float recovery_;  // the gain's power after each frame: how much of its cut in decibels stays
  float gain_ = 1.0f;
};

}  // namespace sonrel
