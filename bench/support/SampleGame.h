#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>

#include "scenes/GameMain.h"
#include "tests/fixtures/GameBuilder.h"

namespace bench {

// The sample game, written once for the whole program into a folder of its own, with the sound
// library built beside the benchmarks offered as its runtime package.
class SampleGame {
 public:
  static const SampleGame& Get();
  // A test play in a window without the title picture, its random numbers from seed 1.
  TGameCommandLine commandLine() const;

  fixtures::GameBuilder game;

 private:
  SampleGame();
};

// Plays the sample game headless as the player runs it, with the real sound library on SDL's
// dummy driver and the runner's input script (frames counted from the program's start). A
// second after the script's last key, settled() must hold; from then on each pass of the frame
// loop (input poll, the scene's update and drawing; the headless present costs nothing) is one
// iteration of the benchmark. Skips with an error when settled() does not hold or the game
// ends first.
void TimeFramesOfPlay(benchmark::State& state, const std::string& script,
                      const std::function<bool()>& settled);

}  // namespace bench
