/*
 * Loads the sound library at run time and forwards the game's calls to it. LoadSonrel opens the
 * file and gives it to Bind, which fills a table of function pointers by name. The wrappers at the
 * end fetch their entry from the shared SonrelLibrary and go through call, so they can be used
 * before loading, after Free, or with a library that lacks some entries.
 */
#include "media/SonrelBinding.h"

#include "platform/GamePath.h"

TSonrelLibrary SonrelLibrary;

const char* const kSonrelFileName = "libsonrel.so";

namespace {

// Entry is deduced from the field, and the cast gives the address that signature. A symbol lookup
// carries no types, so the pointer types in TSonrelEntries must match what the library exports.
template <typename Entry>
void lookUp(const platform::DynamicLibrary& module, const char* name, Entry& entry) {
  entry = reinterpret_cast<Entry>(module.symbol(name));
}

// The 0 for a null entry looks the same as a 0 answered by the library, so callers cannot tell the
// two apart.
template <typename Entry, typename... Args>
int32_t call(Entry entry, Args... args) {
  return entry ? entry(args...) : 0;
}

const TSonrelEntries& entries() {
  return SonrelLibrary.Entries();
}

std::string native(const std::string& path) {
  return platform::nativePath(path);
}

}  // namespace

void TSonrelLibrary::Bind(std::unique_ptr<platform::DynamicLibrary> module) {
  TSonrelEntries e;
  lookUp(*module, "SonrelGetVersion", e.GetVersion);
  lookUp(*module, "SonrelCreate", e.Create);
  lookUp(*module, "SonrelRelease", e.Release);
  lookUp(*module, "SonrelInitMidi", e.InitMidi);
  lookUp(*module, "SonrelTermMidi", e.TermMidi);
  lookUp(*module, "SonrelInitWave", e.InitWave);
  lookUp(*module, "SonrelTermWave", e.TermWave);
  lookUp(*module, "SonrelPlayMusic", e.PlayMusic);
  lookUp(*module, "SonrelStopMusic", e.StopMusic);
  lookUp(*module, "SonrelFadeInMusic", e.FadeInMusic);
  lookUp(*module, "SonrelFadeOutMusic", e.FadeOutMusic);
  lookUp(*module, "SonrelSetMusicVolume", e.SetMusicVolume);
  lookUp(*module, "SonrelSetMusicSpeed", e.SetMusicSpeed);
  lookUp(*module, "SonrelSetMusicPanpot", e.SetMusicPanpot);
  lookUp(*module, "SonrelGetMusicPlaying", e.GetMusicPlaying);
  lookUp(*module, "SonrelGetMusicLooping", e.GetMusicLooping);
  lookUp(*module, "SonrelGetMidiTick", e.GetMidiTick);
  lookUp(*module, "SonrelPlaySound", e.PlaySound);
  lookUp(*module, "SonrelPlaySoundEx", e.PlaySoundEx);
  lookUp(*module, "SonrelStopSound", e.StopSound);
  lookUp(*module, "SonrelReserveSound", e.ReserveSound);
  lookUp(*module, "SonrelCancelSound", e.CancelSound);
  lookUp(*module, "SonrelCacheSound", e.CacheSound);
  lookUp(*module, "SonrelCheckValidMidi", e.CheckValidMidi);
  lookUp(*module, "SonrelCheckValidWave", e.CheckValidWave);
  Install(e);
  // The entries point into the module, so it must stay loaded as long as they are in place. Moving
  // it in last also means that a module bound earlier is unloaded only after its entries have been
  // replaced.
  module_ = std::move(module);
}

void* TSonrelLibrary::Symbol(const char* Name) const {
  return module_ ? module_->symbol(Name) : nullptr;
}

// Even a table of nulls counts as loaded, and LoadSonrel then does nothing.
void TSonrelLibrary::Install(const TSonrelEntries& entries) {
  entries_ = entries;
  loaded_ = true;
}

void TSonrelLibrary::Free() {
  // The pointers go before the module they point into is unloaded. No library entry is called
  // here, so a SonrelRelease has to come before Free; afterwards it would just answer 0.
  entries_ = TSonrelEntries{};
  loaded_ = false;
  module_.reset();
}

void LoadSonrel(const std::string& Folder) {
  if (SonrelLibrary) return;
  auto module = platform::DynamicLibrary::open(kSonrelFileName);
  if (!module && !Folder.empty()) {
    module = platform::DynamicLibrary::open(
        native(platform::addTrailingBackslash(Folder) + kSonrelFileName));
  }
  // Finding no library raises no error: the wrappers go on answering 0, and a later LoadSonrel
  // searches again.
  if (module) SonrelLibrary.Bind(std::move(module));
}

int32_t SonrelCreate() {
  return call(entries().Create);
}
int32_t SonrelRelease() {
  return call(entries().Release);
}
int32_t SonrelInitMidi() {
  return call(entries().InitMidi);
}
int32_t SonrelInitWave() {
  return call(entries().InitWave);
}
int32_t SonrelTermWave() {
  return call(entries().TermWave);
}
int32_t SonrelPlayMusic(const std::string& Path) {
  // The converted string lives until this call returns, so the pointer is valid for the entry only
  // during the call.
  return call(entries().PlayMusic, native(Path).c_str());
}
int32_t SonrelStopMusic() {
  return call(entries().StopMusic);
}
int32_t SonrelFadeInMusic(int32_t Milliseconds) {
  return call(entries().FadeInMusic, Milliseconds);
}
int32_t SonrelFadeOutMusic(int32_t Milliseconds) {
  return call(entries().FadeOutMusic, Milliseconds);
}
int32_t SonrelSetMusicVolume(int32_t Volume) {
  return call(entries().SetMusicVolume, Volume);
}
int32_t SonrelSetMusicSpeed(int32_t Tempo) {
  return call(entries().SetMusicSpeed, Tempo);
}
int32_t SonrelSetMusicPanpot(int32_t Balance) {
  return call(entries().SetMusicPanpot, Balance);
}
int32_t SonrelGetMusicPlaying() {
  return call(entries().GetMusicPlaying);
}
int32_t SonrelGetMusicLooping() {
  return call(entries().GetMusicLooping);
}
int32_t SonrelGetMidiTick() {
  return call(entries().GetMidiTick);
}
// Volume, Tempo and Balance are passed on as given; no range is applied here.
int32_t SonrelPlaySoundEx(const std::string& Path, int32_t Volume, int32_t Tempo, int32_t Balance) {
  return call(entries().PlaySoundEx, native(Path).c_str(), Volume, Tempo, Balance);
}
int32_t SonrelStopSound() {
  return call(entries().StopSound);
}
int32_t SonrelReserveSound(const std::string& Path) {
  return call(entries().ReserveSound, native(Path).c_str());
}
int32_t SonrelCancelSound(const std::string& Path) {
  return call(entries().CancelSound, native(Path).c_str());
}
