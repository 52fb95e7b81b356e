// The sample game from the program's start to its first presented frame of play, and the
// memory it keeps resident while it runs. Headless: no window is made, the sound library is the
// real one on SDL's dummy audio driver.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "builder/SampleGameWriter.h"
#include "data/DataBaseObj.h"
#include "platform/HeadlessBackend.h"
#include "scenes/GameMain.h"
#include "tests/fixtures/GameBuilder.h"

namespace {

using Clock = std::chrono::steady_clock;

// Notes the wall time of the first picture presented.
class TimedBackend : public platform::HeadlessBackend {
 public:
  void present(const uint16_t* pixels, int pitch, const platform::Rect& dest) override {
    HeadlessBackend::present(pixels, pitch, dest);
    if (!first) first = Clock::now();
  }
  std::optional<Clock::time_point> first;
};

class SampleFolder {
 public:
  SampleFolder() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    TQelDataBase database;
    builder::lantern::writeSampleGame(game, database);
    // The sound library built beside the programs, found the way a runtime package offers it.
    game.makeRuntimePackage();
    const std::filesystem::path library =
        std::filesystem::path(QM_BINARY_DIR) / "bin" / "libsonrel.so";
    std::filesystem::copy_file(library, game.root() / "Package" / library.filename());
  }
  TGameCommandLine commandLine() const {
    const std::string folder = game.gameDir().string();
    const char* arguments[] = {"quillmark", "--game",    folder.c_str(),
                               "KPDRMOTA",  "HideTitle", "Window"};
    return TGameCommandLine::Parse(6, arguments);
  }

  fixtures::GameBuilder game;
};

// From the checks of the program block to the first frame of the frame loop on screen (the
// black picture of the reset does not count).
void BM_StartToFirstFrame(benchmark::State& state) {
  SampleFolder sample;
  for (auto _ : state) {
    TimedBackend backend;
    const Clock::time_point start = Clock::now();
    if (!ProgramStartChecks(backend, sample.commandLine())) {
      state.SkipWithError("the program block's checks failed");
      break;
    }
    TFormQelGameMain form(backend, sample.commandLine());
    form.FormShow();
    backend.first.reset();
    form.Run(1);
    if (!backend.first) {
      state.SkipWithError("nothing was presented");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(*backend.first - start).count());
  }
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

double residentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Ten seconds of play; the counter is the whole process's resident memory at the end.
void BM_SampleGameResidentMemory(benchmark::State& state) {
  SampleFolder sample;
  double megabytes = 0;
  for (auto _ : state) {
    platform::HeadlessBackend backend;
    if (!ProgramStartChecks(backend, sample.commandLine())) {
      state.SkipWithError("the program block's checks failed");
      break;
    }
    TFormQelGameMain form(backend, sample.commandLine());
    form.Run(600);
    megabytes = residentMegabytes();
  }
  state.counters["resident_MB"] = megabytes;
}
BENCHMARK(BM_SampleGameResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
