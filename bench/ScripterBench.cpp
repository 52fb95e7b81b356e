// The interpreter's worst ordinary frame: a script that never blocks spends the whole line
// budget of one frame. The figure that matters is the share of a 60 fps frame it takes.
#include <benchmark/benchmark.h>

#include <chrono>

#include "builder/ScriptBuilder.h"
#include "state/QGD_System.h"
#include "state/script/QGD_Scripter.h"
#include "tests/fixtures/FakeSceneServices.h"
#include "tests/fixtures/GameState.h"
#include "tests/fixtures/RecordingSonrel.h"
#include "tests/fixtures/ScriptRun.h"

namespace {

using fixtures::kBlockEndCode;

// A loop of branches on a switch and a variable, labels, a jump and comments.
TQelEventScriptList busyLoop() {
  return builder::Script({
      {12210, 0},                   // loop
      {12010, 1, {0, 1, 0}},        //   if switch 1 is on
      {12110, 2, {1}},              //     label 1
      {12410, 2, {}, "busy"},       //     comment
      {22410, 2, {}, "frame"},      //     comment, continued
      {12120, 2, {2}},              //     jump to label 2
      {kBlockEndCode, 2},           //
      {22010, 1},                   //   else
      {kBlockEndCode, 2},           //
      {22011, 1},                   //   end of branch
      {12110, 1, {2}},              //   label 2
      {12010, 1, {1, 1, 0, 0, 1}},  //   if variable 1 >= 0
      {12410, 2, {}, "counted"},    //     comment
      {kBlockEndCode, 2},           //
      {22011, 1},                   //   end of branch
      {kBlockEndCode, 1},           //
      {22210, 0},                   // end of loop
  });
}

void ForegroundFrameAtTheLineBudget(benchmark::State& state) {
  fixtures::RecordingSonrel sonrel;
  fixtures::FakeSceneServices scenes;
  fixtures::GameState game;
  GameSystem->SetSwitch(1, 1);
  GameScripter->StartScript(0, busyLoop());
  double seconds = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    GameScripter->UpdateForeground();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  }
  const double perFrame = seconds / static_cast<double>(state.iterations());
  state.counters["frame_share_percent"] = perFrame * 60.0 * 100.0;
  state.counters["lines_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * TQelgBaseScripter::kLineBudget,
                         benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(ForegroundFrameAtTheLineBudget)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
