/*
 * Sizes are checked before any member changes, so a refused request leaves the bitmap as it was.
 */
#include "media/Bitmap.h"

bool Bitmap::sizeAllowed(int bitsPerPixel, int64_t width, int64_t height) {
  if (width < 0 || height < 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
  // The side limits above keep this product within 64 bits. Each row rounds up to whole bytes.
  return (width * bitsPerPixel + 7) / 8 * height <= kMaxImageBytes;
}

void Bitmap::assign(int bitsPerPixel, int64_t width, int64_t height, const char* errorMessage) {
  if (!sizeAllowed(bitsPerPixel, width, height)) throw EInvalidGraphic(errorMessage);
  bitsPerPixel_ = bitsPerPixel;
  width_ = static_cast<int>(width);
  height_ = static_cast<int>(height);
  pixels_.assign(static_cast<size_t>(rowBytes() * height_), 0);
}
