// A 320 x 240 movie decoded, scaled and shown at its own frame rate, through the display's
// playback on the headless backend: the CPU time as a share of one core while it plays. The
// two-minute run also reports how far the peak memory grew while it played.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "platform/GamePath.h"
#include "tests/fixtures/HeadlessHost.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/TestMovie.h"

namespace {

using platform::MovieFormat;

long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_MoviePlayback(benchmark::State& state, MovieFormat format, int framesPerSecond, int seconds,
                      bool zoom) {
  fixtures::TempDir dir;
  const auto path = dir.path() / "clip";
  fixtures::writeTestMovie(path,
                           {format, 320, 240, framesPerSecond, framesPerSecond * seconds, 440});
  fixtures::HeadlessHost host;
  host.backend.setCaptureLimit(0);
  host.draw.SetScreenZoom(zoom);
  const std::string file = platform::toGamePath(path);
  // A first run sets up what stays, so that the growth below is the movie's own.
  host.draw.PlayMovie(file, 0, 0, 320, 240);
  const long before = peakKilobytes();
  for (auto _ : state) host.draw.PlayMovie(file, 0, 0, 320, 240);
  state.counters["core_share"] = benchmark::Counter(
      seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["peak_growth_kb"] = double(peakKilobytes() - before);
}
BENCHMARK_CAPTURE(BM_MoviePlayback, mpeg_25fps_window, MovieFormat::Mpeg, 25, 4, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoviePlayback, mpeg_25fps_zoomed, MovieFormat::Mpeg, 25, 4, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoviePlayback, avi_15fps_zoomed, MovieFormat::Avi, 15, 4, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoviePlayback, mpeg_two_minutes_zoomed, MovieFormat::Mpeg, 25, 120, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
