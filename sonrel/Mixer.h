#pragma once

#include <array>
#include <memory>
#include <vector>

#include "sonrel/Limiter.h"
#include "sonrel/MidiSynth.h"
#include "sonrel/Ramp.h"
#include "sonrel/Resampler.h"
#include "sonrel/WaveData.h"

namespace sonrel {

// The audio side: the music (MIDI or WAV) and the sound voices, mixed into interleaved stereo
// float and limited to full scale. It never touches files; the engine decodes them first. Every
// call but render comes from the caller's thread while the audio thread is held off, so the state
// it answers is current.
class Mixer {
 public:
  static constexpr int kVoices = 16;

  explicit Mixer(int rate);
  ~Mixer();

  // The synth to play MIDI music with; the previous one is handed back to be freed outside.
  std::unique_ptr<MidiSynth> replaceSynth(std::unique_ptr<MidiSynth> synth);
  bool hasSynth() const { return synth_ != nullptr; }

  void playWaveMusic(std::shared_ptr<const WaveData> wave);
  bool playMidiMusic(const std::vector<uint8_t>& song);
  void stopMusic();
  bool musicIsWave() const { return state_ != State::Stopped && wave_ != nullptr; }
  void fadeInMusic(int milliseconds);
  void fadeOutMusic(int milliseconds);
  void setMusicVolume(int percent);
  void setMusicSpeed(int percent);
  void setMusicPanpot(int balance);

  bool musicPlaying() const { return state_ == State::Playing; }
  bool musicLooping() const;
  int midiTick() const;

  void playSound(std::shared_ptr<const WaveData> wave, int volume, int tempo, int balance);
  void stopSound();

  // Writes frames of interleaved stereo; runs on the audio thread.
  void render(float* out, int frames) noexcept;

 private:
  static constexpr int kBlock = 512;

  // Finished: a fade-out has ended; what it played is let go by the next command, not by the
  // audio thread.
  enum class State { Stopped, Playing, Finished };

  struct Voice {
    std::shared_ptr<const WaveData> wave;
    Cursor cursor;
    float left = 0.0f;
    float right = 0.0f;
    bool active = false;
  };

  int64_t framesIn(int milliseconds) const;
  double stepFor(const WaveData& wave, int tempo) const;
  void applyMusicGains(bool smooth);
  void renderMusic(float* out, int frames);
  void renderVoices(float* out, int frames);
  Voice& freeVoice();

  int rate_;
  std::unique_ptr<MidiSynth> synth_;

  State state_ = State::Stopped;
  std::shared_ptr<const WaveData> wave_;  // set while the music is a WAV file
  Cursor musicCursor_;
  Ramp fade_;
  bool fadingOut_ = false;
  Ramp leftGain_;
  Ramp rightGain_;
  int volume_ = 100;
  int tempo_ = 100;
  int balance_ = 50;

  std::array<Voice, kVoices> voices_;
  Limiter limiter_;
  std::vector<float> scratch_;
  std::vector<float> midiLeft_;
  std::vector<float> midiRight_;
};

}  // namespace sonrel
