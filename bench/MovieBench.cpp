// A 320 x 240 movie decoded, scaled and shown at its own frame rate, through the display's
// playback on the headless backend: the CPU time as a share of one core while it plays, and how
// far the resident memory grew from the first picture to the last (a movie is decoded as it
// plays, so a two-minute one should grow no more than a short one).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/GamePath.h"
#include "tests/fixtures/HeadlessHost.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/TestMovie.h"

namespace {

using platform::MovieFormat;

long residentKilobytes() {
  long pages = 0;
  long resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Notes the resident memory at each picture a movie shows.
class SampledBackend : public platform::HeadlessBackend {
 public:
  void presentMovie(const uint16_t* pixels, int pitch, const platform::Rect& dest,
                    const platform::MoviePicture& movie, const platform::Rect& movieDest) override {
    HeadlessBackend::presentMovie(pixels, pitch, dest, movie, movieDest);
    const long now = residentKilobytes();
    if (first < 0) first = now;
    growth = std::max(growth, now - first);
  }
  long first = -1;
  long growth = 0;
};

void BM_MoviePlayback(benchmark::State& state, MovieFormat format, int framesPerSecond, int seconds,
                      bool zoom) {
  fixtures::TempDir dir;
  const auto path = dir.path() / "clip";
  fixtures::writeTestMovie(path,
                           {format, 320, 240, framesPerSecond, framesPerSecond * seconds, 440});
  auto made = std::make_unique<SampledBackend>();
  SampledBackend& sampled = *made;
  fixtures::HeadlessHost host(smWindow, std::move(made));
  host.backend.setCaptureLimit(0);
  host.draw.SetScreenZoom(zoom);
  const std::string file = platform::toGamePath(path);
  for (auto _ : state) {
    sampled.first = -1;
    host.draw.PlayMovie(file, 0, 0, 320, 240);
  }
  state.counters["core_share"] = benchmark::Counter(
      seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["rss_growth_kb"] = double(sampled.growth);
}
BENCHMARK_CAPTURE(BM_MoviePlayback, mpeg_25fps_window, MovieFormat::Mpeg, 25, 4, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoviePlayback, mpeg_25fps_zoomed, MovieFormat::Mpeg, 25, 4, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoviePlayback, avi_15fps_zoomed, MovieFormat::Avi, 15, 4, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoviePlayback, mpeg_two_minutes_zoomed, MovieFormat::Mpeg, 25, 120, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
