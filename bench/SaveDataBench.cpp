// Saving and loading the sample game's state, as a player does it from the save slots: the whole
// slot (with the file flushed to disk and renamed into place) and the state alone in memory.
// The game runs headless for a second first, so the state is that of a game under way.
#include <benchmark/benchmark.h>

#include <memory>

#include "builder/SampleGameWriter.h"
#include "data/DataBaseObj.h"
#include "platform/HeadlessBackend.h"
#include "scenes/GameMain.h"
#include "state/QGD_SaveData.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/RecordingSonrel.h"

namespace {

// The sample game's folder and the player's command line for it.
class SampleFolder {
 public:
  SampleFolder() {
    TQelDataBase database;
    builder::lantern::writeSampleGame(game, database);
    folder = game.gameDir().string();
  }
  TGameCommandLine commandLine() const {
    const char* arguments[] = {"quillmark", "--game",    folder.c_str(),
                               "KPDRMOTA",  "HideTitle", "Window"};
    return TGameCommandLine::Parse(6, arguments);
  }

  fixtures::GameBuilder game;
  std::string folder;
};

// The sample game after its first second of play.
class RunningSample {
 public:
  RunningSample() : form(std::make_unique<TFormQelGameMain>(backend, sample.commandLine())) {
    form->Run(60);
  }

  SampleFolder sample;
  fixtures::RecordingSonrel sound;
  platform::HeadlessBackend backend;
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
