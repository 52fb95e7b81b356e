// Drives every sheet blit with arbitrary geometry: whatever the rectangles, zoom, angle and
// wave, a draw must stay inside the board and read only inside the sheet, and the board's
// vector pixel loops must paint exactly what the plain ones paint.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "media/CaldraBoard.h"
#include "tests/fixtures/BoardBlit.h"

namespace {

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // Mostly small numbers around the board, sometimes the extremes of 32 bits.
  int32_t coordinate() {
    const uint8_t kind = byte();
    if (kind == 255) return std::numeric_limits<int32_t>::max();
    if (kind == 254) return std::numeric_limits<int32_t>::min();
    return static_cast<int16_t>(byte() | (byte() << 8)) / (kind % 4 == 0 ? 1 : 256);
  }
  double zoom() {
    const uint8_t kind = byte();
    if (kind == 255) return 1e12;
    return (static_cast<int8_t>(byte()) + (kind % 2 ? 0.5 : 0.0)) / 16.0;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

TRect rect(Bytes& in) {
  return {in.coordinate(), in.coordinate(), in.coordinate(), in.coordinate()};
}

fixtures::BoardBlit readBlit(Bytes& in) {
  fixtures::BoardBlit b{};
  b.kind = in.byte() % 5;
  b.x = in.coordinate();
  b.y = in.coordinate();
  b.src = rect(in);
  b.dest = rect(in);
  b.halfWidth = in.coordinate();
  b.halfHeight = in.coordinate();
  b.amplitude = in.coordinate();
  b.wavelength = in.coordinate();
  b.angle = in.byte();
  b.zoom = in.zoom();
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  TCaldraSheet sheet;
  sheet.SetSize(1 + in.byte() % 40, 1 + in.byte() % 40);
  const uint8_t step = in.byte();
  for (size_t i = 0; i < sheet.FPixels.size(); ++i) {
    sheet.FPixels[i] = static_cast<uint8_t>(i * step % 5 == 0 ? 0 : i * 7);
  }
  for (int i = 0; i < 256; ++i) sheet.SetPaletteEntry(i, i * 3, i * 5, i * 11);
  sheet.FTransparent = in.byte() & 1;
  sheet.FOpacity = in.byte() * 3 / 2 - 60;  // below 0 to past 255
  TCaldraBoard board, plain;
  board.SetSize(64, 48);
  plain.SetSize(64, 48);
  for (int i = 0; i < 64 * 48; ++i)
    board.Bits()[i] = plain.Bits()[i] = static_cast<uint16_t>(i * 37);
  board.FBrightness = plain.FBrightness = in.byte();
  if (in.byte() % 6 == 5) {
    board.FillRect(rect(in), in.byte() * 0x10101u);
    TCaldraBoard other;
    other.SetSize(in.byte() % 70, in.byte() % 50);
    board.CopyFrom(in.coordinate(), in.coordinate(), other, rect(in));
    return 0;
  }
  const fixtures::BoardBlit blit = readBlit(in);
  fixtures::drawBlit<VectorSpans>(board, sheet, blit);
  fixtures::drawBlit<ScalarSpans>(plain, sheet, blit);
  if (!std::equal(board.Bits(), board.Bits() + 64 * 48, plain.Bits())) std::abort();
  return 0;
}
