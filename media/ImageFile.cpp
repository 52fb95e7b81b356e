#include "media/ImageFile.h"

#include <cstring>

#include "media/CaldraBmp.h"
#include "media/CaldraPng.h"
#include "media/CaldraXyz.h"
#include "platform/Stream.h"

void LoadImageFile(Bitmap& bitmap, const std::string& FileName) {
  TFileStream stream(FileName, TFileStream::fmOpenRead);
  uint8_t magic[4];
  stream.ReadBuffer(magic, 4);
  stream.SetPosition(0);
  if (std::memcmp(magic, "\x89PNG", 4) == 0) {
    ReadPngImage(bitmap, stream);
  } else if (std::memcmp(magic, "XYZ1", 4) == 0) {
    ReadXyzImage(bitmap, stream);
  } else {
    ReadBmpImage(bitmap, stream);
  }
  if (bitmap.empty()) throw EInvalidGraphic(kBitmapEmpty);
}
