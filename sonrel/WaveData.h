#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace sonrel {

// Decoded sound: interleaved stereo float frames at the file's own rate.
struct WaveData {
  int rate = 0;
  std::vector<float> samples;

  int64_t frames() const { return static_cast<int64_t>(samples.size() / 2); }
};

// True for a RIFF file of form WAVE.
bool isWaveFile(const std::vector<uint8_t>& bytes);

// Decodes a WAV file held in memory (PCM, float, ADPCM, A-law, mu-law); empty for a broken
// file or one without a single frame.
std::shared_ptr<const WaveData> decodeWave(const std::vector<uint8_t>& bytes);

// The whole file; empty when it cannot be read. Only a regular file is read (a pipe or a device
// in its place is never waited on nor read without end), and only one that the decoders can
// take: at most INT_MAX bytes.
std::vector<uint8_t> readFileBytes(const char* path);

}  // namespace sonrel
