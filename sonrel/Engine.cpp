/*
 * Commands from the caller are turned into calls on one mixer, which the audio thread drains
 * through feed, or which the owner drains through render or advance when there is no device. The
 * mixer is the only state both threads touch, so the wave switch and the reserved sounds need no
 * lock. Slow work such as loading a synth or decoding a WAV is done before the lock is taken,
 * because the audio thread waits while it is held.
 */
#include "sonrel/Engine.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace sonrel {
namespace {

// Keeps what is written to standard error while it lives, for the owner to pass on or drop.
// Without a file to keep it in, standard error stays as it is.
class HeldStderr {
 public:
  HeldStderr() : file_(std::tmpfile()) {
    // Text still buffered belongs to the real standard error, so it goes out before the switch.
    std::fflush(stderr);
    if (file_ == nullptr) return;
    saved_ = dup(STDERR_FILENO);
    // When the switch fails, putBack also closes the copy and sets saved_ to -1, which marks that
    // nothing is held.
    if (saved_ >= 0 && dup2(fileno(file_), STDERR_FILENO) < 0) putBack();
  }
  ~HeldStderr() {
    putBack();
    if (file_ != nullptr) std::fclose(file_);
  }
  HeldStderr(const HeldStderr&) = delete;
  HeldStderr& operator=(const HeldStderr&) = delete;

  // Puts standard error back; answers what was written meanwhile.
  std::string release() {
    std::string text;
    if (saved_ < 0) return text;
    // Its flush moves the last buffered text into the file, so it must come before the reading.
    putBack();
    std::rewind(file_);
    char chunk[512];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file_)) > 0;)
      text.append(chunk, got);
    return text;
  }

 private:
  void putBack() {
    // Makes a second call harmless: the destructor calls this again after release.
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }

  std::FILE* file_;
  int saved_ = -1;
};

}  // namespace

// Holds the audio thread off while the mixer changes; without a device there is none.
class Engine::Lock {
 public:
  explicit Lock(uint32_t device) : device_(device) {
    if (device_ != 0) SDL_LockAudioDevice(device_);
  }
  ~Lock() {
    if (device_ != 0) SDL_UnlockAudioDevice(device_);
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  uint32_t device_;
};

Engine::Engine(Output output) : mixer_(kOutputRate) {
  if (output == Output::Device) openDevice();
}

Engine::~Engine() {
  // Closing the device ends the callbacks, so it must happen before mixer_ is destroyed.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (ownsAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// SDL calls this on the audio thread with the device already locked. The length is in bytes: 8192
// are 1024 frames of two 4-byte floats.
void Engine::feed(void* mixer, uint8_t* stream, int length) {
  static_cast<Mixer*>(mixer)->render(reinterpret_cast<float*>(stream),
                                     length / static_cast<int>(2 * sizeof(float)));
}

void Engine::openDevice() {
  std::string failure;
  {
    // The audio libraries print lines of their own about every device they cannot open; one
    // line of ours says what it means instead.
    HeldStderr held;
    failure = tryOpenDevice();
    const std::string said = held.release();
    // On success the held lines are passed on, to the real standard error that release has put
    // back. On failure they are dropped.
    if (failure.empty()) {
      std::fputs(said.c_str(), stderr);
      return;
    }
  }
  std::fprintf(stderr, "No sound device could be opened (%s): sound is off.\n", failure.c_str());
  // The dummy driver still runs the mixer in real time, so fades end, music loops and the MIDI
  // tick moves as the callers expect. It overrides a driver named in the environment, which is
  // the one that just failed.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  // If this fails too, device_ stays 0: Lock then does nothing, and the mixer moves only when the
  // owner calls render or advance.
  tryOpenDevice();
}

std::string Engine::tryOpenDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return SDL_GetError();
  SDL_AudioSpec wanted{};
  wanted.freq = kOutputRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 2;
  wanted.samples = 1024;
  wanted.callback = feed;
  // SDL keeps this bare pointer until the device is closed, so the mixer must not move.
  wanted.userdata = &mixer_;
  SDL_AudioSpec obtained{};
  // The final 0 allows no changes to the format: SDL converts for the hardware, and the mixer can
  // count on stereo float at kOutputRate.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device_ == 0) {
    // Copied first, since shutting the subsystem down may replace SDL's error text.
    const std::string reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return reason;
  }
  ownsAudio_ = true;
  // SDL opens devices paused; the callbacks start here.
  SDL_PauseAudioDevice(device_, 0);
  return {};
}

void Engine::initMidi(const std::string& soundFont) {
  {
    Lock lock(device_);
    // A synth already present is kept, even when another sound font is asked for.
    if (mixer_.hasSynth()) return;
  }
  auto synth = std::make_unique<MidiSynth>(soundFont, kOutputRate);
  Lock lock(device_);
  // The replaced synth comes back into a variable declared before the lock, so it is destroyed
  // only after the lock is released.
  synth = mixer_.replaceSynth(std::move(synth));
}

