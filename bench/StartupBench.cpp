// The sample game from the program's start to its first presented frame of play, and the
// memory it keeps resident while it runs. Headless: no window is made, the sound library is the
// real one on SDL's dummy audio driver.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>

#include "bench/support/SampleGame.h"
#include "platform/HeadlessBackend.h"
#include "scenes/GameMain.h"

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

// From the checks of the program block to the first frame of the frame loop on screen (the
// black picture of the reset does not count).
void BM_StartToFirstFrame(benchmark::State& state) {
  const bench::SampleGame& sample = bench::SampleGame::Get();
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
  const bench::SampleGame& sample = bench::SampleGame::Get();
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
