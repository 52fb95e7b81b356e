/*
 * Decodes an XYZ picture into an 8-bit indexed bitmap. The header sizes the bitmap, the rest of
 * the stream is inflated in one call, and the result is split into palette and rows. LoadXyzFile
 * passes this decoder to ReadImageFile.
 */
#include "media/CaldraXyz.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "media/ImageFile.h"
#include "media/ByteOrder.h"
#include "media/Inflater.h"

namespace {

constexpr char kInvalidXyz[] = "Invalid XYZ Image";
constexpr int kPaletteBytes = 768;

}  // namespace

void ReadXyzImage(Bitmap& bitmap, TStream& Stream) {
  uint8_t header[8];
  Stream.ReadBuffer(header, 4);
  if (std::memcmp(header, "XYZ1", 4) != 0) throw EInvalidGraphic(kInvalidXyz);
  Stream.ReadBuffer(header + 4, 4);
  const int width = readLe16(header + 4);
  const int height = readLe16(header + 6);
  bitmap.assign(8, width, height, kInvalidXyz);

  Inflater inflater;
  // Zero filled, so a stream that ends early leaves the remaining pixels at index 0. A 320 x 240
  // picture needs 768 + 76800 = 77568 bytes.
  std::vector<uint8_t> output(static_cast<size_t>(width) * height + kPaletteBytes, 0);
  // The stream runs from here to the end, wherever the image starts in its container.
  std::vector<uint8_t> input(static_cast<size_t>(std::max<int64_t>(Stream.Remaining(), 0)));
  Stream.ReadBuffer(input.data(), static_cast<int64_t>(input.size()));

  z_stream& z = inflater.stream();
  z.next_in = input.data();
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = output.data();
  z.avail_out = static_cast<uInt>(output.size());
  // With Z_FINISH, a stream that is cut short or outgrows output also gives a negative code.
  if (inflate(&z, Z_FINISH) < 0) throw EFileError(kZlibError);

  bitmap.palette.resize(256);
  for (int i = 0; i < 256; ++i) {
    bitmap.palette[i] = {output[i * 3], output[i * 3 + 1], output[i * 3 + 2]};
  }
  for (int y = 0; y < height; ++y) {
    std::copy_n(output.data() + kPaletteBytes + static_cast<size_t>(y) * width, width,
                bitmap.row(y));
  }
}

void LoadXyzFile(Bitmap& bitmap, const std::string& FileName) {
  ReadImageFile(bitmap, FileName, ReadXyzImage);
}
