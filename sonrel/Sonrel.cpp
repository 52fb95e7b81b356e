/*
 * Exposes one process-wide engine through plain C functions. The engine entries go through
 * withEngine, which turns a missing engine or a standard exception into 0, and the lambda passed
 * in decides the answer otherwise. The two file checks work on the file alone and need no engine.
 */
#include "sonrel/Sonrel.h"

#include <exception>
#include <memory>
#include <vector>

#include "sonrel/Engine.h"
#include "sonrel/MidiSynth.h"
#include "sonrel/WaveData.h"

// The C entries: nothing is thrown across them, and each one is harmless before SonrelCreate
// and after SonrelRelease.

namespace {

constexpr int32_t kVersion = 100;

// Empty until one of the create entries succeeds, and again after release; the other engine
// entries test it on each call.
std::unique_ptr<sonrel::Engine> engine;

// Lets a null from the caller reach the engine as an ordinary string pointer.
const char* orEmpty(const char* path) {
  return path ? path : "";
}

// The action's result becomes the answer. Commands without a result use a comma expression, so
// they answer 1 once the call returns, even where it had nothing to do. For the queries, 0 also
// stands for no engine.
template <typename Action>
int32_t withEngine(Action action) {
  if (!engine) return 0;
  try {
    return action(*engine);
  } catch (const std::exception&) {
    // Out of memory or a failure inside SDL: the call plays nothing, as a broken file would.
    return 0;
  }
}

// An existing engine is kept whatever output is asked for, and the call still answers 1. A
// constructor that throws leaves the pointer empty, so creation can be tried again.
int32_t create(sonrel::Engine::Output output) {
  if (engine) return 1;
  try {
    engine = std::make_unique<sonrel::Engine>(output);
    return 1;
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

extern "C" {

int32_t SonrelGetVersion(void) {
  return kVersion;
}

int32_t SonrelCreate(void) {
  return create(sonrel::Engine::Output::Device);
}

int32_t SonrelCreateOnCallerClock(void) {
  return create(sonrel::Engine::Output::None);
}

int32_t SonrelAdvance(int32_t milliseconds) {
  // The braces turn a bool into 0 or 1 and refuse, at compile time, a result that would be
  // narrowed.
  return withEngine([=](sonrel::Engine& e) { return int32_t{e.advance(milliseconds)}; });
}

int32_t SonrelRelease(void) {
  // Resetting an empty pointer does nothing, so a repeated release also answers 1.
  engine.reset();
  return 1;
}

int32_t SonrelInitMidi(void) {
  return withEngine([](sonrel::Engine& e) { return e.initMidi(), 1; });
}

int32_t SonrelTermMidi(void) {
  return withEngine([](sonrel::Engine& e) { return e.termMidi(), 1; });
}

int32_t SonrelInitWave(void) {
  return withEngine([](sonrel::Engine& e) { return e.initWave(), 1; });
}

int32_t SonrelTermWave(void) {
  return withEngine([](sonrel::Engine& e) { return e.termWave(), 1; });
}

int32_t SonrelPlayMusic(const char* path) {
  return withEngine([path](sonrel::Engine& e) { return int32_t{e.playMusic(orEmpty(path))}; });
}

int32_t SonrelStopMusic(void) {
  return withEngine([](sonrel::Engine& e) { return e.stopMusic(), 1; });
}

int32_t SonrelFadeInMusic(int32_t milliseconds) {
  return withEngine([=](sonrel::Engine& e) { return e.fadeInMusic(milliseconds), 1; });
}

int32_t SonrelFadeOutMusic(int32_t milliseconds) {
  return withEngine([=](sonrel::Engine& e) { return e.fadeOutMusic(milliseconds), 1; });
}

int32_t SonrelSetMusicVolume(int32_t percent) {
  return withEngine([=](sonrel::Engine& e) { return e.setMusicVolume(percent), 1; });
}

int32_t SonrelSetMusicSpeed(int32_t percent) {
  return withEngine([=](sonrel::Engine& e) { return e.setMusicSpeed(percent), 1; });
}

int32_t SonrelSetMusicPanpot(int32_t balance) {
  return withEngine([=](sonrel::Engine& e) { return e.setMusicPanpot(balance), 1; });
}

int32_t SonrelGetMusicPlaying(void) {
  return withEngine([](sonrel::Engine& e) { return int32_t{e.musicPlaying()}; });
}

int32_t SonrelGetMusicLooping(void) {
  return withEngine([](sonrel::Engine& e) { return int32_t{e.musicLooping()}; });
}

int32_t SonrelGetMidiTick(void) {
  return withEngine([](sonrel::Engine& e) { return int32_t{e.midiTick()}; });
}

int32_t SonrelPlaySound(const char* path) {
  // Full volume, normal speed and centred balance: at 50 neither side is lowered.
  return SonrelPlaySoundEx(path, 100, 100, 50);
}

int32_t SonrelPlaySoundEx(const char* path, int32_t volume, int32_t tempo, int32_t balance) {
  return withEngine([=](sonrel::Engine& e) {
    return int32_t{e.playSound(orEmpty(path), volume, tempo, balance)};
  });
}

int32_t SonrelStopSound(void) {
  return withEngine([](sonrel::Engine& e) { return e.stopSound(), 1; });
}

int32_t SonrelReserveSound(const char* path) {
  return withEngine([path](sonrel::Engine& e) { return int32_t{e.reserveSound(orEmpty(path))}; });
}

int32_t SonrelCancelSound(const char* path) {
  return withEngine([path](sonrel::Engine& e) { return e.cancelSound(orEmpty(path)), 1; });
}

int32_t SonrelCacheSound(const char* path) {
  return SonrelReserveSound(path);
}

int32_t SonrelCheckValidMidi(const char* path) {
  // An unreadable file comes back as no bytes, which hold no track, so the answer is 0.
  return int32_t{sonrel::isMidiFile(sonrel::readFileBytes(orEmpty(path)))};
}

int32_t SonrelCheckValidWave(const char* path) {
  // Decodes the whole sound rather than looking at its tags, so a file with a good header but
  // unusable data answers 0.
  return int32_t{sonrel::decodeWave(sonrel::readFileBytes(orEmpty(path))) != nullptr};
}

}  // extern "C"
