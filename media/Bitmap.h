#pragma once

#include <cstdint>
#include <vector>

#include "platform/FileError.h"

// The decoded image that the PNG, XYZ and BMP readers fill: 8 bits per pixel with a palette, or
// 24 bits per pixel in blue-green-red order (other BMP depths keep their packed rows). Rows are
// stored top row first, each rowBytes() long.

class EInvalidGraphic : public EFileError {
 public:
  using EFileError::EFileError;
};

// The picture errors' messages, in code page 932 like all of the system's text.
inline constexpr char kInvalidGraphicFormat[] =  // 画像フォーマットが不正です
    "\x89\xE6\x91\x9C\x83\x74\x83\x48\x81\x5B\x83\x7D\x83\x62\x83\x67\x82\xAA\x95\x73\x90\xB3\x82"
    "\xC5\x82\xB7";
inline constexpr char kBitmapEmpty[] =  // ビットマップが空です
    "\x83\x72\x83\x62\x83\x67\x83\x7D\x83\x62\x83\x76\x82\xAA\x8B\xF3\x82\xC5\x82\xB7";
inline constexpr char kInvalidBitmapImage[] =  // ビットマップイメージが不正です
    "\x83\x72\x83\x62\x83\x67\x83\x7D\x83\x62\x83\x76\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xAA\x95"
    "\x73\x90\xB3\x82\xC5\x82\xB7";

struct BitmapColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const BitmapColor&) const = default;
};

// Bounds that keep a hostile header from asking for gigabytes: no game picture comes near them.
inline constexpr int64_t kMaxImageSide = 16384;
inline constexpr int64_t kMaxImageBytes = int64_t{64} << 20;

class Bitmap {
 public:
  // Gives the bitmap a pixel format and size with every pixel 0; the palette is left alone.
  // Sizes beyond the bounds above raise EInvalidGraphic with the given message.
  void assign(int bitsPerPixel, int64_t width, int64_t height, const char* errorMessage);
  static bool sizeAllowed(int bitsPerPixel, int64_t width, int64_t height);

  int width() const { return width_; }
  int height() const { return height_; }
  int bitsPerPixel() const { return bitsPerPixel_; }
  int64_t rowBytes() const { return (int64_t{width_} * bitsPerPixel_ + 7) / 8; }
  bool empty() const { return width_ == 0 || height_ == 0; }

  uint8_t* row(int y) { return pixels_.data() + y * rowBytes(); }
  const uint8_t* row(int y) const { return pixels_.data() + y * rowBytes(); }

  // Entries the image file carries; a sheet takes only these and keeps its others.
  std::vector<BitmapColor> palette;

 private:
  int width_ = 0;
  int height_ = 0;
  int bitsPerPixel_ = 8;
  std::vector<uint8_t> pixels_;
};
