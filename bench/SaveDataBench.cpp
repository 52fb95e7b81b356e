// Saving and loading the sample game's state, as a player does it from the save slots: the whole
// slot (with the file flushed to disk and renamed into place) and the state alone in memory.
// A new game runs headless for a second first, so the state is that of a game under way.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/SampleGame.h"
#include "builder/SampleGameWriter.h"
#include "scenes/GameMain.h"
#include "state/QGD_SaveData.h"
#include "tests/fixtures/HeadlessRunner.h"
#include "tests/fixtures/RecordingSonrel.h"

namespace {

// The sample game a second after a new game was started from the title.
class RunningSample {
 public:
  RunningSample()
      : form(std::make_unique<TFormQelGameMain>(backend, bench::SampleGame::Get().commandLine())) {
    form->Run(kFrames);
  }

  static constexpr int64_t kFrames = builder::lantern::kPlayFrom + 60;
  fixtures::RecordingSonrel sound;
  fixtures::RunnerBackend backend{fixtures::parseInputScript(builder::lantern::kStartScript),
                                  kFrames};
  std::unique_ptr<TFormQelGameMain> form;
};

void BM_SaveSlot(benchmark::State& state) {
  RunningSample sample;
  for (auto _ : state) {
    if (!GameSaveData->SaveGame(1)) state.SkipWithError("the save failed");
  }
}
BENCHMARK(BM_SaveSlot)->Unit(benchmark::kMillisecond);

void BM_LoadSlot(benchmark::State& state) {
  RunningSample sample;
  GameSaveData->SaveGame(1);
  for (auto _ : state) {
    if (!GameSaveData->LoadGame(1)) state.SkipWithError("the load failed");
  }
}
BENCHMARK(BM_LoadSlot)->Unit(benchmark::kMillisecond);

void BM_WriteState(benchmark::State& state) {
  RunningSample sample;
  int64_t size = 0;
  for (auto _ : state) {
    TMemoryStream stream;
    GameSaveData->WriteToStream(stream);
    size = stream.Size();
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_WriteState)->Unit(benchmark::kMillisecond);

void BM_ReadState(benchmark::State& state) {
  RunningSample sample;
  TMemoryStream stream;
  GameSaveData->WriteToStream(stream);
  for (auto _ : state) {
    stream.SetPosition(0);
    GameSaveData->ReadFromStream(stream);
  }
}
BENCHMARK(BM_ReadState)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
