#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sonrel {

// True for a standard MIDI file whose chunks all lie inside it and that holds a track.
bool isMidiFile(const std::vector<uint8_t>& bytes);

// One FluidSynth synthesizer and the player of the current song, driven by the samples it
// renders so that the song advances with the audio. The synth runs at half the output rate,
// as wavetable MIDI of its day did, which halves its cost; the output is interpolated up.
class MidiSynth {
 public:
  // A missing or unreadable SoundFont leaves the synth silent; songs still advance.
  MidiSynth(const std::string& soundFont, int outputRate);
  ~MidiSynth();
  MidiSynth(const MidiSynth&) = delete;
  MidiSynth& operator=(const MidiSynth&) = delete;

  // Starts a song from its start, looping; false when the player refuses it.
  bool play(const std::vector<uint8_t>& song);
  void stop();
  void setTempo(int percent);

  // Renders frames at the output rate into two channel buffers. Answers false once the song
  // can no longer play (the player gave up on it).
  bool render(float* left, float* right, int frames) noexcept;

  int tick() const;
  // The song has come back to its start at least once since play.
  bool looped() const { return looped_; }

 private:
  static constexpr int kChunk = 256;  // synth frames rendered at a time

  struct Fluid;
  bool start();
  // False for a song without a single tick (unreadable or empty) or one that cannot start again.
  bool renderChunk();

  std::unique_ptr<Fluid> fluid_;
  std::vector<float> chunkLeft_;
  std::vector<float> chunkRight_;
  int chunkAt_ = kChunk;
  float lastLeft_ = 0.0f;
  float lastRight_ = 0.0f;
  bool betweenFrames_ = false;  // the next output frame is the synth frame itself
  std::vector<uint8_t> song_;
  int tempo_ = 100;
  bool looped_ = false;
};

}  // namespace sonrel
