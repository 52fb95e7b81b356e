#pragma once

#include <benchmark/benchmark.h>

// Reports one iteration's CPU time as a share of a 60 Hz frame (16.7 ms): 0.25 is a quarter of
// the frame. scripts/bench.sh prints it as a percentage beside the time; the library's own
// console output shows it with a unit of seconds, as it does for every inverted rate.
inline void ReportFrameShare(benchmark::State& state) {
  state.counters["frame_share"] = benchmark::Counter(
      1.0 / 60, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
