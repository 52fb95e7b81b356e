#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sonrel/Mixer.h"

namespace sonrel {

inline constexpr int kOutputRate = 44100;
inline constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The library's state on the caller's side: the output device, the mixer it feeds, and the
// sounds kept loaded. Files are read and decoded here, outside the audio lock; every change to
// the mixer is made under it, so a query right after a command already sees the command.
class Engine {
 public:
  // Device opens the system's audio output (falling back to a silent one that still keeps time);
  // None opens nothing and the owner calls render or advance itself.
  enum class Output { Device, None };

  explicit Engine(Output output);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  void initMidi(const std::string& soundFont = kSoundFont);
  void termMidi();
  void initWave() { waveOpen_ = true; }
  // Sounds and WAV music stop and stay refused until initWave; MIDI plays on.
  void termWave();

  bool playMusic(const char* path);
  void stopMusic();
  void fadeInMusic(int milliseconds);
  void fadeOutMusic(int milliseconds);
  void setMusicVolume(int percent);
  void setMusicSpeed(int percent);
  void setMusicPanpot(int balance);
  bool musicPlaying();
  bool musicLooping();
  int midiTick();

  bool playSound(const char* path, int volume, int tempo, int balance);
  void stopSound();
  bool reserveSound(const char* path);
  void cancelSound(const char* path);

  // Mixes frames of interleaved stereo float at kOutputRate, as the device would.
  void render(float* out, int frames);
  // Without a device: mixes this many milliseconds and drops them, so that music and sounds
  // keep the owner's clock. False with a device, which keeps its own time.
  bool advance(int milliseconds);

 private:
  class Lock;
  struct Reserved {
    std::shared_ptr<const WaveData> wave;
    int holds = 0;
  };

  static void feed(void* mixer, uint8_t* stream, int length);
  void openDevice();
  // SDL's reason when the current audio driver gives no device; empty when one is open.
  std::string tryOpenDevice();
  std::shared_ptr<const WaveData> sound(const char* path);

  Mixer mixer_;
  uint32_t device_ = 0;
  bool ownsAudio_ = false;
  bool waveOpen_ = false;
  std::map<std::string, Reserved> reserved_;
  int64_t advancedMs_ = 0;
  int64_t advancedFrames_ = 0;
  std::vector<float> dropped_;
};

}  // namespace sonrel
