/*
 * Decodes a PNG stream chunk by chunk into a bitmap. The read loop sends each chunk to its handler
 * and then skips the CRC behind it. The header sizes the bitmap and two row buffers, so it has to
 * come before the image data. The image data is inflated into one row buffer, unfiltered against
 * the row above and copied out. Decompressor, row buffers and row counter live in the reader
 * object because one compressed stream may be spread over several chunks.
 */
#include "media/CaldraPng.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "media/ImageFile.h"
#include "media/Inflater.h"

namespace {

constexpr char kInvalidPng[] = "Invalid PNG Image";
constexpr char kUnsupportedPng[] = "Unsupported PNG Image";
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;

// Widening each byte to 32 unsigned bits first keeps a top byte of 0x80 or more from being shifted
// into the sign bit of an int.
uint32_t bigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Returns whichever of left, up and upper left lies nearest to a + b - c, with ties going to a,
// then b. For a = 10, b = 20, c = 12 the estimate is 18, the distances are 8, 2 and 6, and the
// result is 20.
int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// row[0] is the filter type; the pixel bytes follow. prior is the previous row in the same
// layout (all 0 above the first row).
void unfilterPngRow(uint8_t* row, const uint8_t* prior, size_t length, size_t bpp) {
  // Works in place from left to right, so x[i - bpp] is already the finished byte of the pixel to
  // the left. Sums wrap modulo 256, as the filters require: 250 + 10 gives 4.
  uint8_t* x = row + 1;
  const uint8_t* up = prior + 1;
  const size_t n = length - 1;
  switch (row[0]) {
    case 1:
      // The first pixel has no left neighbour, which counts as 0, so its bytes are already final.
      for (size_t i = bpp; i < n; ++i) x[i] = static_cast<uint8_t>(x[i] + x[i - bpp]);
      break;
    case 2:
      for (size_t i = 0; i < n; ++i) x[i] = static_cast<uint8_t>(x[i] + up[i]);
      break;
    case 3:
      for (size_t i = 0; i < n; ++i) {
        const int left = i >= bpp ? x[i - bpp] : 0;
        // The sum is formed as an int, so the average does not lose its ninth bit: left 200 and up
        // 100 add 150.
        x[i] = static_cast<uint8_t>(x[i] + ((left + up[i]) >> 1));
      }
      break;
    case 4:
      for (size_t i = 0; i < n; ++i) {
        const int left = i >= bpp ? x[i - bpp] : 0;
        const int upLeft = i >= bpp ? up[i - bpp] : 0;
        x[i] = static_cast<uint8_t>(x[i] + paeth(left, up[i], upLeft));
      }
      break;
    default:
      break;
  }
}

struct ChunkHeader {
  uint32_t length;
  std::array<char, 4> type;
  // Compares exactly four bytes because type has no terminating zero.
  bool is(const char* name) const { return std::memcmp(type.data(), name, 4) == 0; }
};

class PngReader {
 public:
  PngReader(Bitmap& bitmap, TStream& stream) : bitmap_(bitmap), stream_(stream) {}

  void read() {
    uint8_t signature[8];
    stream_.ReadBuffer(signature, 8);
    if (std::memcmp(signature, kSignature, 8) != 0) throw EInvalidGraphic(kInvalidPng);
    for (;;) {
      const ChunkHeader chunk = readChunkHeader();
      if (chunk.is("IHDR")) {
        readHeader(chunk);
      } else if (chunk.is("PLTE")) {
        readPalette(chunk);
      } else if (chunk.is("IDAT")) {
        readImageData(chunk);
      } else if (chunk.is("IEND")) {
        if (chunk.length != 0) throw EInvalidGraphic(kInvalidPng);
        skipCrc();
        return;
      } else {
        // The length comes from the file and was checked against the remaining input when the
        // chunk header was read.
        stream_.Seek(chunk.length, TSeekOrigin::soCurrent);
      }
      skipCrc();
    }
  }

 private:
  // A length that runs past the end of the input is refused before anything is allocated.
  ChunkHeader readChunkHeader() {
    uint8_t bytes[8];
    stream_.ReadBuffer(bytes, 8);
    ChunkHeader chunk{bigEndian32(bytes), {}};
    std::memcpy(chunk.type.data(), bytes + 4, 4);
    if (chunk.length > kMaxChunkLength || chunk.length > stream_.Remaining()) {
      throw EInvalidGraphic(kInvalidPng);
    }
    return chunk;
  }

  void skipCrc() {
    uint8_t crc[4];
    stream_.ReadBuffer(crc, 4);
  }