void Engine::termMidi() {
  // Declared before the lock for the same reason: locals die in reverse order, so the synth is
  // freed with the audio thread running again.
  std::unique_ptr<MidiSynth> old;
  Lock lock(device_);
  old = mixer_.replaceSynth(nullptr);
}

void Engine::termWave() {
  waveOpen_ = false;
  Lock lock(device_);
  // MIDI music is left alone, but every sound effect is stopped.
  if (mixer_.musicIsWave()) mixer_.stopMusic();
  mixer_.stopSound();
}

// A file of neither kind, or a WAV that cannot be decoded or comes while waves are closed, still
// ends the music that was playing and answers false.
bool Engine::playMusic(const char* path) {
  const std::vector<uint8_t> bytes = readFileBytes(path);
  if (isWaveFile(bytes)) {
    auto wave = waveOpen_ ? decodeWave(bytes) : nullptr;
    Lock lock(device_);
    if (!wave) {
      mixer_.stopMusic();
      return false;
    }
    mixer_.playWaveMusic(std::move(wave));
    return true;
  }
  Lock lock(device_);
  if (!isMidiFile(bytes)) {
    mixer_.stopMusic();
    return false;
  }
  return mixer_.playMidiMusic(bytes);
}

void Engine::stopMusic() {
  Lock lock(device_);
  mixer_.stopMusic();
}

void Engine::fadeInMusic(int milliseconds) {
  Lock lock(device_);
  mixer_.fadeInMusic(milliseconds);
}

void Engine::fadeOutMusic(int milliseconds) {
  Lock lock(device_);
  mixer_.fadeOutMusic(milliseconds);
}

void Engine::setMusicVolume(int percent) {
  Lock lock(device_);
  mixer_.setMusicVolume(percent);
}

void Engine::setMusicSpeed(int percent) {
  Lock lock(device_);
  mixer_.setMusicSpeed(percent);
}

void Engine::setMusicPanpot(int balance) {
  Lock lock(device_);
  mixer_.setMusicPanpot(balance);
}

bool Engine::musicPlaying() {
  Lock lock(device_);
  return mixer_.musicPlaying();
}

bool Engine::musicLooping() {
  Lock lock(device_);
  return mixer_.musicLooping();
}

int Engine::midiTick() {
  Lock lock(device_);
  return mixer_.midiTick();
}

// A sound that is not reserved is decoded again at each call and not kept. The shared pointer lets
// cancelSound drop an entry while a caller still holds its data.
std::shared_ptr<const WaveData> Engine::sound(const char* path) {
  auto kept = reserved_.find(path);
  if (kept != reserved_.end()) return kept->second.wave;
  return decodeWave(readFileBytes(path));
}

bool Engine::playSound(const char* path, int volume, int tempo, int balance) {
  if (!waveOpen_) return false;
  auto wave = sound(path);
  if (!wave) return false;
  Lock lock(device_);
  mixer_.playSound(std::move(wave), volume, tempo, balance);
  return true;
}

void Engine::stopSound() {
  Lock lock(device_);
  mixer_.stopSound();
}

// Reservations are counted per path as spelled: two calls need two cancelSound calls before the
// data is dropped. A file that fails to decode leaves no entry.
bool Engine::reserveSound(const char* path) {
  auto kept = reserved_.find(path);
  if (kept != reserved_.end()) {
    ++kept->second.holds;
    return true;
  }
  auto wave = decodeWave(readFileBytes(path));
  if (!wave) return false;
  reserved_.emplace(path, Reserved{std::move(wave), 1});
  return true;
}

void Engine::cancelSound(const char* path) {
  auto kept = reserved_.find(path);
  // A path that is not reserved is ignored, so the count never falls below 0.
  if (kept != reserved_.end() && --kept->second.holds == 0) reserved_.erase(kept);
}

void Engine::render(float* out, int frames) {
  Lock lock(device_);
  mixer_.render(out, frames);
}

bool Engine::advance(int milliseconds) {
  if (device_ != 0) return false;
  constexpr int kBlock = 1024;
  dropped_.resize(2 * kBlock);
  // Time is summed over all calls, so fractions of a frame are not lost: ten calls of 1 ms give
  // 441 frames, where rounding each down to 44 would give 440. A negative step counts as 0.
  advancedMs_ += std::max(milliseconds, 0);
  const int64_t due = advancedMs_ * kOutputRate / 1000;
  while (advancedFrames_ < due) {
    // Whole blocks first, then the rest: 100 ms are 4410 frames, mixed as four blocks of 1024 and
    // one of 314.
    const int frames = static_cast<int>(std::min<int64_t>(kBlock, due - advancedFrames_));
    mixer_.render(dropped_.data(), frames);
    advancedFrames_ += frames;
  }
  return true;
}

}  // namespace sonrel
