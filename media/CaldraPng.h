#pragma once

#include <string>

#include "media/Bitmap.h"
#include "platform/Stream.h"

// PNG pictures of 8-bit palette or 8-bit RGB colour, not interlaced. A palette picture becomes
// an 8-bit bitmap with 256 palette entries (those the file leaves out are black), an RGB one a
// 24-bit bitmap in blue-green-red order. Chunks other than IHDR, PLTE, IDAT and IEND are
// skipped, and CRCs are not checked.
void ReadPngImage(Bitmap& bitmap, TStream& Stream);
void LoadPngFile(Bitmap& bitmap, const std::string& FileName);
