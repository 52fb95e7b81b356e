// Drives every sheet blit with arbitrary geometry: whatever the rectangles, zoom, angle and
// wave, a draw must stay inside the board and read only inside the sheet.
#include <cstdint>
#include <cstring>
#include <limits>

#include "media/CaldraBoard.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  TCaldraSheet sheet;
  sheet.SetSize(1 + in.byte() % 40, 1 + in.byte() % 40);
  for (size_t i = 0; i < sheet.FPixels.size(); ++i) sheet.FPixels[i] = static_cast<uint8_t>(i * 7);
  sheet.FTransparent = in.byte() & 1;
  sheet.FOpacity = in.byte() + 50;
  TCaldraBoard board;
  board.SetSize(64, 48);
  board.FBrightness = in.byte();
  switch (in.byte() % 6) {
    case 0:
      board.Draw(in.coordinate(), in.coordinate(), sheet, rect(in));
      break;
    case 1:
      board.StretchDraw(rect(in), sheet, rect(in));
      break;
    case 2:
      board.DrawZoomed(in.coordinate(), in.coordinate(), sheet, rect(in), in.coordinate(),
                       in.coordinate(), in.zoom());
      break;
    case 3:
      board.DrawRotated(in.coordinate(), in.coordinate(), sheet, rect(in), in.coordinate(),
                        in.coordinate(), in.byte(), in.zoom());
      break;
    case 4:
      board.DrawWaved(in.coordinate(), in.coordinate(), sheet, rect(in), in.coordinate(),
                      in.coordinate(), in.coordinate(), in.coordinate(), in.byte(), in.zoom());
      break;
    default:
      board.FillRect(rect(in), in.byte() * 0x10101u);
      TCaldraBoard other;
      other.SetSize(in.byte() % 70, in.byte() % 50);
      board.CopyFrom(in.coordinate(), in.coordinate(), other, rect(in));
      break;
  }
  return 0;
}
