#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "media/BoardSpans.h"
#include "media/CaldraSheet.h"
#include "media/Geometry.h"

// A 16-bit drawing target. Pixels are RGB565 (red 0xF800, green 0x07E0, blue 0x001F), stored
// top row first with no gap between rows: ScanLine(y) is Bits() + y * GetWidth(), and FStride
// is the byte distance from one row to the next (2 x width; 0 while the board has fewer than two
// rows). The screen board is 320 x 240.

// A colour in the system's layout: red in bits 0..7, green 8..15, blue 16..23.
constexpr uint32_t CaldraRgb(uint8_t red, uint8_t green, uint8_t blue) {
  return uint32_t{red} | (uint32_t{green} << 8) | (uint32_t{blue} << 16);
}

// Places far beyond any board or sheet draw nothing wherever they are, so a place or a picture
// cell from outside data (a damaged save, a database record) is held at this distance, where the
// blits' own arithmetic cannot overflow.
inline constexpr int64_t kFarFromBoard = int64_t{1} << 24;

inline int32_t HoldNearBoard(int64_t Value) {
  return static_cast<int32_t>(std::clamp(Value, -kFarFromBoard, kFarFromBoard));
}

class TCaldraBoard {
 public:
  TCaldraBoard() = default;
  virtual ~TCaldraBoard() = default;
  TCaldraBoard(const TCaldraBoard&) = delete;
  TCaldraBoard& operator=(const TCaldraBoard&) = delete;

  int GetWidth() const { return FWidth; }
  int GetHeight() const { return FHeight; }
  void SetWidth(int W);
  void SetHeight(int H);
  void SetSize(int Width, int Height);
  void Clear();

  uint16_t* Bits() { return FPixels.data(); }
  const uint16_t* Bits() const { return FPixels.data(); }
  uint16_t* ScanLine(int Y) { return FPixels.data() + static_cast<ptrdiff_t>(Y) * FWidth; }
  const uint16_t* ScanLine(int Y) const {
    return FPixels.data() + static_cast<ptrdiff_t>(Y) * FWidth;
  }

  // Color in the CaldraRgb layout, brightened or darkened by FBrightness.
  void FillRect(const TRect& Rect, uint32_t Color);
  // Raw 16-bit copy: no brightness, no transparency.
  void CopyFrom(int X, int Y, const TCaldraBoard& Source, const TRect& SrcRect);

  // Sheet blits: colours come from the sheet's table after the board's brightness is handed
  // to the sheet; opacity below 255 blends and never paints index 0. Spans picks the pixel
  // loops: the board's own vector code, or ScalarSpans, the plain code it matches bit for bit.
  template <typename Spans = VectorSpans>
  void Draw(int X, int Y, TCaldraSheet& Sheet, const TRect& SrcRect);
  template <typename Spans = VectorSpans>
  void StretchDraw(const TRect& DestRect, TCaldraSheet& Sheet, const TRect& SrcRect);
  template <typename Spans = VectorSpans>
  void DrawZoomed(int CX, int CY, TCaldraSheet& Sheet, const TRect& SrcRect, int HalfWidth,
                  int HalfHeight, double Zoom);
  template <typename Spans = VectorSpans>
  void DrawRotated(int CX, int CY, TCaldraSheet& Sheet, const TRect& SrcRect, int HalfWidth,
                   int HalfHeight, uint8_t Angle, double Zoom);
  template <typename Spans = VectorSpans>
  void DrawWaved(int CX, int CY, TCaldraSheet& Sheet, const TRect& SrcRect, int HalfWidth,
                 int HalfHeight, int Amplitude, int Wavelength, uint8_t Phase, double Zoom);

  int32_t FStride = 0;
  int32_t FBrightness = 100;  // 0 black, 100 normal, 200 white

 private:
  void HandOverBrightness(TCaldraSheet& Sheet) const;

  int32_t FWidth = 0;
  int32_t FHeight = 0;
  std::vector<uint16_t> FPixels;
};

// Scaled clipping: the other span shrinks in proportion to the clipped one.
void ClipScaledSpan(int32_t& Pos, int32_t& OtherPos, int32_t& Len, int32_t& OtherLen,
                    int32_t Limit);
void ClipStretchBlit(int32_t& SrcX, int32_t& SrcY, int32_t& DestX, int32_t& DestY, int32_t& SrcW,
                     int32_t& SrcH, int32_t& DestW, int32_t& DestH, int32_t SheetWidth,
                     int32_t SheetHeight, int32_t BoardWidth, int32_t BoardHeight);
void ClipScaledSpans(int32_t& SrcPos, int32_t& DestPos, int32_t& SrcLen, int32_t& DestLen,
                     int32_t SheetLimit, int32_t BoardLimit);
