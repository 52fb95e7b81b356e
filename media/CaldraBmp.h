#pragma once

#include <string>

#include "media/Bitmap.h"
#include "platform/Stream.h"

// Windows BMP pictures. 8-bit files (uncompressed or RLE8, with a colour table of any length up
// to 256) become 8-bit bitmaps with the table as their palette; uncompressed files of other
// depths keep their packed rows at their own depth (so they can never become sheets). Rows may be
// stored bottom-up or top-down. Anything malformed raises kInvalidBitmapImage.
void ReadBmpImage(Bitmap& bitmap, TStream& Stream);
void LoadBmpFile(Bitmap& bitmap, const std::string& FileName);
