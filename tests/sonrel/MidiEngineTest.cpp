/*
 * Plays small generated MIDI songs through an engine that has no output device and checks
 * loudness, tick position, looping and stopping. Time moves only as a test renders audio, so
 * positions can be worked out from the milliseconds asked for. Tests that measure audible sound
 * skip themselves when the SoundFont is absent; those that follow only the tick run without it.
 * The later tests feed in damaged or nearly empty songs, rendering the odd ones under a watchdog.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>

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

  // A bar lasts two seconds at normal speed, which is 1920 ticks.
  std::string song(int bars) {
    return files.write("song.mid", builder::midiBytes(builder::sampleSong(bars)));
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
  // Measured from 250 ms on, on both channels, to leave the start of the first notes out.
  EXPECT_GT(audio.level(0, 250, 1000), 0.01);
  EXPECT_GT(audio.level(1, 250, 1000), 0.01);
  EXPECT_NEAR(engine.midiTick(), kTicksPerSecond, 30);
  render(engine, 500);
  // The two renders add up to 1500 ms, so the tick should be near 1440; the margin of 30 ticks is
  // about 31 ms.
  EXPECT_NEAR(engine.midiTick(), 1.5 * kTicksPerSecond, 30);
}

TEST_F(MidiEngine, TempoChangesHowFastTheTickMoves) {
  for (int tempo : {50, 100, 150}) {
    // Starting the song again puts the tick back to zero, so the turns do not add up. The expected
    // ticks are 480, 960 and 1440.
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
  // After 2500 ms in all, the second lap is 500 ms old: about 480 ticks, under the limit of 576. A
  // tick that kept counting would stand near 2400.
  EXPECT_LT(engine.midiTick(), 0.6 * kTicksPerSecond);
}

TEST_F(MidiEngine, FasterSongLoopsSooner) {
  engine.playMusic(song(1).c_str());
  engine.setMusicSpeed(150);
  render(engine, 1500);  // two seconds of song at 150% take 1.33
  EXPECT_TRUE(engine.musicLooping());
}

// A fade ends the song by itself: the level falls over 200 ms, is exactly zero afterwards, and the
// tick returns to zero. A plain stop is held to a looser limit, a level below 1e-4, so a faint
// remainder is allowed.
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

// Closing the wave side must take neither the sound nor the clock from MIDI music, so both are
// checked after termWave().
TEST_F(MidiEngine, MidiPlaysOnWhileTheWaveOutputIsClosed) {
  if (!haveSoundFont()) GTEST_SKIP() << "no SoundFont at " << kSoundFont;
  engine.playMusic(song(4).c_str());
  engine.termWave();
  EXPECT_TRUE(engine.musicPlaying());
  EXPECT_GT(render(engine, 1000).level(250, 1000), 0.01);
  EXPECT_NEAR(engine.midiTick(), kTicksPerSecond, 30);
}

TEST_F(MidiEngine, BrokenSongsPlayNothing) {
  std::vector<uint8_t> truncated = builder::midiBytes(builder::sampleSong(1));
  truncated.resize(truncated.size() / 2);
  std::vector<uint8_t> headerOnly = builder::midiBytes(builder::sampleSong(1));
  // Fourteen bytes are just the header chunk: four of name, four of length and six of content,
  // with no track after it.
  headerOnly.resize(14);
  for (const auto& bytes : {truncated, headerOnly, std::vector<uint8_t>{'M', 'T', 'h', 'd'}}) {
    EXPECT_FALSE(engine.playMusic(files.write("bad.mid", bytes).c_str()));
    EXPECT_FALSE(engine.musicPlaying());
    EXPECT_EQ(render(engine, 50).level(0, 50), 0.0);
  }
}

// A standard MIDI file of one track holding the given event bytes.
std::vector<uint8_t> oneTrackSong(std::vector<uint8_t> events, int tracks = 1, int division = 480) {
  // The file's head and the track's head, with the counts filled in below.
  std::vector<uint8_t> bytes = {'M', 'T', 'h', 'd', 0,   0,   0,   6, 0, 0, 0,
                                0,   0,   0,   'M', 'T', 'r', 'k', 0, 0, 0, 0};
  // MIDI numbers are stored high byte first: a division of 480 becomes 0x01 and 0xE0.
  bytes[10] = static_cast<uint8_t>(tracks >> 8);
  bytes[11] = static_cast<uint8_t>(tracks);
  bytes[12] = static_cast<uint8_t>(division >> 8);
  bytes[13] = static_cast<uint8_t>(division);
  // Only the lowest of the four length bytes is filled in, so the events must come to at most 255
  // bytes.
  bytes[21] = static_cast<uint8_t>(events.size());
  // Copied in rather than inserted: g++ 12 reports the insert as out of bounds when optimising.
  bytes.resize(bytes.size() + events.size());
  std::copy(events.begin(), events.end(), bytes.end() - static_cast<ptrdiff_t>(events.size()));
  return bytes;
}

// A synth that spins for good holds the audio lock, and with it the whole game; the watchdog turns
// that into a failure instead of a stuck test.
void renderOrAbort(Engine& engine, int milliseconds) {
  auto done = std::async(std::launch::async, [&] { render(engine, milliseconds); });
  if (done.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
    std::fputs("rendering the song never returned\n", stderr);
    // Failing the test normally would not help: the future from std::async waits for its task when
    // destroyed, so leaving this function would hang as well.
    std::abort();
  }
}

TEST_F(MidiEngine, SongsThatEndAtOnceOrCannotBeReadNeitherHangNorPlay) {
  const std::vector<uint8_t> endOfTrack = {0x00, 0xFF, 0x2F, 0x00};
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // In the last case the bytes 0x83 0x60 are a delay of 3 * 128 + 96 = 480 ticks, one beat. That
  // note would still be sounding after the 200 ms rendered, so silence there means the song was
  // not played at all.
  const Case cases[] = {
      {"only an end of track", oneTrackSong(endOfTrack)},
      {"an empty track", oneTrackSong({})},
      {"a note that starts and ends at tick 0",
       oneTrackSong({0x00, 0x90, 0x3C, 0x40, 0x00, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00})},
      {"a data byte without a status", oneTrackSong({0x00, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00})},
      {"an event cut short", oneTrackSong({0x00, 0x90})},
      {"more tracks announced than present",
       oneTrackSong({0x00, 0x90, 0x3C, 0x40, 0x83, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00},
                    3)},
  };
  for (const Case& c : cases) {
    // The result is left unchecked, since a song may be refused here or end at once; what counts
    // is the state after rendering.
    engine.playMusic(files.write("odd.mid", c.bytes).c_str());
    renderOrAbort(engine, 200);
    EXPECT_FALSE(engine.musicPlaying()) << c.what;
    EXPECT_EQ(engine.midiTick(), 0) << c.what;
  }
}

TEST_F(MidiEngine, SongKeepsLoopingLapAfterLap) {
  engine.playMusic(song(1).c_str());  // two seconds a lap
  // Goes to the middle of the first lap. Each further 2000 ms is one whole lap, so the tick must
  // come back to about 960 every time.
  render(engine, 1000);
  for (int lap = 1; lap <= 3; ++lap) {
    render(engine, 2000);
    EXPECT_TRUE(engine.musicPlaying()) << lap;
    EXPECT_NEAR(engine.midiTick(), kTicksPerSecond, 60) << lap;
  }
}

// The same file is refused, accepted and refused again, so the answer depends on MIDI being open
// and not on the song. Closing MIDI also ends the song that is playing.
TEST(MidiWithoutSynth, MidiMusicPlaysNothingBeforeMidiIsOpenedAndAfterItCloses) {
  Engine engine{Engine::Output::None};
  SoundFolder files;
  const std::string path = files.write("song.mid", builder::midiBytes(builder::sampleSong(1)));
  EXPECT_FALSE(engine.playMusic(path.c_str()));
  engine.initMidi();
  EXPECT_TRUE(engine.playMusic(path.c_str()));
  engine.termMidi();
  EXPECT_FALSE(engine.musicPlaying());
  EXPECT_FALSE(engine.playMusic(path.c_str()));
}

// A missing SoundFont costs only the sound: the song is still accepted and its tick reaches about
// 480 after half a second, so code that waits on the tick keeps working.
TEST(MidiWithoutSoundFont, SongAdvancesSilently) {
  Engine engine{Engine::Output::None};
  engine.initMidi("/nonexistent/none.sf2");
  SoundFolder files;
  ASSERT_TRUE(engine.playMusic(
      files.write("song.mid", builder::midiBytes(builder::sampleSong(2))).c_str()));
  EXPECT_LT(render(engine, 500).level(0, 500), 1e-5);
  EXPECT_NEAR(engine.midiTick(), kTicksPerSecond / 2, 30);
}

}  // namespace
}  // namespace sonrel::testing
