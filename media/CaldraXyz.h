#pragma once

#include <string>

#include "media/Bitmap.h"
#include "platform/Stream.h"

// The program's own picture format: "XYZ1", width and height as 16-bit little-endian numbers,
// then one zlib stream holding a 768-byte RGB palette and one index byte per pixel, top row
// first. The stream runs to the end of the file.
void ReadXyzImage(Bitmap& bitmap, TStream& Stream);
void LoadXyzFile(Bitmap& bitmap, const std::string& FileName);
