/*
 * Decodes a BMP picture, starting at the stream's current position, into a Bitmap. The header is
 * read and checked first; then the bitmap is sized, the colour table filled, and the pixels read
 * as plain rows or as RLE8 codes. The later steps rely on the header's checked ranges and do not
 * test them again. A failure after sizing leaves the bitmap partly filled.
 */
#include "media/CaldraBmp.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "media/ImageFile.h"
#include "media/ByteOrder.h"

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kBitFields = 3;

[[noreturn]] void invalid() {
  throw EInvalidGraphic(kInvalidBitmapImage);
}

struct BmpHeader {
  int64_t width = 0;
  int64_t height = 0;  // negative: rows stored top row first
  int bitsPerPixel = 0;
  uint32_t compression = kRgb;
  // 0 stands for a full table of 2 to the power bitsPerPixel entries.
  uint32_t colorsUsed = 0;
  int64_t tableEntryBytes = 4;
  int64_t tableStart = 0;  // from the start of the file
  int64_t dataOffset = 0;
};

BmpHeader readHeader(TStream& stream, int64_t start) {
  uint8_t file[14];
  stream.ReadBuffer(file, 14);
  if (file[0] != 'B' || file[1] != 'M') invalid();
  BmpHeader h;
  h.dataOffset = readLe32(file + 10);
  uint8_t info[40] = {};
  stream.ReadBuffer(info, 4);
  const uint32_t infoSize = readLe32(info);
  // The 12-byte header has 16-bit sizes, three-byte table entries and no compression field, so
  // compression stays kRgb.
  if (infoSize == 12) {
    stream.ReadBuffer(info + 4, 8);
    h.width = readLe16(info + 4);
    h.height = static_cast<int16_t>(readLe16(info + 6));
    h.bitsPerPixel = readLe16(info + 10);
    h.tableEntryBytes = 3;
  } else if (infoSize >= 40 && infoSize <= 1024) {
    stream.ReadBuffer(info + 4, 36);
    // Longer headers begin with the same 40 bytes; the rest is skipped.
    stream.Seek(infoSize - 40, TSeekOrigin::soCurrent);
    h.width = static_cast<int32_t>(readLe32(info + 4));
    h.height = static_cast<int32_t>(readLe32(info + 8));
    h.bitsPerPixel = readLe16(info + 14);
    h.compression = readLe32(info + 16);
    h.colorsUsed = readLe32(info + 32);
  } else {
    invalid();
  }
  // After a 40-byte header, bit fields put 12 bytes of masks before the table position: 14 + 40 +
  // 12 = 66.
  h.tableStart = 14 + infoSize + (infoSize == 40 && h.compression == kBitFields ? 12 : 0);
  const bool depthKnown = h.bitsPerPixel == 1 || h.bitsPerPixel == 4 || h.bitsPerPixel == 8 ||
                          h.bitsPerPixel == 16 || h.bitsPerPixel == 24 || h.bitsPerPixel == 32;
  const bool compressionKnown =
      h.compression == kRgb || (h.compression == kRle8 && h.bitsPerPixel == 8) ||
      (h.compression == kBitFields && (h.bitsPerPixel == 16 || h.bitsPerPixel == 32));
  if (!depthKnown || !compressionKnown || h.width < 0) invalid();
  if (h.height == std::numeric_limits<int32_t>::min()) invalid();
  // RLE8 pictures are always stored bottom-up.
  if (h.compression == kRle8 && h.height < 0) invalid();
  const int64_t maxColors = h.bitsPerPixel <= 8 ? int64_t{1} << h.bitsPerPixel : 0;
  if (h.colorsUsed > maxColors && h.bitsPerPixel <= 8) invalid();
  // With 4 bits per pixel, a 40-byte header and colorsUsed 0, this is 54 + 16 * 4 = 118. Deeper
  // pictures count no table, whatever colorsUsed says.
  const int64_t tableEnd =
      h.tableStart +
      h.tableEntryBytes * (h.bitsPerPixel <= 8 ? (h.colorsUsed ? h.colorsUsed : maxColors) : 0);
  if (h.dataOffset == 0) h.dataOffset = tableEnd;
  // Pixel data may not overlap the headers or table, nor start beyond the stream's end.
  if (h.dataOffset < tableEnd || start + h.dataOffset > stream.Size()) invalid();
  return h;
}

