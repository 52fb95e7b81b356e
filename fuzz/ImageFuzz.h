#pragma once

// One body for the picture readers' fuzz targets: any bytes must read or raise the reader's own
// error, and an 8-bit result must go onto a sheet at any origin.
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "media/Bitmap.h"
#include "media/CaldraSheet.h"
#include "platform/Stream.h"

template <class Reader>
int fuzzImageReader(Reader read, const uint8_t* data, size_t size) {
  TMemoryStream stream(std::vector<uint8_t>(data, data + size));
  Bitmap bitmap;
  try {
    read(bitmap, stream);
  } catch (const std::runtime_error&) {
    return 0;
  }
  if (bitmap.bitsPerPixel() == 8) {
    TCaldraSheet sheet;
    sheet.SetSize(16, 16);
    sheet.LoadFromBitmap(bitmap, {size > 0 ? data[0] - 128 : 0, 3});
  }
  return 0;
}