  // A second header would change the row size under rows already decoded.
  void readHeader(const ChunkHeader& chunk) {
    if (chunk.length > 13 || haveHeader_) throw EInvalidGraphic(kInvalidPng);
    // A header shorter than 13 bytes is padded with zeros, so one that lacks its depth or colour
    // type fails the check below.
    uint8_t data[13] = {};
    stream_.ReadBuffer(data, chunk.length);
    const uint32_t width = bigEndian32(data);
    const uint32_t height = bigEndian32(data + 4);
    const uint8_t depth = data[8], colourType = data[9], interlace = data[12];
    if (depth != 8 || (colourType != 2 && colourType != 3) || interlace != 0) {
      throw EInvalidGraphic(kUnsupportedPng);
    }
    const int bitsPerPixel = colourType == 2 ? 24 : 8;
    bitmap_.assign(bitsPerPixel, width, height, kInvalidPng);
    haveHeader_ = true;
    pixelBytes_ = bitsPerPixel / 8;
    // One byte more than the pixels, for the filter type in front of each row.
    rowLength_ = static_cast<size_t>(bitmap_.rowBytes()) + 1;
    current_.assign(rowLength_, 0);
    // The row above the first one counts as all zeros, which the up, average and Paeth filters
    // rely on.
    previous_.assign(rowLength_, 0);
  }

  void readPalette(const ChunkHeader& chunk) {
    if (chunk.length > 768) throw EInvalidGraphic(kInvalidPng);
    // Zero filling makes entries beyond the end of the chunk black.
    uint8_t data[768] = {};
    stream_.ReadBuffer(data, chunk.length);
    bitmap_.palette.resize(256);
    for (int i = 0; i < 256; ++i) {
      bitmap_.palette[i] = {data[i * 3], data[i * 3 + 1], data[i * 3 + 2]};
    }
  }

  // The decompressor keeps a pointer into input_, so the buffer must stay unchanged until its
  // bytes are used up.
  void takeInput(const ChunkHeader& chunk) {
    input_.resize(chunk.length);
    stream_.ReadBuffer(input_.data(), chunk.length);
    z_stream& z = inflater_.stream();
    z.next_in = input_.data();
    z.avail_in = chunk.length;
  }

  // Rows are inflated one at a time; a row may continue into the following IDAT chunks.
  void readImageData(const ChunkHeader& chunk) {
    if (!haveHeader_) throw EInvalidGraphic(kInvalidPng);
    takeInput(chunk);
    z_stream& z = inflater_.stream();
    while (nextRow_ < bitmap_.height()) {
      // With no input left at a row boundary, control returns to read(), which skips the CRC; the
      // next IDAT chunk resumes at nextRow_.
      if (z.avail_in == 0) return;
      z.next_out = current_.data();
      z.avail_out = static_cast<uInt>(rowLength_);
      inflate(&z, Z_NO_FLUSH);
      // Output space left over means the row is incomplete. The CRC of the used chunk is skipped
      // and the row goes on in the next chunk, which must be another IDAT. The CRC of the last
      // chunk taken here is left to read().
      while (z.avail_out > 0) {
        skipCrc();
        const ChunkHeader next = readChunkHeader();
        if (!next.is("IDAT")) throw EInvalidGraphic(kInvalidPng);
        takeInput(next);
        inflate(&z, Z_NO_FLUSH);
      }
      storeRow();
    }
  }

  void storeRow() {
    unfilterPngRow(current_.data(), previous_.data(), rowLength_, pixelBytes_);
    uint8_t* target = bitmap_.row(nextRow_++);
    std::copy_n(current_.data() + 1, rowLength_ - 1, target);
    // Red and blue change places only in the bitmap's copy; the row buffer keeps the file's byte
    // order, which the filters of the next row refer to.
    if (pixelBytes_ == 3) {
      for (size_t i = 0; i + 2 < rowLength_ - 1; i += 3) std::swap(target[i], target[i + 2]);
    }
    // The finished row becomes the reference for the next one, and the older buffer is reused for
    // inflating.
    std::swap(current_, previous_);
  }

  Bitmap& bitmap_;
  TStream& stream_;
  Inflater inflater_;
  bool haveHeader_ = false;
  size_t pixelBytes_ = 1;
  size_t rowLength_ = 0;
  int nextRow_ = 0;
  std::vector<uint8_t> current_, previous_, input_;
};

}  // namespace

void ReadPngImage(Bitmap& bitmap, TStream& Stream) {
  PngReader(bitmap, Stream).read();
}

void LoadPngFile(Bitmap& bitmap, const std::string& FileName) {
  ReadImageFile(bitmap, FileName, ReadPngImage);
}
