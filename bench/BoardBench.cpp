// Full-screen sheet-to-board draws beside a plain copy of the same 153,600 bytes. Each draw
// reports x_copy, its time as a multiple of the copy's, both timed in alternating batches of
// the same run so that both see the same load on the machine. The goal for the picture turned by
// an eighth (rotated45) is within 20 times the copy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "bench/FrameShare.h"
#include "media/CaldraBoard.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr size_t kScreenBytes = size_t{kWidth} * kHeight * 2;

// Indices spread over the palette, with index 0 on about one pixel in eight.
void fillSheet(TCaldraSheet& sheet, int width, int height) {
  sheet.SetSize(width, height);
  uint32_t seed = 12345;
  for (uint8_t& index : sheet.FPixels) {
    seed = seed * 1103515245 + 12345;
    index = static_cast<uint8_t>((seed >> 16) % 8 == 0 ? 0 : (seed >> 8) & 255);
  }
  for (int i = 0; i < 256; ++i) sheet.SetPaletteEntry(i, i, 255 - i, (i * 37) & 255);
  sheet.UpdatePalette();
}

class ScreenCopy {
 public:
  void operator()() {
    std::memcpy(to_.data(), from_.data(), kScreenBytes);
    benchmark::DoNotOptimize(to_.data());
    benchmark::ClobberMemory();
  }

 private:
  std::vector<uint8_t> from_ = std::vector<uint8_t>(kScreenBytes, 7);
  std::vector<uint8_t> to_ = std::vector<uint8_t>(kScreenBytes);
};

// Seconds per call over a batch of about a millisecond.
double batchSeconds(const std::function<void()>& op) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  int64_t calls = 0;
  Clock::duration elapsed{};
  do {
    op();
    ++calls;
    elapsed = Clock::now() - start;
  } while (elapsed < std::chrono::milliseconds(1));
  return std::chrono::duration<double>(elapsed).count() / static_cast<double>(calls);
}

// The best batch of each, in alternation: the least time the machine needs for either.
double ratioToCopy(const std::function<void()>& draw) {
  ScreenCopy copy;
  double bestDraw = std::numeric_limits<double>::infinity(), bestCopy = bestDraw;
  for (int round = 0; round < 15; ++round) {
    bestCopy = std::min(bestCopy, batchSeconds(std::ref(copy)));
    bestDraw = std::min(bestDraw, batchSeconds(draw));
  }
  return bestDraw / bestCopy;
}

void BM_Memcpy(benchmark::State& state) {
  ScreenCopy copy;
  for (auto _ : state) copy();
  state.SetBytesProcessed(int64_t(state.iterations()) * kScreenBytes);
  ReportFrameShare(state);
}
BENCHMARK(BM_Memcpy);

enum Kind {
  kOpaque,
  kTransparent,
  kHalf,
  kStretched,
  kRotated,
  kRotatedOpaque,
  kWaved,
  kWavedZoomed
};

void BM_Draw(benchmark::State& state, Kind kind) {
  TCaldraBoard board;
  board.SetSize(kWidth, kHeight);
  TCaldraSheet sheet;
  // The stretched draws fill the board from a smaller sheet.
  const bool small = kind == kStretched || kind == kWavedZoomed;
  fillSheet(sheet, small ? kWidth / 2 : kWidth, small ? kHeight / 2 : kHeight);
  sheet.FTransparent = kind != kOpaque && kind != kRotatedOpaque;
  sheet.FOpacity = kind == kHalf ? 128 : 255;
  const auto draw = [&] {
    switch (kind) {
      case kStretched:
        board.StretchDraw({0, 0, kWidth, kHeight}, sheet, sheet.GetBounds());
        break;
      case kRotated:
      case kRotatedOpaque:
        board.DrawRotated(160, 120, sheet, sheet.GetBounds(), 160, 120, 32, 1.0);
        break;
      case kWaved:
        board.DrawWaved(160, 120, sheet, sheet.GetBounds(), 160, 120, 8, 32, 0, 1.0);
        break;
      case kWavedZoomed:
        board.DrawWaved(160, 120, sheet, sheet.GetBounds(), 80, 60, 8, 32, 0, 2.0);
        break;
      default:
        board.Draw(0, 0, sheet, sheet.GetBounds());
    }
    benchmark::DoNotOptimize(board.Bits());
    benchmark::ClobberMemory();
  };
  for (auto _ : state) draw();
  state.SetBytesProcessed(int64_t(state.iterations()) * kScreenBytes);
  ReportFrameShare(state);
  state.counters["x_copy"] = ratioToCopy(draw);
}
BENCHMARK_CAPTURE(BM_Draw, opaque, kOpaque);
BENCHMARK_CAPTURE(BM_Draw, transparent, kTransparent);
BENCHMARK_CAPTURE(BM_Draw, opacity128, kHalf);
BENCHMARK_CAPTURE(BM_Draw, stretched2x, kStretched);
BENCHMARK_CAPTURE(BM_Draw, rotated45, kRotated);
BENCHMARK_CAPTURE(BM_Draw, rotated45opaque, kRotatedOpaque);
BENCHMARK_CAPTURE(BM_Draw, waved, kWaved);
BENCHMARK_CAPTURE(BM_Draw, waved2x, kWavedZoomed);

}  // namespace

BENCHMARK_MAIN();
