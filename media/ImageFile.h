#pragma once

#include <string>

#include "media/Bitmap.h"
#include "platform/Stream.h"

// Reads a PNG, XYZ or BMP picture, chosen by the file's first four bytes and never by its
// extension. An empty result raises EInvalidGraphic kBitmapEmpty.
void LoadImageFile(Bitmap& bitmap, const std::string& FileName);

// Opens the named file and reads one picture from it with read. Every error of the opening or
// the reading names the file.
using TImageReader = void (*)(Bitmap& bitmap, TStream& Stream);
void ReadImageFile(Bitmap& bitmap, const std::string& FileName, TImageReader read);
