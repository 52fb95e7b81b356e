// Full-screen sheet-to-board draws beside a plain copy of the same 153,600 bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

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

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint8_t> from(kScreenBytes, 7), to(kScreenBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kScreenBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_Memcpy);

enum Kind { kOpaque, kTransparent, kHalf, kStretched, kRotated, kWaved };

void BM_Draw(benchmark::State& state, Kind kind) {
  TCaldraBoard board;
  board.SetSize(kWidth, kHeight);
  TCaldraSheet sheet;
  fillSheet(sheet, kind == kStretched ? kWidth / 2 : kWidth,
            kind == kStretched ? kHeight / 2 : kHeight);
  sheet.FTransparent = kind != kOpaque;
  sheet.FOpacity = kind == kHalf ? 128 : 255;
  for (auto _ : state) {
    switch (kind) {
      case kStretched:
        board.StretchDraw({0, 0, kWidth, kHeight}, sheet, sheet.GetBounds());
        break;
      case kRotated:
        board.DrawRotated(160, 120, sheet, sheet.GetBounds(), 160, 120, 32, 1.0);
        break;
      case kWaved:
        board.DrawWaved(160, 120, sheet, sheet.GetBounds(), 160, 120, 8, 32, 0, 1.0);
        break;
      default:
        board.Draw(0, 0, sheet, sheet.GetBounds());
    }
    benchmark::DoNotOptimize(board.Bits());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kScreenBytes);
}
BENCHMARK_CAPTURE(BM_Draw, opaque, kOpaque);
BENCHMARK_CAPTURE(BM_Draw, transparent, kTransparent);
BENCHMARK_CAPTURE(BM_Draw, opacity128, kHalf);
BENCHMARK_CAPTURE(BM_Draw, stretched2x, kStretched);
BENCHMARK_CAPTURE(BM_Draw, rotated45, kRotated);
BENCHMARK_CAPTURE(BM_Draw, waved, kWaved);

}  // namespace

BENCHMARK_MAIN();
