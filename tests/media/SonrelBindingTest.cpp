/*
 * Checks the binding to the Sonrel sound library from loading to release, then the recorder that
 * stands in for it in other tests. The binding works through one global, SonrelLibrary, so a test
 * has to leave it freed for the next. Tests with the real library write short sound files to a
 * temporary folder, load the library, create the engine and open its outputs before playing. One
 * test runs on the real clock and waits for results; another advances the engine by hand.
 */
#include "media/SonrelBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "builder/SoundWriter.h"
#include "platform/GamePath.h"
#include "tests/fixtures/RecordingSonrel.h"
#include "tests/fixtures/TempDir.h"

namespace {

using ::testing::ElementsAre;

const std::filesystem::path kBuiltFolder = std::filesystem::path(QM_BINARY_DIR) / "bin";

// The constructor picks SDL's dummy audio driver before a library is loaded, so no sound hardware
// is needed; the final 0 keeps a driver already set in the environment. The destructor frees the
// shared library even when a failed ASSERT ends a test early.
class SonrelBinding : public ::testing::Test {
 protected:
  SonrelBinding() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
  ~SonrelBinding() override { SonrelLibrary.Free(); }
};

TEST_F(SonrelBinding, LoadsFromTheGivenFolderWithOrWithoutItsDelimiter) {
  const std::string folder = platform::toGameFolder(kBuiltFolder);
  // The second form drops the last character, the delimiter that toGameFolder puts at the end.
  for (const std::string& form : {folder, folder.substr(0, folder.size() - 1)}) {
    LoadSonrel(form);
    ASSERT_TRUE(SonrelLibrary) << form;
    const TSonrelEntries& e = SonrelLibrary.Entries();
    // The casts bring pointers of different function types into one list. A failure names the
    // folder form, not the entry.
    for (const void* entry :
         {(void*)e.GetVersion,      (void*)e.Create,         (void*)e.Release,
          (void*)e.InitMidi,        (void*)e.TermMidi,       (void*)e.InitWave,
          (void*)e.TermWave,        (void*)e.PlayMusic,      (void*)e.StopMusic,
          (void*)e.FadeInMusic,     (void*)e.FadeOutMusic,   (void*)e.SetMusicVolume,
          (void*)e.SetMusicSpeed,   (void*)e.SetMusicPanpot, (void*)e.GetMusicPlaying,
          (void*)e.GetMusicLooping, (void*)e.GetMidiTick,    (void*)e.PlaySound,
          (void*)e.PlaySoundEx,     (void*)e.StopSound,      (void*)e.ReserveSound,
          (void*)e.CancelSound,     (void*)e.CacheSound,     (void*)e.CheckValidMidi,
          (void*)e.CheckValidWave}) {
      EXPECT_NE(entry, nullptr) << form;
    }
    // A loaded library stays in place on the next load, so without this the second form would not
    // be tried at all.
    SonrelLibrary.Free();
  }
}

// Answers true if neither load finds the library and the calls made without it return 0. It
// returns a bool instead of using EXPECT because it runs in a child process.
bool absentEverywhere() {
  fixtures::TempDir empty;
  LoadSonrel(platform::toGameFolder(empty.path()));
  const bool absent = !SonrelLibrary && SonrelCreate() == 0 &&
                      SonrelPlayMusic("Music\\Song") == 0 && SonrelGetMusicPlaying() == 0;
  LoadSonrel("");
  return absent && !SonrelLibrary;
}

// A library once loaded stays resident in the process, and the system's search finds it there;
// so this runs in a fresh process.
TEST_F(SonrelBinding, AbsentLibraryIsReportedAndItsEntriesDoNothing) {
  // The threadsafe style runs the test program anew for the child; a plain fork would inherit a
  // library that an earlier test had loaded.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit code carries the answer back to the parent: 0 for absent, 1 for anything else.
  EXPECT_EXIT(std::exit(absentEverywhere() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(SonrelBinding, ALoadedLibraryStaysInPlace) {
  LoadSonrel(platform::toGameFolder(kBuiltFolder));
  ASSERT_TRUE(SonrelLibrary);
  // The second folder holds no library, so a load that dropped the old one first would end with
  // none.
  fixtures::TempDir empty;
  LoadSonrel(platform::toGameFolder(empty.path()));
  EXPECT_TRUE(SonrelLibrary);
}

// Checks the condition before the deadline, so it is tested at least once even with a limit of
// zero. The parameter is a plain function pointer, so a lambda passed here cannot capture
// anything.
bool waitFor(bool (*condition)(), std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The tone lasts 0.05 seconds, so the looping query turns nonzero soon after the start, yet is
// still 0 right after the play call. A fade of 0 stops the music at once, while a fade of 50
// leaves it playing at first. The waits allow two seconds because playback runs on real time.
TEST_F(SonrelBinding, RealLibraryAnswersQueriesAtOnceOnTheOutputDevice) {
  fixtures::TempDir dir;
  builder::writeBytes(dir.path() / "Song.wav",
                      builder::wavBytes(builder::sineTone(441, 0.05, 44100, 1), 1, 44100));
  builder::writeBytes(dir.path() / "Tune.mid", builder::midiBytes(builder::sampleSong(2)));
  const std::string folder = platform::toGameFolder(dir.path());
  LoadSonrel(platform::toGameFolder(kBuiltFolder));
  ASSERT_TRUE(SonrelLibrary);
  SonrelCreate();
  SonrelInitMidi();
  SonrelInitWave();

  EXPECT_EQ(SonrelPlayMusic(folder + "SONG.WAV"), 1) << "game paths ignore case";
  EXPECT_NE(SonrelGetMusicPlaying(), 0);
  EXPECT_EQ(SonrelGetMusicLooping(), 0);
  EXPECT_TRUE(waitFor([] { return SonrelGetMusicLooping() != 0; }, std::chrono::seconds(2)));
  SonrelFadeOutMusic(0);
  EXPECT_EQ(SonrelGetMusicPlaying(), 0);

  SonrelPlayMusic(folder + "Song.wav");
  SonrelFadeOutMusic(50);
  EXPECT_NE(SonrelGetMusicPlaying(), 0);
  EXPECT_TRUE(waitFor([] { return SonrelGetMusicPlaying() == 0; }, std::chrono::seconds(2)));

  SonrelPlayMusic(folder + "Tune.mid");
  EXPECT_NE(SonrelGetMusicPlaying(), 0);
  EXPECT_TRUE(waitFor([] { return SonrelGetMidiTick() > 100; }, std::chrono::seconds(2)));
  // Closing the wave output makes sounds answer 0; after it is opened again the same call answers
  // 1. The music must be the MIDI file here to show that the two outputs are independent.
  SonrelTermWave();
  EXPECT_EQ(SonrelPlaySoundEx(folder + "Song.wav", 100, 100, 50), 0);
  EXPECT_NE(SonrelGetMusicPlaying(), 0) << "MIDI plays on while the wave output is closed";
  SonrelInitWave();
  EXPECT_EQ(SonrelPlaySoundEx(folder + "Song.wav", 100, 100, 50), 1);
  SonrelStopMusic();
  EXPECT_EQ(SonrelGetMusicPlaying(), 0);

  // Music was stopped just above, so a playing answer of 0 shows that neither name started
  // anything. Cancelling a sound that could not be reserved must also be harmless.
  for (const std::string& name : {std::string("(OFF)"), folder + "Missing.wav"}) {
    EXPECT_EQ(SonrelPlayMusic(name), 0) << name;
    EXPECT_EQ(SonrelGetMusicPlaying(), 0) << name;
    EXPECT_EQ(SonrelReserveSound(name), 0) << name;
    SonrelCancelSound(name);
  }

  // A second release still answers 1. Playing then answers 0 although the library itself remains
  // loaded until the fixture frees it.
  EXPECT_EQ(SonrelRelease(), 1);
  EXPECT_EQ(SonrelRelease(), 1);
  EXPECT_EQ(SonrelPlayMusic(folder + "Song.wav"), 0);
}

TEST_F(SonrelBinding, OnTheCallersClockTheRealLibraryKeepsNoTimeOfItsOwn) {
  fixtures::TempDir dir;
  builder::writeBytes(dir.path() / "Song.wav",
                       builder::wavBytes(builder::sineTone(441, 0.05, 44100, 1), 1, 44100));
  LoadSonrel(platform::toGameFolder(kBuiltFolder));
  ASSERT_TRUE(SonrelLibrary);
  // An unknown name gives null, so the null check on the two entries below can tell a missing one.
  EXPECT_EQ(SonrelLibrary.Symbol("SonrelNoSuchEntry"), nullptr);
  const auto create =
      reinterpret_cast<int32_t (*)()>(SonrelLibrary.Symbol("SonrelCreateOnCallerClock"));
  const auto advance =
      reinterpret_cast<int32_t (*)(int32_t)>(SonrelLibrary.Symbol("SonrelAdvance"));
  ASSERT_TRUE(create && advance);
  ASSERT_EQ(create(), 1);
  // If this call replaced the engine with one on its own clock, the sleep below would let the 50
  // ms piece loop and the next check would fail.
  EXPECT_EQ(SonrelCreate(), 1) << "the game's own create keeps the engine";
  SonrelInitWave();
  ASSERT_EQ(SonrelPlayMusic(platform::toGameFolder(dir.path()) + "Song.wav"), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(SonrelGetMusicLooping(), 0) << "four times the piece's length went by, unadvanced";
  // A step of 60 passes the end of the 50 ms piece, which sets the looping answer without any
  // waiting.
  EXPECT_EQ(advance(60), 1);
  EXPECT_NE(SonrelGetMusicLooping(), 0);
  SonrelRelease();
  // The pointer can still be called because release ends the engine but does not unload the
  // library.
  EXPECT_EQ(advance(60), 0);
}

// Constructing the recorder is enough to make SonrelLibrary count as loaded, so this test needs
// neither the fixture nor LoadSonrel.
TEST(RecordingSonrel, RecordsCallsInOrderAndAnswersFromItsScript) {
  fixtures::RecordingSonrel sonrel;
  ASSERT_TRUE(SonrelLibrary);
  sonrel.script(fixtures::RecordingSonrel::Query::MusicPlaying, {1, 1, 0});
  sonrel.script(fixtures::RecordingSonrel::Query::MidiTick, {480});

  SonrelPlayMusic("music/a.mid");
  SonrelFadeInMusic(500);
  SonrelSetMusicVolume(80);
  SonrelSetMusicSpeed(120);
  SonrelSetMusicPanpot(30);
  SonrelPlaySoundEx("sound/b.wav", 90, 110, 60);
  // The script holds 1, 1, 0, and the fourth call shows that the last answer repeats once the
  // script runs out. Looping has no script and answers 0.
  EXPECT_EQ(SonrelGetMusicPlaying(), 1);
  EXPECT_EQ(SonrelGetMusicPlaying(), 1);
  EXPECT_EQ(SonrelGetMusicPlaying(), 0);
  EXPECT_EQ(SonrelGetMusicPlaying(), 0);
  EXPECT_EQ(SonrelGetMusicLooping(), 0);
  EXPECT_EQ(SonrelGetMidiTick(), 480);
  SonrelStopMusic();

  EXPECT_THAT(sonrel.commands(),
              ElementsAre("SonrelPlayMusic(music/a.mid)", "SonrelFadeInMusic(500)",
                          "SonrelSetMusicVolume(80)", "SonrelSetMusicSpeed(120)",
                          "SonrelSetMusicPanpot(30)", "SonrelPlaySoundEx(sound/b.wav, 90, 110, 60)",
                          "SonrelStopMusic()"));
  // The six extra calls are the queries: four for playing, one for looping, one for the tick.
  // Commands leave queries out, while calls keeps both in order, so index 6 is the first query
  // after the six opening commands.
  EXPECT_EQ(sonrel.calls().size(), sonrel.commands().size() + 6);
  EXPECT_EQ(sonrel.calls()[6], "SonrelGetMusicPlaying()");
}

}  // namespace
