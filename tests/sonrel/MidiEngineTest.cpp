#include <gtest/gtest.h>

#include <filesystem>

#include "sonrel/Engine.h"
#include "tests/sonrel/Render.h"

namespace sonrel::testing {
namespace {

// At 120 beats a minute and 480 ticks a beat, a second is 960 ticks.
constexpr double kTicksPerSecond = 960.0;

class MidiEngine : public ::testing::Test {
 protected:
  MidiEngine() {
    engine.initMidi();
    engine.initWave();
  }

  std::string song(int bars) {
    return files.write("song.mid", fixtures::midiBytes(fixtures::sampleSong(bars)));
  }

  Engine engine{Engine::Output::None};
  SoundFolder files;
};

bool haveSoundFont() {
  return std::filesystem::exists(kSoundFont);
}

TEST_F(MidiEngine, SongSoundsAndItsTickAdvancesWithTheAudio) {
  if (!haveSoundFont()) GTEST_SKIP() << "no SoundFont at " << kSoundFont;
  ASSERT_TRUE(engine.playMusic(song(4).c_str()));
  EXPECT_TRUE(engine.musicPlaying());
  EXPECT_EQ(engine.midiTick(), 0);
  Audio audio = render(engine, 1000);
  EXPECT_GT(audio.level(0, 250, 1000), 0.01);
  EXPECT_GT(audio.level(1, 250, 1000), 0.01);
  EXPECT_NEAR(engine.midiTick(), kTicksPerSecond, 30);
  render(engine, 500);
  EXPECT_NEAR(engine.midiTick(), 1.5 * kTicksPerSecond, 30);
}

TEST_F(MidiEngine, TempoChangesHowFastTheTickMoves) {
  for (int tempo : {50, 100, 150}) {
    engine.playMusic(song(4).c_str());
    engine.setMusicSpeed(tempo);
    render(engine, 1000);
    EXPECT_NEAR(engine.midiTick(), kTicksPerSecond * tempo / 100, 30) << tempo;
  }
}

TEST_F(MidiEngine, SongLoopsBackToItsStartAfterItsEnd) {
  engine.playMusic(song(1).c_str());  // one bar: two seconds
  render(engine, 1900);
  EXPECT_FALSE(engine.musicLooping());
  render(engine, 600);
  EXPECT_TRUE(engine.musicLooping());
  EXPECT_TRUE(engine.musicPlaying());
  EXPECT_LT(engine.midiTick(), 0.6 * kTicksPerSecond);
}

TEST_F(MidiEngine, FasterSongLoopsSooner) {
  engine.playMusic(song(1).c_str());
  engine.setMusicSpeed(150);
  render(engine, 1500);  // two seconds of song at 150% take 1.33
  EXPECT_TRUE(engine.musicLooping());
}

TEST_F(MidiEngine, StopAndFadeOutEndTheSong) {
  if (!haveSoundFont()) GTEST_SKIP() << "no SoundFont at " << kSoundFont;
  engine.playMusic(song(4).c_str());
  render(engine, 300);
  engine.fadeOutMusic(200);
  Audio fading = render(engine, 400);
  EXPECT_GT(fading.level(0, 50), fading.level(150, 200));
  EXPECT_EQ(fading.level(210, 400), 0.0);
  EXPECT_FALSE(engine.musicPlaying());
  EXPECT_EQ(engine.midiTick(), 0);

  engine.playMusic(song(4).c_str());
  render(engine, 300);
  engine.stopMusic();
  EXPECT_FALSE(engine.musicPlaying());
  EXPECT_LT(render(engine, 100).level(0, 100), 1e-4);
}

TEST_F(MidiEngine, MidiPlaysOnWhileTheWaveOutputIsClosed) {
  if (!haveSoundFont()) GTEST_SKIP() << "no SoundFont at " << kSoundFont;
  engine.playMusic(song(4).c_str());
  engine.termWave();
  EXPECT_TRUE(engine.musicPlaying());
  EXPECT_GT(render(engine, 1000).level(250, 1000), 0.01);
  EXPECT_NEAR(engine.midiTick(), kTicksPerSecond, 30);
}

TEST_F(MidiEngine, BrokenSongsPlayNothing) {
  std::vector<uint8_t> truncated = fixtures::midiBytes(fixtures::sampleSong(1));
  truncated.resize(truncated.size() / 2);
  std::vector<uint8_t> headerOnly = fixtures::midiBytes(fixtures::sampleSong(1));
  headerOnly.resize(14);
  for (const auto& bytes : {truncated, headerOnly, std::vector<uint8_t>{'M', 'T', 'h', 'd'}}) {
    EXPECT_FALSE(engine.playMusic(files.write("bad.mid", bytes).c_str()));
    EXPECT_FALSE(engine.musicPlaying());
    EXPECT_EQ(render(engine, 50).level(0, 50), 0.0);
  }
}

TEST(MidiWithoutSynth, MidiMusicPlaysNothingBeforeMidiIsOpenedAndAfterItCloses) {
  Engine engine{Engine::Output::None};
  SoundFolder files;
  const std::string path = files.write("song.mid", fixtures::midiBytes(fixtures::sampleSong(1)));
  EXPECT_FALSE(engine.playMusic(path.c_str()));
  engine.initMidi();
  EXPECT_TRUE(engine.playMusic(path.c_str()));
  engine.termMidi();
  EXPECT_FALSE(engine.musicPlaying());
  EXPECT_FALSE(engine.playMusic(path.c_str()));
}

TEST(MidiWithoutSoundFont, SongAdvancesSilently) {
  Engine engine{Engine::Output::None};
  engine.initMidi("/nonexistent/none.sf2");
  SoundFolder files;
  ASSERT_TRUE(engine.playMusic(
      files.write("song.mid", fixtures::midiBytes(fixtures::sampleSong(2))).c_str()));
  EXPECT_LT(render(engine, 500).level(0, 500), 1e-5);
  EXPECT_NEAR(engine.midiTick(), kTicksPerSecond / 2, 30);
}

}  // namespace
}  // namespace sonrel::testing
