// The sample game's ordinary frames, played as a person plays them from the start of a new game:
// the village square once the welcome is read (the villagers wandering, the bell ringing in
// parallel), and a battle met in the field's tall grass while it waits for the party's command.
// Each is one pass of the frame loop, reported as a share of the 60 Hz frame; the goal is under
// 1% for each.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/FrameShare.h"
#include "bench/support/SampleGame.h"
#include "builder/SampleGameWriter.h"
#include "scenes/windows/QS_MessageWindow.h"
#include "state/QGD_System.h"
#include "state/world/QGD_Party.h"

namespace {

using namespace builder::lantern;

constexpr const char* kCloseTheWelcome = "120 enter\n150 enter\n180 enter\n210 enter\n";

// Through the village's east gate onto the field road, along it and down into the tall grass,
// then back and forth in the grass until the monsters come.
std::string walkIntoTheGrass() {
  std::string script = std::string(kCloseTheWelcome) +
                       "260 right 40\n310 down 6\n330 right 140\n490 right 40\n540 down 40\n";
  for (int frame = 590, turn = 0; turn < 10; ++turn, frame += 82) {
    script += std::to_string(frame) + " right 24\n" + std::to_string(frame + 30) + " left 32\n" +
              std::to_string(frame + 68) + " right 8\n";
  }
  return afterTheStart(script);
}

void BM_VillageFrame(benchmark::State& state) {
  bench::TimeFramesOfPlay(state, afterTheStart(kCloseTheWelcome), [] {
    return GameSystem->FScene == kSceneField && GameParty->FMapId == kVillageMap &&
           !MessageWindow->IsVisible();
  });
  ReportFrameShare(state);
}
BENCHMARK(BM_VillageFrame)->Unit(benchmark::kMicrosecond);

void BM_GrassBattleFrame(benchmark::State& state) {
  bench::TimeFramesOfPlay(state, walkIntoTheGrass(),
                          [] { return GameSystem->FScene == kSceneBattle; });
  ReportFrameShare(state);
}
BENCHMARK(BM_GrassBattleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
