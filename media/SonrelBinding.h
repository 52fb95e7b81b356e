#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/DynamicLibrary.h"

// The sound library, loaded at run time, and the entries the game calls it by.

// The library's 25 entries; one the library lacks stays null.
struct TSonrelEntries {
  using Plain = int32_t (*)();
  using WithPath = int32_t (*)(const char*);
  using WithValue = int32_t (*)(int32_t);
  using WithSound = int32_t (*)(const char*, int32_t, int32_t, int32_t);

  Plain GetVersion = nullptr;
  Plain Create = nullptr;
  Plain Release = nullptr;
  Plain InitMidi = nullptr;
  Plain TermMidi = nullptr;
  Plain InitWave = nullptr;
  Plain TermWave = nullptr;
  WithPath PlayMusic = nullptr;
  Plain StopMusic = nullptr;
  WithValue FadeInMusic = nullptr;
  WithValue FadeOutMusic = nullptr;
  WithValue SetMusicVolume = nullptr;
  WithValue SetMusicSpeed = nullptr;
  WithValue SetMusicPanpot = nullptr;
  Plain GetMusicPlaying = nullptr;
  Plain GetMusicLooping = nullptr;
  Plain GetMidiTick = nullptr;
  WithPath PlaySound = nullptr;
  WithSound PlaySoundEx = nullptr;
  Plain StopSound = nullptr;
  WithPath ReserveSound = nullptr;
  WithPath CancelSound = nullptr;
  WithPath CacheSound = nullptr;
  WithPath CheckValidMidi = nullptr;
  WithPath CheckValidWave = nullptr;
};

class TSonrelLibrary {
 public:
  // True once a library (or a stand-in) is in place.
  explicit operator bool() const { return loaded_; }
  const TSonrelEntries& Entries() const { return entries_; }
  // An entry of the library file besides the game's 25 (the headless runner's clock); null
  // when it has none of that name or no file is loaded.
  void* Symbol(const char* Name) const;

  // Looks the entries up by name in a loaded library file, which it then keeps.
  void Bind(std::unique_ptr<platform::DynamicLibrary> module);
  // Puts entries in place without a file, as the tests' stand-ins do.
  void Install(const TSonrelEntries& entries);
  void Free();

 private:
  std::unique_ptr<platform::DynamicLibrary> module_;
  TSonrelEntries entries_;
  bool loaded_ = false;
};

extern TSonrelLibrary SonrelLibrary;

// The library's file name on this system.
extern const char* const kSonrelFileName;

// Does nothing when a library is in place. Otherwise looks for the library by the usual search
// (beside the program, then the system's), and then, when Folder is not empty, in Folder: a game
// path, with or without a closing delimiter. Afterwards SonrelLibrary tells whether one was found.
void LoadSonrel(const std::string& Folder);

// The called entries. Paths are game paths; each call answers 0 when the entry is missing.
int32_t SonrelCreate();
int32_t SonrelRelease();
int32_t SonrelInitMidi();
int32_t SonrelInitWave();
int32_t SonrelTermWave();
int32_t SonrelPlayMusic(const std::string& Path);
int32_t SonrelStopMusic();
int32_t SonrelFadeInMusic(int32_t Milliseconds);
int32_t SonrelFadeOutMusic(int32_t Milliseconds);
int32_t SonrelSetMusicVolume(int32_t Volume);
int32_t SonrelSetMusicSpeed(int32_t Tempo);
int32_t SonrelSetMusicPanpot(int32_t Balance);
int32_t SonrelGetMusicPlaying();
int32_t SonrelGetMusicLooping();
int32_t SonrelGetMidiTick();
int32_t SonrelPlaySoundEx(const std::string& Path, int32_t Volume, int32_t Tempo, int32_t Balance);
int32_t SonrelStopSound();
int32_t SonrelReserveSound(const std::string& Path);
int32_t SonrelCancelSound(const std::string& Path);
