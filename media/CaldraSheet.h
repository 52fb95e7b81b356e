#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/Bitmap.h"
#include "media/Geometry.h"

// 8-bit palettized pictures and the colour pipeline that turns their palette into the 565 table
// the blits read. Colour effects never touch pixels, only that table.

class TCaldraSheet;

struct TPaletteEntry {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  uint8_t Flags = 0;  // carried, never read
};

// Tone percentages (100 neutral) and a blend colour in 5-bit units with a strength in 32nds.
class TCaldraColorControl {
 public:
  explicit TCaldraColorControl(TCaldraSheet* Sheet);

  void Reset(bool Update);
  void SetTone(int Red, int Green, int Blue, int Saturation, bool Update);
  void SetBlend(int BlendRed, int BlendGreen, int BlendBlue, int Strength, bool Update);
  void SetAll(int Red, int Green, int Blue, int Saturation, int BlendRed, int BlendGreen,
              int BlendBlue, int Strength, bool Update);

  TCaldraSheet* FSheet;
  int32_t FRed = 100;
  int32_t FGreen = 100;
  int32_t FBlue = 100;
  int32_t FSaturation = 100;
  int32_t FBlendRed = 0;
  int32_t FBlendGreen = 0;
  int32_t FBlendBlue = 0;
  int32_t FStrength = 0;
};

class TCaldraSheet {
 public:
  TCaldraSheet();
  virtual ~TCaldraSheet();
  TCaldraSheet(const TCaldraSheet&) = delete;
  TCaldraSheet& operator=(const TCaldraSheet&) = delete;

  void SetSize(int Width, int Height);
  void Clear();
  void FreeImage();
  void SetPaletteEntry(int Index, int Red, int Green, int Blue);
  void UpdatePalette();
  void RotateHue(int Degrees);

  TRect GetBounds() const { return {0, 0, FWidth, FHeight}; }
  uint8_t* ScanLine(int Y) { return FPixels.data() + static_cast<ptrdiff_t>(Y) * FWidth; }
  const uint8_t* ScanLine(int Y) const {
    return FPixels.data() + static_cast<ptrdiff_t>(Y) * FWidth;
  }

  void FillRect(const TRect& Rect, uint8_t Index);
  // Copies indices as they are; a transparent source keeps the destination under its index 0.
  void Draw(int X, int Y, const TCaldraSheet& Source, const TRect& SrcRect);
  void Mirror();
  // These three do no clipping: the rectangles must lie inside the sheet.
  bool SameArea(const TRect& RectA, const TRect& RectB) const;
  bool IsAreaEmpty(const TRect& Rect) const;
  bool IsAreaSolid(const TRect& Rect) const;

  // Raises EInvalidGraphic unless the bitmap has 8 bits per pixel. Copies only the part of the
  // bitmap that lies right of and below Origin and inside the sheet.
  void LoadFromBitmap(const Bitmap& bitmap, TPoint Origin);
  // The file and resource loaders clear the sheet first and swallow every error of reading the
  // image unless RaiseErrors is set.
  void LoadFromFileAt(const std::string& FileName, TPoint Origin, bool RaiseErrors);
  void LoadFromFile(const std::string& FileName, bool RaiseErrors);
  // A picture resource (type "BITMAP", a BMP file) or an XYZ one (type "XYZ") compiled into
  // the program.
  void LoadFromResourceName(const std::string& ResName, bool RaiseErrors);
  void LoadFromXyzResource(const std::string& ResName, bool RaiseErrors);

  std::vector<uint8_t> FPixels;  // FWidth x FHeight indices, top row first
  std::array<TPaletteEntry, 256> FPalette{};
  std::array<uint16_t, 256> FColors{};  // 565: red 15..11, green 10..5, blue 4..0
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  bool FTransparent = false;
  int32_t FOpacity = 255;
  bool FAutoSize = false;
  std::unique_ptr<TCaldraColorControl> FColorControl1;  // the sheet's own tone or flash
  std::unique_ptr<TCaldraColorControl> FColorControl2;  // the screen tone
  int32_t FBrightness = 100;

 private:
  template <typename Load>
  void LoadGuarded(bool RaiseErrors, Load load);
};

// Byte angles: 256 steps make a full turn.
extern const std::array<double, 256> SineTable;
extern const std::array<double, 256> CosineTable;
inline double CaldraSin(uint8_t Angle) {
  return SineTable[Angle];
}
inline double CaldraCos(uint8_t Angle) {
  return CosineTable[Angle];
}

// Clipping shared with the board. A length that ends at 0 or below means nothing to draw.
void ClipSpan(int32_t& Pos, int32_t& Len, int32_t Limit);
void ClipArea(int32_t& X, int32_t& Y, int32_t& W, int32_t& H, int32_t Width, int32_t Height);
void ClipSpanWithSource(int32_t& Pos, int32_t& Other, int32_t& Len, int32_t Limit);
void ClipBlit(int32_t& SrcX, int32_t& SrcY, int32_t& DestX, int32_t& DestY, int32_t& W, int32_t& H,
              int32_t SrcWidth, int32_t SrcHeight, int32_t DestWidth, int32_t DestHeight);
