// How loud the mix comes out: MIDI music beside WAV music, and a pile of loud sounds against full
// scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <vector>

#include "sonrel/Engine.h"
#include "sonrel/Limiter.h"
#include "tests/sonrel/Render.h"

namespace sonrel::testing {
namespace {

constexpr uint32_t kBeat = 480;  // ticks; 120 beats a minute
constexpr int kSongMs = 8000;    // four bars, twice over

double decibels(double level) {
  return 20.0 * std::log10(level);
}

// A game tune as songs are usually arranged: a flute melody with rests, short piano chords, a
// bass line and a drum kit, at the velocities of an ordinary mix.
builder::MidiSong gameTune() {
  builder::MidiSong song;
  song.programs = {73, 0, 33};  // flute, piano, fingered bass; channel 10 is the drum kit
  const int melody[] = {76, 74, 72, 74, 76, 76, 76, 0, 74, 74, 74, 0, 76, 79, 79, 0};
  const int roots[] = {48, 53, 55, 48};
  for (int bar = 0; bar < 4; ++bar) {
    const uint32_t start = static_cast<uint32_t>(bar) * 4 * kBeat;
    const int root = roots[bar];
    for (int step = 0; step < 8; ++step) {
      const uint32_t at = start + static_cast<uint32_t>(step) * kBeat / 2;
      const int key = melody[(bar % 2) * 8 + step];
      if (key != 0) song.notes.push_back({0, key, 100, at, kBeat * 3 / 8});
      song.notes.push_back({9, 42, 60, at, kBeat / 4});                     // closed hi-hat
      if (step % 4 == 0) song.notes.push_back({9, 36, 90, at, kBeat / 4});  // bass drum
      if (step % 4 == 2) song.notes.push_back({9, 38, 81, at, kBeat / 4});  // snare
    }
    for (uint32_t half = 0; half < 2; ++half) {
      for (int interval : {12, 16, 19}) {
        song.notes.push_back({1, root + interval, 70, start + half * 2 * kBeat, kBeat * 3 / 2});
      }
    }
    for (int step = 0; step < 4; ++step) {
      song.notes.push_back({2, root - 12 + (step % 2) * 7, 90,
                            start + static_cast<uint32_t>(step) * kBeat, kBeat * 3 / 4});
    }
  }
  song.endTick = 16 * kBeat;
  return song;
}

// The same tune's pitched notes as a WAV recording: each note a plucked tone of a few
// harmonics, the whole mastered to the level WAV game music is usually made at.
constexpr double kWaveMusicLevel = 0.1;  // -20 dBFS RMS

std::vector<float> recordedTune(const builder::MidiSong& song, double seconds) {
  std::vector<float> samples(static_cast<size_t>(seconds * kRate));
  const double secondsPerTick = 0.5 / kBeat;
  for (const builder::MidiNote& note : song.notes) {
    if (note.channel == 9) continue;
    const double frequency = 440.0 * std::pow(2.0, (note.key - 69) / 12.0);
    const auto from = static_cast<size_t>(note.start * secondsPerTick * kRate);
    const auto length = static_cast<size_t>(note.length * secondsPerTick * kRate);
    for (size_t i = 0; i < length && from + i < samples.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double phase = 2.0 * std::numbers::pi * frequency * t;
      const double tone = std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase);
      samples[from + i] += static_cast<float>(note.velocity / 127.0 * std::exp(-3.0 * t) * tone);
    }
  }
  double sum = 0.0;
  for (float s : samples) sum += double(s) * s;
  const double scale = kWaveMusicLevel / std::sqrt(sum / static_cast<double>(samples.size()));
  for (float& s : samples) s = static_cast<float>(s * scale);
  return samples;
}

TEST(MixLevel, AGeneralMidiSongPlaysAboutAsLoudAsTheSameMusicAsWave) {
  if (!std::filesystem::exists(kSoundFont)) GTEST_SKIP() << "no SoundFont at " << kSoundFont;
  Engine engine{Engine::Output::None};
  engine.initMidi();
  engine.initWave();
  SoundFolder files;
  const builder::MidiSong song = gameTune();

  ASSERT_TRUE(engine.playMusic(files.write("tune.mid", builder::midiBytes(song)).c_str()));
  const double midi = render(engine, kSongMs).level(0, kSongMs);
  const std::vector<float> recording = recordedTune(song, kSongMs / 1000.0);
  ASSERT_TRUE(engine.playMusic(
      files.write("tune.wav", builder::floatWavBytes(recording, 1, kRate)).c_str()));
  const double wave = render(engine, kSongMs).level(0, kSongMs);

  EXPECT_NEAR(decibels(wave), decibels(kWaveMusicLevel), 0.5);
  EXPECT_NEAR(decibels(midi), decibels(wave), 4.0) << "MIDI " << decibels(midi) << " dBFS";
}

struct Peaks {
  float largest = 0.0f;
  double nearCeiling = 0.0;  // share of the samples within 2% of the limiter's ceiling
};

Peaks peaksOf(const Audio& audio) {
  Peaks peaks;
  int near = 0;
  for (float s : audio.samples) {
    peaks.largest = std::max(peaks.largest, std::abs(s));
    if (std::abs(s) > 0.98f * Limiter::kCeiling) ++near;
  }
  peaks.nearCeiling = static_cast<double>(near) / static_cast<double>(audio.samples.size());
  return peaks;
}

TEST(MixLevel, ManyLoudSoundsAtOnceStayInsideFullScaleWithoutClipping) {
  Engine engine{Engine::Output::None};
  engine.initWave();
  SoundFolder files;
  // Loud music and every voice playing the same loud tone in step: sixteen times full scale.
  const double amplitude = 0.9;
  engine.playMusic(files.wave("music.wav", 441, 2.0, amplitude).c_str());
  const Audio before = render(engine, 200);
  EXPECT_NEAR(peaksOf(before).largest, amplitude, 0.01) << "a mix inside full scale is untouched";
  const std::string sound = files.wave("boom.wav", 441, 0.5, amplitude);
  for (int voice = 0; voice < Mixer::kVoices; ++voice)
    engine.playSound(sound.c_str(), 100, 100, 50);
  const Audio burst = render(engine, 500);

  const Peaks peaks = peaksOf(burst);
  EXPECT_LE(peaks.largest, 1.0f);
  EXPECT_GT(burst.level(50, 500), 0.6) << "held at full scale, not silenced";
  // A clipped sine sits at the rail most of the time; a limited one only at its crests.
  EXPECT_LT(peaks.nearCeiling, 0.2);
  // Once the sounds have ended the music comes back to its own level.
  const Audio after = render(engine, 1000);
  EXPECT_NEAR(after.level(700, 1000), amplitude / std::numbers::sqrt2, 0.02);
}

TEST(MixLevel, BrokenSamplesInASoundNeitherReachTheOutputNorSilenceTheMixForGood) {
  Engine engine{Engine::Output::None};
  engine.initWave();
  SoundFolder files;
  engine.playMusic(files.wave("music.wav", 441, 2.0, 0.5).c_str());
  std::vector<float> broken(4410, 0.25f);
  broken[10] = std::numeric_limits<float>::infinity();
  broken[20] = std::numeric_limits<float>::quiet_NaN();
  broken[30] = 1e30f;
  engine.playSound(files.write("broken.wav", builder::floatWavBytes(broken, 1, kRate)).c_str(), 100,
                   100, 50);
  const Audio audio = render(engine, 2000);
  for (float s : audio.samples) ASSERT_TRUE(std::isfinite(s) && std::abs(s) <= 1.0f) << s;
  EXPECT_NEAR(audio.level(1500, 2000), 0.5 / std::numbers::sqrt2, 0.01);
}

}  // namespace
}  // namespace sonrel::testing
