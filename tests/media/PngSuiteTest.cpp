// Every file of the public PNG conformance suite goes through LoadImageFile: the kinds the
// player reads decode to the suite's reference pixels, every other kind is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "builder/ImageWriter.h"
#include "media/ImageFile.h"
#include "platform/Stream.h"
#include "tests/fixtures/TempDir.h"

namespace {

namespace fs = std::filesystem;

fs::path suiteFolder() {
  return fixtures::testData() / "pngsuite";
}

// The reference pixels: raw RGB bytes, row by row.
std::vector<uint8_t> referencePixels(const std::string& stem) {
  return builder::readFile(suiteFolder() / "reference" / (stem + ".rgb"));
}

// What the file's header declares: bit depth, colour type and interlace method are bytes 24, 25
// and 28 of a well-formed file.
bool supportedKind(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char header[29] = {};
  in.read(header, sizeof header);
  return header[24] == 8 && (header[25] == 2 || header[25] == 3) && header[28] == 0;
}

// The damaged files and what each one is refused with. None is a kind we read, so most are
// refused for their kind before the damage is reached.
const std::map<std::string, std::string> kDamaged = {
    {"xc1n0g08", "Unsupported PNG Image"},  // colour type 1
    {"xc9n2c08", "Unsupported PNG Image"},  // colour type 9
    {"xcrn0g04", "Invalid PNG Image"},      // line ends translated in the signature
    {"xcsn0g01", "Unsupported PNG Image"},  // bad CRC on a 1-bit grey image
    {"xd0n2c08", "Unsupported PNG Image"},  // bit depth 0
    {"xd3n2c08", "Unsupported PNG Image"},  // bit depth 3
    {"xd9n2c08", "Unsupported PNG Image"},  // bit depth 99
    {"xdtn0g01", "Unsupported PNG Image"},  // no image data
    {"xhdn0g08", "Unsupported PNG Image"},  // bad header CRC
    {"xlfn0g04", "Invalid PNG Image"},      // line feeds added
    {"xs1n0g01", kInvalidBitmapImage},      // signature byte 1: not PNG by its first four bytes
    {"xs2n0g01", kInvalidBitmapImage},      // signature byte 2: not PNG by its first four bytes
    {"xs4n0g01", kInvalidBitmapImage},      // signature byte 4: not PNG by its first four bytes
    {"xs7n0g01", "Invalid PNG Image"},      // signature byte 7
};

// The message a file is refused with, without the file's name that ends it.
std::string refusal(const fs::path& file) {
  try {
    Bitmap bitmap;
    LoadImageFile(bitmap, file.string());
  } catch (const std::exception& e) {
    const std::string message = e.what();
    const std::string named = ": " + file.string();
    EXPECT_TRUE(message.ends_with(named)) << message;
    return message.substr(0, message.size() - std::min(named.size(), message.size()));
  }
  return "";
}

void expectReferencePixels(const Bitmap& bitmap, const std::vector<uint8_t>& reference) {
  ASSERT_EQ(reference.size(), size_t{3} * bitmap.width() * bitmap.height());
  for (int y = 0; y < bitmap.height(); ++y) {
    for (int x = 0; x < bitmap.width(); ++x) {
      BitmapColor got;
      if (bitmap.bitsPerPixel() == 8) {
        got = bitmap.palette.at(bitmap.row(y)[x]);
      } else {
        const uint8_t* p = bitmap.row(y) + x * 3;
        got = {p[2], p[1], p[0]};
      }
      const size_t at = size_t{3} * (size_t(y) * bitmap.width() + x);
      // The reference holds no alpha: transparency comes only from index 0 of a sheet, never
      // from tRNS.
      const BitmapColor want{reference[at], reference[at + 1], reference[at + 2]};
      ASSERT_EQ(got, want) << "pixel " << x << "," << y;
    }
  }
}

TEST(PngSuite, EveryFileDecodesExactlyOrIsRefused) {
  int decoded = 0, refused = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(suiteFolder() / "png")) {
    const std::string stem = entry.path().stem().string();
    SCOPED_TRACE(stem);
    if (stem[0] == 'x') {
      ASSERT_TRUE(kDamaged.count(stem)) << "a damaged file the table does not know";
      EXPECT_EQ(refusal(entry.path()), kDamaged.at(stem));
      ++refused;
    } else if (supportedKind(entry.path())) {
      Bitmap bitmap;
      LoadImageFile(bitmap, entry.path().string());
      expectReferencePixels(bitmap, referencePixels(stem));
      ++decoded;
    } else {
      EXPECT_EQ(refusal(entry.path()), "Unsupported PNG Image");
      ++refused;
    }
  }
  // Both sides of the suite were reached (the folder exists and holds both kinds).
  EXPECT_GT(decoded, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
