/*
 * Opens a picture file and hands it to the decoder that its first four bytes call for.
 * ReadImageFile takes the decoder as a function, so single-format loaders share it.
 */
#include "media/ImageFile.h"

#include <cstring>

#include "media/CaldraBmp.h"
#include "media/CaldraPng.h"
#include "media/CaldraXyz.h"

namespace {

void ReadAnyImage(Bitmap& bitmap, TStream& Stream) {
  uint8_t magic[4];
  Stream.ReadBuffer(magic, 4);
  // ReadXyzImage reads the signature again itself, so the stream must be back at its start.
  Stream.SetPosition(0);
  if (std::memcmp(magic, "\x89PNG", 4) == 0) {
    ReadPngImage(bitmap, Stream);
  } else if (std::memcmp(magic, "XYZ1", 4) == 0) {
    ReadXyzImage(bitmap, Stream);
  } else {
    ReadBmpImage(bitmap, Stream);
  }
  if (bitmap.empty()) throw EInvalidGraphic(kBitmapEmpty);
}

}  // namespace

void LoadImageFile(Bitmap& bitmap, const std::string& FileName) {
  ReadImageFile(bitmap, FileName, ReadAnyImage);
}

void ReadImageFile(Bitmap& bitmap, const std::string& FileName, TImageReader read) {
  NameFileErrors(FileName, [&] {
    TFileStream stream(FileName, TFileStream::fmOpenRead);
    read(bitmap, stream);
  });
}
