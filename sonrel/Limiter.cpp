#include "sonrel/Limiter.h"

#include <algorithm>
#include <cmath>

namespace sonrel {

namespace {

// Slow enough that the gain does not follow the waveform (which would distort it), quick enough
// that the music comes back up soon after a burst of sounds.
constexpr double kRecoverySeconds = 0.1;

}  // namespace

Limiter::Limiter(int rate)
    : recovery_(static_cast<float>(std::exp(-1.0 / (kRecoverySeconds * rate)))) {}

void Limiter::apply(float* samples, int frames) noexcept {
  for (int i = 0; i < frames; ++i) {
    float& left = samples[2 * i];
    float& right = samples[2 * i + 1];
    const float peak = std::max(std::abs(left), std::abs(right));
    // A broken sample (a float WAV may hold any bits) cannot be played; it must not take the
    // gain to nothing for good either.
    if (!std::isfinite(peak)) {
      left = right = 0.0f;
      continue;
    }
    const float allowed = peak > kCeiling ? kCeiling / peak : 1.0f;
    // The gain comes back in decibels, so a deep cut recovers as smoothly as a shallow one.
    if (gain_ < 1.0f) gain_ = std::pow(gain_, recovery_);
    gain_ = std::min(allowed, gain_);
    left *= gain_;
    right *= gain_;
  }
}

}  // namespace sonrel
