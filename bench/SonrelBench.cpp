// CPU time the sound library's mixer needs per second of audio: one MIDI song and eight WAV
// voices at 44.1 kHz stereo, rendered in device-sized blocks.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "builder/SoundWriter.h"
#include "sonrel/Engine.h"
#include "tests/fixtures/TempDir.h"

namespace {

constexpr int kBlock = 1024;
constexpr int kVoices = 8;

void MixMidiSongAndEightVoices(benchmark::State& state) {
  fixtures::TempDir dir;
  const std::string song = (dir.path() / "song.mid").string();
  builder::writeBytes(song, builder::midiBytes(builder::sampleSong(16)));
  std::vector<std::string> sounds;
  for (int i = 0; i < kVoices; ++i) {
    sounds.push_back((dir.path() / ("sound" + std::to_string(i) + ".wav")).string());
    const int rate = i % 2 ? 22050 : 44100;
    builder::writeBytes(sounds.back(),
                        builder::wavBytes(builder::sineTone(300 + 50 * i, 1.5, rate, 1), 1, rate));
  }

  sonrel::Engine engine(sonrel::Engine::Output::None);
  engine.initMidi();
  engine.initWave();
  for (const std::string& sound : sounds) engine.reserveSound(sound.c_str());
  engine.playMusic(song.c_str());
  std::vector<float> out(2 * kBlock);
  int64_t frames = 0;
  for (auto _ : state) {
    for (int i = 0; i < kVoices; ++i) {
      engine.playSound(sounds[i].c_str(), 80, 90 + 5 * i, 10 * i);
    }
    for (int done = 0; done < sonrel::kOutputRate; done += kBlock) {
      engine.render(out.data(), kBlock);
      benchmark::DoNotOptimize(out.data());
    }
    frames += sonrel::kOutputRate / kBlock * kBlock;
  }
  state.counters["audio_seconds"] = static_cast<double>(frames) / sonrel::kOutputRate;
  state.SetLabel(engine.musicPlaying() ? "song playing" : "song stopped");
}

}  // namespace

// Each iteration renders one second of audio, so its CPU time is the cost of a second.
BENCHMARK(MixMidiSongAndEightVoices)->Unit(benchmark::kMillisecond)->MinTime(3.0);

BENCHMARK_MAIN();
