#pragma once

#include <string>

#include "media/Bitmap.h"

// Reads a PNG, XYZ or BMP picture, chosen by the file's first four bytes and never by its
// extension. An empty result raises EInvalidGraphic kBitmapEmpty.
void LoadImageFile(Bitmap& bitmap, const std::string& FileName);
