/*
 * Plays generated sound files through an engine with no output device and measures what it
 * renders. Each test gets a fresh fixture: the engine, a folder for its files, and wave output
 * opened in the constructor. Time moves only when a test asks for it, through render(), which also
 * returns the samples, or through advance(), so positions in a piece are exact sums of
 * milliseconds. Levels and lengths are read from the Audio that render() returns, while loop and
 * play flags are asked of the engine. The last test differs: it opens a real device in a child
 * process and lets wall time pass.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "sonrel/Engine.h"
#include "sonrel/WaveData.h"
#include "tests/sonrel/Render.h"

namespace sonrel::testing {
namespace {

// Holds only for files written with the default amplitude of SoundFolder::wave(); a test that
// passes another amplitude has to work out its own level.
constexpr double kToneLevel = 0.5 / 1.4142135;  // RMS of a sine of amplitude 0.5

class WaveEngine : public ::testing::Test {
 protected:
  // The body runs after both members are built, so each test starts with wave output already open.
  WaveEngine() { engine.initWave(); }

  Engine engine{Engine::Output::None};
  SoundFolder files;
};

TEST_F(WaveEngine, WaveMusicPlaysAtOnceAndLoopsAfterItsEnd) {
  const std::string song = files.wave("song.wav", 441, 0.05);
  ASSERT_TRUE(engine.playMusic(song.c_str()));
  EXPECT_TRUE(engine.musicPlaying());
  EXPECT_FALSE(engine.musicLooping());

  // 40 of the piece's 50 ms are used here, so the loop flag has to stay off.
  Audio first = render(engine, 40);
  EXPECT_NEAR(first.level(0, 40), kToneLevel, 0.01);
  EXPECT_FALSE(engine.musicLooping());

  // This covers 40 to 140 ms of playing and so passes the end at 50 ms. Measuring from 20 ms in,
  // at 60 ms of playing, hears only the repeated part.
  Audio after = render(engine, 100);
  EXPECT_TRUE(engine.musicLooping());
  EXPECT_TRUE(engine.musicPlaying());
  EXPECT_NEAR(after.level(20, 100), kToneLevel, 0.01) << "the music goes on from its start";
}

TEST_F(WaveEngine, WithoutADeviceTimePassesAsTheOwnerAdvancesIt) {
  ASSERT_TRUE(engine.playMusic(files.wave("song.wav", 441, 0.05).c_str()));
  // A headless run advances by the milliseconds of its frames: 16 or 17 each.
  for (int ms : {16, 17, 16}) ASSERT_TRUE(engine.advance(ms));
  EXPECT_FALSE(engine.musicLooping()) << "49 ms of a 50 ms piece";
  // 49 + 2 = 51 ms, just past the end of the 50 ms piece, without a single sample rendered.
  engine.advance(2);
  EXPECT_TRUE(engine.musicLooping());
}

TEST_F(WaveEngine, PlayingAgainStartsOverAndClearsTheLoopFlag) {
  const std::string song = files.wave("song.wav", 441, 0.05);
  engine.playMusic(song.c_str());
  // 80 ms runs past the 50 ms end, so the flag is set and the second playMusic() has something to
  // clear.
  render(engine, 80);
  ASSERT_TRUE(engine.musicLooping());
  engine.playMusic(song.c_str());
  EXPECT_FALSE(engine.musicLooping());
}

TEST_F(WaveEngine, FadeOutLowersTheLevelThenStopsTheMusic) {
  const std::string song = files.wave("song.wav", 441, 1.0);
  engine.playMusic(song.c_str());
  engine.fadeOutMusic(200);
  Audio audio = render(engine, 300);
  // The three windows sample the 200 ms fade near its start, around its midpoint at 100 ms and at
  // its end. A straight ramp has gain one half at the midpoint, hence kToneLevel / 2, about 0.177.
  const double early = audio.level(0, 50);
  const double middle = audio.level(75, 125);
  const double late = audio.level(150, 200);
  EXPECT_GT(early, middle);
  EXPECT_GT(middle, late);
  EXPECT_NEAR(middle, kToneLevel / 2, 0.03);
  // Starting at 201 ms leaves one millisecond for the fade to finish; the file lasts a second, so
  // the silence cannot come from its end.
  EXPECT_LT(audio.level(201, 300), 1e-6);
  EXPECT_FALSE(engine.musicPlaying());
}

TEST_F(WaveEngine, MusicPlaysOnWhileItFadesOut) {
  engine.playMusic(files.wave("song.wav", 441, 1.0).c_str());
  // Only 100 of the fade's 500 ms are rendered, so the music must still count as playing.
  engine.fadeOutMusic(500);
  render(engine, 100);
  EXPECT_TRUE(engine.musicPlaying());
}

TEST_F(WaveEngine, FadeInRaisesTheLevelToFull) {
  engine.playMusic(files.wave("song.wav", 441, 1.0).c_str());
  // The fade-in is asked for after playMusic() and acts on the piece already started.
  engine.fadeInMusic(200);
  Audio audio = render(engine, 300);
  EXPECT_LT(audio.level(0, 50), audio.level(75, 125));
  EXPECT_LT(audio.level(75, 125), audio.level(150, 200));
  EXPECT_NEAR(audio.level(200, 300), kToneLevel, 0.01);
}

TEST_F(WaveEngine, PlayingCancelsAFadeOut) {
  const std::string song = files.wave("song.wav", 441, 1.0);
  engine.playMusic(song.c_str());
  engine.fadeOutMusic(100);
  engine.playMusic(song.c_str());
  Audio audio = render(engine, 300);
  // The cancelled fade would have ended at 100 ms. Full level between 200 and 300 ms shows that
  // the second playMusic() dropped it and did not merely restart the song beneath it.
  EXPECT_NEAR(audio.level(200, 300), kToneLevel, 0.01);
  EXPECT_TRUE(engine.musicPlaying());
}

TEST_F(WaveEngine, StopAndImmediateFadeOutSilenceAtOnce) {
  const std::string song = files.wave("song.wav", 441, 1.0);
  for (bool fade : {false, true}) {
    engine.playMusic(song.c_str());
    // Lets the song sound first, so that the silence below is the result of the stop.
    render(engine, 20);
    fade ? engine.fadeOutMusic(0) : engine.stopMusic();
    EXPECT_FALSE(engine.musicPlaying()) << "fade " << fade;
    EXPECT_FALSE(engine.musicLooping()) << "fade " << fade;
    // The comparison is exact: neither way of stopping may leave a tail, not even a short glide to
    // zero.
    EXPECT_EQ(render(engine, 50).level(0, 50), 0.0) << "fade " << fade;
  }
}

TEST_F(WaveEngine, UnplayableMusicIsSilentAndStopsWhatPlayed) {
  const std::string good = files.wave("song.wav", 441, 1.0);
  // A well-formed header with no samples behind it, which has to be refused like a broken file.
  const std::vector<uint8_t> header = builder::wavBytes({}, 1, kRate);
  std::vector<uint8_t> truncated =
      builder::wavBytes(builder::sineTone(441, 0.1, kRate, 1), 1, kRate);
  // 30 bytes end inside the usual 44-byte WAV header, so no sample data is left.
  truncated.resize(30);
  const std::string cases[] = {
      files.missing(),
      "(OFF)",
      "",
      files.write("text.wav", {'h', 'e', 'l', 'l', 'o'}),
      files.write("empty.wav", header),
      files.write("truncated.wav", truncated),
      files.write("riff.mid", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'})};
  for (const std::string& path : cases) {
    // Restarted for each path, because a refused playMusic() must also stop the song that was
    // running.
    engine.playMusic(good.c_str());
    EXPECT_FALSE(engine.playMusic(path.c_str())) << path;
    EXPECT_FALSE(engine.musicPlaying()) << path;
    EXPECT_EQ(render(engine, 20).level(0, 20), 0.0) << path;
  }
}

// A pipe would block the player, a device be read for ever (1.5 GB and growing): a sound or a
// song that is no regular file is not read at all.
TEST_F(WaveEngine, OnlyARegularFileIsRead) {
  const std::string good = files.wave("song.wav", 441, 1.0);
  for (fixtures::NonFile kind : fixtures::kNonFiles) {
    const std::string path =
        files.at(std::string("non-file-") + std::to_string(int(kind))).string();
    fixtures::makeNonFile(kind, path);
    EXPECT_TRUE(readFileBytes(path.c_str()).empty()) << fixtures::nonFileName(kind);
    // The good song is started again for each kind, so that musicPlaying() shows whether the
    // refusal stopped it.
    engine.playMusic(good.c_str());
    EXPECT_FALSE(engine.playMusic(path.c_str())) << fixtures::nonFileName(kind);
    EXPECT_FALSE(engine.musicPlaying()) << fixtures::nonFileName(kind);
    EXPECT_FALSE(engine.playSound(path.c_str(), 100, 100, 50)) << fixtures::nonFileName(kind);
    EXPECT_FALSE(engine.reserveSound(path.c_str())) << fixtures::nonFileName(kind);
  }
  // The counterpart to the empty results above: a regular file is read whole, down to its last
  // byte.
  EXPECT_EQ(readFileBytes(good.c_str()).size(), std::filesystem::file_size(good));
}

TEST_F(WaveEngine, VolumeScalesAndBalanceMovesEnergyBetweenChannels) {
  struct Case {
    int volume, balance;
    double left, right;
  };
  // Balance 50 leaves both channels full, and moving off centre lowers only the far side. At 25
  // the right channel gets 25 / 50 = 0.5 while the left stays at 1.0; at 0 the right is silent.
  const Case cases[] = {{100, 50, 1.0, 1.0},  {50, 50, 0.5, 0.5},  {100, 0, 1.0, 0.0},
                        {100, 100, 0.0, 1.0}, {100, 25, 1.0, 0.5}, {0, 50, 0.0, 0.0}};
  const std::string song = files.wave("song.wav", 441, 1.0);
  for (const Case& c : cases) {
    engine.playMusic(song.c_str());
    engine.setMusicVolume(c.volume);
    engine.setMusicPanpot(c.balance);
    Audio music = render(engine, 100);
    // Music is measured from 20 ms because its volume and balance are set after it starts and
    // glide to their values. A sound takes both as arguments of playSound(), so it is measured
    // from 0.
    EXPECT_NEAR(music.level(0, 20, 100), kToneLevel * c.left, 0.01) << c.volume << "/" << c.balance;
    EXPECT_NEAR(music.level(1, 20, 100), kToneLevel * c.right, 0.01)
        << c.volume << "/" << c.balance;
    // Without this the song would be mixed into the sound measured next.
    engine.stopMusic();

    engine.playSound(song.c_str(), c.volume, 100, c.balance);
    Audio sound = render(engine, 100);
    EXPECT_NEAR(sound.level(0, 0, 100), kToneLevel * c.left, 0.01) << c.volume << "/" << c.balance;
    EXPECT_NEAR(sound.level(1, 0, 100), kToneLevel * c.right, 0.01) << c.volume << "/" << c.balance;
    engine.stopSound();
  }
}

TEST_F(WaveEngine, VolumeChangesGlideRatherThanJump) {
  engine.playMusic(files.wave("song.wav", 441, 1.0).c_str());
  render(engine, 10);
  engine.setMusicVolume(0);
  Audio audio = render(engine, 50);
  // The first 2 ms must still be audible although the volume is already 0, and from 20 ms on the
  // output must be exactly zero. The glide therefore has to finish within 20 ms.
  EXPECT_GT(audio.level(0, 2), 0.1);
  EXPECT_EQ(audio.level(20, 50), 0.0);
}

// Zero crossings a second of the left channel: the pitch heard.
double frequencyOf(const Audio& audio, int fromMs, int toMs) {
  int crossings = 0;
  // Starts one frame late because each step compares a frame with the one before it. The end is
  // not clamped to the audio's length, so callers must keep toMs within what they rendered.
  for (int i = framesIn(fromMs) + 1; i < framesIn(toMs); ++i) {
    crossings += (audio.samples[2 * i - 2] < 0) != (audio.samples[2 * i] < 0);
  }
  // A sine crosses zero twice a cycle. 53 crossings in 60 ms give 53 / 2 * 1000 / 60, about 442
  // Hz; one crossing more or less moves that by about 8 Hz, which is why the callers allow 20.
  return crossings / 2.0 * 1000.0 / (toMs - fromMs);
}

TEST_F(WaveEngine, TempoChangesLengthAndPitchOfSounds) {
  struct Case {
    int tempo;
    double ms, hz;
  };
  // Tempo scales length and pitch together: at 150 the 100 ms beep lasts 100 / 1.5 = 66.7 ms and
  // sounds at 441 * 1.5 = 661.5 Hz.
  const Case cases[] = {{100, 100, 441}, {150, 66.7, 661.5}, {50, 200, 220.5}};
  const std::string beep = files.wave("beep.wav", 441, 0.1);
  for (const Case& c : cases) {
    engine.playSound(beep.c_str(), 100, c.tempo, 50);
    // 300 ms outlasts even the slowest beep of 200 ms, so none runs into the next case. The pitch
    // window of 60 ms stays inside the shortest, 66.7 ms.
    Audio audio = render(engine, 300);
    EXPECT_NEAR(audio.soundingMs(), c.ms, 1.0) << c.tempo;
    EXPECT_NEAR(frequencyOf(audio, 0, 60), c.hz, 20) << c.tempo;
  }
}

TEST_F(WaveEngine, MusicTempoAppliesToTheRunningPiece) {
  engine.playMusic(files.wave("song.wav", 441, 0.1).c_str());
  engine.setMusicSpeed(150);
  render(engine, 70);
  EXPECT_TRUE(engine.musicLooping()) << "100 ms of music at 150% ends after 67 ms";
}

TEST_F(WaveEngine, FilesAtOtherRatesPlayAtTheirOwnSpeed) {
  const std::string beep = files.wave("beep.wav", 441, 0.1, 0.5, 22050);
  engine.playSound(beep.c_str(), 100, 100, 50);
  Audio audio = render(engine, 300);
  // Length and pitch are both checked, since ignoring the file's own rate would shift both by the
  // ratio of the two rates.
  EXPECT_NEAR(audio.soundingMs(), 100, 1.0);
  EXPECT_NEAR(frequencyOf(audio, 0, 90), 441, 20);
}

// Left channel a tone, right channel silent, in 16-bit and in float form.
TEST_F(WaveEngine, StereoFilesKeepTheirChannelsApart) {
  const std::vector<int16_t> mono = builder::sineTone(441, 0.2, kRate, 1);
  std::vector<int16_t> pcm;
  std::vector<float> real;
  for (int16_t sample : mono) {
    pcm.insert(pcm.end(), {sample, 0});
    // Dividing by 32768 maps 16-bit samples to the range from -1 to just under 1, so both files
    // should sound equally loud.
    real.insert(real.end(), {sample / 32768.0f, 0.0f});
  }
  const std::string paths[] = {files.write("pcm.wav", builder::wavBytes(pcm, 2, kRate)),
                               files.write("float.wav", builder::floatWavBytes(real, 2, kRate))};
  for (const std::string& path : paths) {
    ASSERT_TRUE(engine.playSound(path.c_str(), 100, 100, 50)) << path;
    Audio audio = render(engine, 150);
    EXPECT_NEAR(audio.level(0, 0, 150), kToneLevel, 0.01) << path;
    // Exactly zero: nothing of the left channel may leak across at centre balance.
    EXPECT_EQ(audio.level(1, 0, 150), 0.0) << path;
    engine.stopSound();
  }
}

TEST_F(WaveEngine, SoundsOverlapAndStopTogether) {
  const std::string beep = files.wave("beep.wav", 441, 0.5, 0.25);
  engine.playSound(beep.c_str(), 100, 100, 50);
  engine.playSound(beep.c_str(), 100, 100, 50);
  // Two equal sounds started together are in phase, so their amplitudes add to 0.5.
  EXPECT_NEAR(render(engine, 50).level(0, 50), 2 * 0.25 / 1.4142135, 0.01);
  engine.stopSound();
  EXPECT_EQ(render(engine, 50).level(0, 50), 0.0);
}

TEST_F(WaveEngine, ManySoundsAtOnceKeepTheNewest) {
  const std::string tone = files.wave("tone.wav", 441, 1.0, 0.01);
  const std::string last = files.wave("last.wav", 441, 1.0, 0.5);
  // Fills every voice with near-silent tones, so that the next sound finds none free. Those still
  // playing are in phase with it and lift the level above what it gives alone.
  for (int i = 0; i < Mixer::kVoices; ++i) engine.playSound(tone.c_str(), 100, 100, 50);
  engine.playSound(last.c_str(), 100, 100, 50);
  EXPECT_GT(render(engine, 50).level(0, 50), kToneLevel);
}

TEST_F(WaveEngine, MissingSoundsPlayNothing) {
  for (const std::string& path : {files.missing(), std::string("(OFF)"), std::string()}) {
    EXPECT_FALSE(engine.playSound(path.c_str(), 100, 100, 50)) << path;
    EXPECT_FALSE(engine.reserveSound(path.c_str())) << path;
    // There is no reserve to match this cancel, since reserveSound() has just refused the path;
    // the engine has to carry on regardless.
    engine.cancelSound(path.c_str());
  }
  EXPECT_EQ(render(engine, 20).level(0, 20), 0.0);
}

TEST_F(WaveEngine, AReservedSoundStaysLoadedUntilEveryReserveIsCancelled) {
  const std::string beep = files.wave("beep.wav", 441, 0.05);
  ASSERT_TRUE(engine.reserveSound(beep.c_str()));
  ASSERT_TRUE(engine.reserveSound(beep.c_str()));
  // With the file gone, a sound can only come from the copy held in memory.
  std::filesystem::remove(beep);
  EXPECT_TRUE(engine.playSound(beep.c_str(), 100, 100, 50));
  engine.cancelSound(beep.c_str());
  EXPECT_TRUE(engine.playSound(beep.c_str(), 100, 100, 50));
  engine.cancelSound(beep.c_str());
  // Two reserves and two cancels leave none, so this play needs the deleted file and fails. The
  // two earlier plays do not keep the sound loaded for a new one.
  EXPECT_FALSE(engine.playSound(beep.c_str(), 100, 100, 50));
}

TEST_F(WaveEngine, ClosedWaveOutputRefusesSoundsAndWaveMusicUntilReopened) {
  const std::string song = files.wave("song.wav", 441, 1.0);
  engine.playMusic(song.c_str());
  engine.playSound(song.c_str(), 100, 100, 50);
  engine.termWave();
  EXPECT_FALSE(engine.musicPlaying());
  // Closing the output has to silence the sound as well as the music, since both were started
  // above.
  EXPECT_EQ(render(engine, 20).level(0, 20), 0.0);
  EXPECT_FALSE(engine.playSound(song.c_str(), 100, 100, 50));
  EXPECT_FALSE(engine.playMusic(song.c_str()));

  engine.initWave();
  EXPECT_TRUE(engine.playSound(song.c_str(), 100, 100, 50));
  EXPECT_TRUE(engine.playMusic(song.c_str()));
  EXPECT_GT(render(engine, 20).level(0, 20), 0.0);
}

// In a process of its own: SDL takes the audio driver from the environment when it starts.
// Answers through the exit code whether the music kept time without a device.
[[noreturn]] void playWithoutADevice(const std::string& alsaConfig) {
  // Both variables must be set before the engine is made, and the 1 replaces values already in the
  // environment.
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("ALSA_CONFIG_PATH", alsaConfig.c_str(), 1);
  SoundFolder files;
  const std::string song = files.wave("song.wav", 441, 0.05);
  Engine engine(Engine::Output::Device);
  engine.initWave();
  engine.playMusic(song.c_str());
  // Nothing renders or advances here, so the engine has to keep time itself; 400 ms leaves a wide
  // margin over the 50 ms piece.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  std::exit(engine.musicLooping() ? 0 : 1);
}

TEST(NoSoundDevice, SaysOnceThatSoundIsOffInsteadOfTheAudioLibrarysLinesAndKeepsTime) {
  // In this style the child runs the test binary afresh instead of continuing from a fork, so it
  // does not inherit the audio state or threads of earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The sound card that the audio library is told to use is not there, on any machine; the
  // library writes several lines about it.
  SoundFolder files;
  const std::string card = "pcm.!default { type hw card { @func card_inum card nothere } }\n";
  const std::string config = files.write("asound.conf", {card.begin(), card.end()});
  // The pattern has to match all that the child writes to the error stream. As the bracketed part
  // excludes line breaks, one extra line from the audio library fails the test.
  EXPECT_EXIT(
      playWithoutADevice(config), ::testing::ExitedWithCode(0),
      ::testing::MatchesRegex("No sound device could be opened \\([^\n]*\\): sound is off\\.\n"));
}

}  // namespace
}  // namespace sonrel::testing
