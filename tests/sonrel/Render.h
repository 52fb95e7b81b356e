#pragma once

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "builder/SoundWriter.h"
#include "sonrel/Engine.h"
#include "tests/fixtures/TempDir.h"

namespace sonrel::testing {

inline constexpr int kRate = kOutputRate;

inline int framesIn(int milliseconds) {
  return milliseconds * kRate / 1000;
}

// Interleaved stereo as the engine renders it.
struct Audio {
  std::vector<float> samples;

  int frames() const { return static_cast<int>(samples.size() / 2); }

  // Root mean square of one channel (0 left, 1 right) over [from, to) in milliseconds.
  double level(int channel, int fromMs, int toMs) const {
    double sum = 0.0;
    const int from = framesIn(fromMs);
    const int to = std::min(frames(), framesIn(toMs));
    for (int i = from; i < to; ++i) sum += samples[2 * i + channel] * samples[2 * i + channel];
    return to > from ? std::sqrt(sum / (to - from)) : 0.0;
  }

  double level(int fromMs, int toMs) const {
    return std::max(level(0, fromMs, toMs), level(1, fromMs, toMs));
  }

  // Milliseconds up to the last frame louder than a whisper; 0 for silence.
  double soundingMs() const {
    for (int i = frames() - 1; i >= 0; --i) {
      if (std::abs(samples[2 * i]) > 1e-3 || std::abs(samples[2 * i + 1]) > 1e-3) {
        return (i + 1) * 1000.0 / kRate;
      }
    }
    return 0.0;
  }
};

inline Audio render(Engine& engine, int milliseconds) {
  Audio audio;
  audio.samples.resize(2 * static_cast<size_t>(framesIn(milliseconds)));
  engine.render(audio.samples.data(), audio.frames());
  return audio;
}

// A folder of sound files written by the test.
class SoundFolder {
 public:
  std::string wave(const std::string& name, double frequency, double seconds,
                   double amplitude = 0.5, int rate = kRate) {
    return write(name, builder::wavBytes(builder::sineTone(frequency, seconds, rate, 1, amplitude),
                                         1, rate));
  }

  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path file = dir_.path() / name;
    builder::writeBytes(file, bytes);
    return file.string();
  }

  std::string missing() const { return (dir_.path() / "missing.wav").string(); }
  std::filesystem::path at(const std::string& name) const { return dir_.path() / name; }

 private:
  fixtures::TempDir dir_;
};

}  // namespace sonrel::testing