void readColorTable(Bitmap& bitmap, TStream& stream, const BmpHeader& h, int64_t start) {
  // Deeper pictures leave the palette as it was, since assign does not clear it either.
  if (h.bitsPerPixel > 8) return;
  const int64_t count = h.colorsUsed ? h.colorsUsed : int64_t{1} << h.bitsPerPixel;
  std::vector<uint8_t> table(static_cast<size_t>(count * h.tableEntryBytes));
  stream.SetPosition(start + h.tableStart);
  stream.ReadBuffer(table.data(), static_cast<int64_t>(table.size()));
  bitmap.palette.resize(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    const uint8_t* entry = table.data() + i * h.tableEntryBytes;
    // Entries are stored blue, green, red; a fourth byte, if present, is ignored.
    bitmap.palette[i] = {entry[2], entry[1], entry[0]};
  }
}

int rowOf(const BmpHeader& h, int64_t storedRow, int height) {
  // In a bottom-up picture 10 rows high, stored row 0 becomes row 9.
  return static_cast<int>(h.height < 0 ? storedRow : height - 1 - storedRow);
}

void readRows(Bitmap& bitmap, TStream& stream, const BmpHeader& h) {
  const int64_t rowBytes = bitmap.rowBytes();
  // Stored rows are padded to four bytes: 5 pixels of 24 bits take 15 bytes, stored as 16.
  const int64_t stride = (rowBytes + 3) / 4 * 4;
  // Tested before the first row is copied; the last row's padding must be present too.
  if (stride * bitmap.height() > stream.Remaining()) throw EReadError();
  std::vector<uint8_t> row(static_cast<size_t>(stride));
  for (int k = 0; k < bitmap.height(); ++k) {
    stream.ReadBuffer(row.data(), stride);
    std::copy_n(row.data(), rowBytes, bitmap.row(rowOf(h, k, bitmap.height())));
  }
}

// Runs and literal spans that reach past a row or past the picture are a damaged file.
void readRle8(Bitmap& bitmap, TStream& stream, const BmpHeader& h) {
  std::vector<uint8_t> data(static_cast<size_t>(stream.Remaining()));
  stream.ReadBuffer(data.data(), static_cast<int64_t>(data.size()));
  const int64_t width = bitmap.width(), height = bitmap.height();
  int64_t x = 0, y = 0;
  size_t p = 0;
  auto byte = [&]() -> uint8_t {
    if (p >= data.size()) invalid();
    return data[p++];
  };
  // Claims the next count pixels of the current row and returns the first, having moved x past
  // them.
  auto target = [&](int64_t count) {
    if (y >= height || x + count > width) invalid();
    uint8_t* out = bitmap.row(rowOf(h, y, static_cast<int>(height))) + x;
    x += count;
    return out;
  };
  for (;;) {
    const uint8_t count = byte();
    const uint8_t value = byte();
    if (count > 0) {
      std::memset(target(count), value, count);
    } else if (value == 0) {
      x = 0, ++y;
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      // A jump paints nothing, so the pixels passed over keep the 0 from assign. Landing exactly
      // on the width or height is allowed, because target refuses any painting there.
      x += byte();
      y += byte();
      if (x > width || y > height) invalid();
    } else {
      uint8_t* out = target(value);
      for (int i = 0; i < value; ++i) out[i] = byte();
      // Literal spans are padded to an even length: 3 pixels are followed by one unused byte.
      if (value & 1) byte();
    }
  }
}

}  // namespace

void ReadBmpImage(Bitmap& bitmap, TStream& Stream) {
  const int64_t start = Stream.Position();
  const BmpHeader h = readHeader(Stream, start);
  const int64_t height = h.height < 0 ? -h.height : h.height;
  // Sizing comes before the table and pixels are read, so an oversized picture fails early and
  // rows exist to be filled.
  bitmap.assign(h.bitsPerPixel, h.width, height, kInvalidBitmapImage);
  readColorTable(bitmap, Stream, h, start);
  Stream.SetPosition(start + h.dataOffset);
  if (h.compression == kRle8) {
    readRle8(bitmap, Stream, h);
  } else {
    readRows(bitmap, Stream, h);
  }
}

void LoadBmpFile(Bitmap& bitmap, const std::string& FileName) {
  ReadImageFile(bitmap, FileName, ReadBmpImage);
}
