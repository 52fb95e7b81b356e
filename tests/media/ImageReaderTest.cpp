/*
 * Checks the PNG, XYZ and BMP readers by building files in memory, decoding them through a stream
 * and comparing the pixels or the exact error text. The builder functions write a file; a test
 * then keeps it or changes a few bytes, and readWith hands it to one reader. expectSamePixels
 * judges a successful read, errorOf a refused one. The ImageFileTest cases go through files on
 * disk instead, to cover the choice of format and the file name added to the messages. Many
 * offsets and expected values are worked out from the sample pictures, so changing a sample means
 * working them out again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "builder/ImageWriter.h"
#include "media/ByteOrder.h"
#include "media/CaldraBmp.h"
#include "media/CaldraPng.h"
#include "media/CaldraXyz.h"
#include "media/ImageFile.h"
#include "platform/Stream.h"
#include "tests/fixtures/TempDir.h"

namespace {

using builder::Bytes;
using builder::PngChunk;

// The three components follow different slopes, so mixing them up shows in a comparison. Entry 15
// is {240, 135, 78}, the value the first PNG test looks for after loading; no component leaves the
// range of a byte.
std::vector<BitmapColor> sixteenColours() {
  std::vector<BitmapColor> palette;
  for (int i = 0; i < 16; ++i) {
    palette.push_back({uint8_t(i * 16), uint8_t(255 - i * 8), uint8_t(i * 5 + 3)});
  }
  return palette;
}

// 7 x 5 so that rows are odd-sized and every index appears.
Bitmap indexedPicture() {
  return builder::makeIndexed(7, 5, sixteenColours(),
                              [](int x, int y) { return (x * 3 + y * 5) % 16; });
}

// Five pixels of three bytes make rows of 15 bytes. The largest value is 3 * 40 + 14 * 7 = 218, so
// no byte wraps, and neighbouring bytes differ by 7, which makes a swap of the first and third
// byte of a pixel visible.
Bitmap rgbPicture() {
  Bitmap bitmap;
  bitmap.assign(24, 5, 4, "too large");
  for (int y = 0; y < 4; ++y) {
    for (int i = 0; i < 15; ++i) bitmap.row(y)[i] = uint8_t(y * 40 + i * 7);
  }
  return bitmap;
}

// Palettes are not compared, so tests that care about them check them separately. A failed ASSERT
// leaves only this helper and not the calling test, but it does keep the row loop from reading a
// bitmap of the wrong shape.
void expectSamePixels(const Bitmap& got, const Bitmap& want) {
  ASSERT_EQ(got.width(), want.width());
  ASSERT_EQ(got.height(), want.height());
  ASSERT_EQ(got.bitsPerPixel(), want.bitsPerPixel());
  for (int y = 0; y < want.height(); ++y) {
    EXPECT_EQ(Bytes(got.row(y), got.row(y) + got.rowBytes()),
              Bytes(want.row(y), want.row(y) + want.rowBytes()))
        << "row " << y;
  }
}

// An exception from the reader passes straight through, which errorOf relies on to get at its
// message.
template <typename Reader>
Bitmap readWith(Reader read, const Bytes& bytes) {
  TMemoryStream stream(bytes);
  Bitmap bitmap;
  read(bitmap, stream);
  return bitmap;
}

Bitmap readPng(const Bytes& bytes) {
  return readWith(ReadPngImage, bytes);
}

// The message a call raises, or "" when it raises none.
std::string messageOf(const std::function<void()>& call) {
  // Only std::exception and types derived from it are caught; anything else escapes to the test
  // framework.
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// The message a reader raises, or "" when it reads the bytes.
std::string errorOf(void (*read)(Bitmap&, TStream&), const Bytes& bytes) {
  return messageOf([&] { readWith(read, bytes); });
}

// Five rows with filters 0 to 4, so one picture takes the reader through every filter type PNG
// defines. Unpacked, the data is 5 * (1 + 7) = 40 bytes, because a filter byte precedes the pixels
// of each row.
Bytes indexedImageData() {
  return builder::zlibCompress(builder::pngFilteredRows(indexedPicture(), {0, 1, 2, 3, 4}));
}

// Wraps the caller's chunks in a palette file: header (7 x 5, 8 bits, colour type 3) and palette
// before them, end chunk after them. The caller alone decides what stands in between and in which
// order.
Bytes indexedPng(const std::vector<PngChunk>& imageChunks) {
  const Bitmap picture = indexedPicture();
  std::vector<PngChunk> chunks = {builder::pngHeaderChunk(7, 5, 8, 3),
                                  builder::pngPaletteChunk(picture)};
  chunks.insert(chunks.end(), imageChunks.begin(), imageChunks.end());
  chunks.push_back({"IEND", {}});
  return builder::pngFile(chunks);
}

TEST(PngReader, PaletteImageSplitOverImageChunksAnywhereLoadsCompletely) {
  const Bytes data = indexedImageData();
  const size_t n = data.size();
  // Cutting at 1 to n - 1 gives n chunks of one byte, so the reader has to carry a half-finished
  // row from chunk to chunk. The other cuts split the two-byte zlib header ({1}), leave a one-byte
  // chunk right after it ({2, 3}), or fall before and inside the four-byte closing checksum ({n -
  // 4}, {n - 1}).
  std::vector<size_t> everyByte;
  for (size_t i = 1; i < n; ++i) everyByte.push_back(i);
  const std::vector<std::vector<size_t>> cuts = {{},      {1},     {2, 3},   {n / 2},
                                                 {n - 1}, {n - 4}, everyByte};
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.size() == everyByte.size() ? "every byte"
                                                : std::to_string(cut.empty() ? 0 : cut[0]));
    const Bitmap got = readPng(indexedPng(builder::idatChunks(data, cut)));
    expectSamePixels(got, indexedPicture());
    ASSERT_EQ(got.palette.size(), 256u);
    EXPECT_EQ(got.palette[15], (BitmapColor{240, 135, 78}));
    // A 16-entry palette leaves the other entries black.
    EXPECT_EQ(got.palette[16], BitmapColor{});
    EXPECT_EQ(got.palette[255], BitmapColor{});
  }
}

TEST(PngReader, AncillaryChunksAroundTheImageDataHaveNoEffect) {
  const Bytes data = indexedImageData();
  // The last image chunk holds only the stream's closing checksum, after every row is decoded.
  std::vector<PngChunk> chunks = {{"gAMA", {0, 1, 0x86, 0xA0}}, {"tRNS", {0}}};
  // The tEXt chunk between the two parts is accepted only because nothing but the checksum is
  // outstanding. With the cut at byte 3 the same arrangement is refused: see "other chunk inside
  // the image data" in refusedPngs.
  const std::vector<PngChunk> idat = builder::idatChunks(data, {data.size() - 4});
  chunks.push_back(idat[0]);
  chunks.push_back({"tEXt", {'a', 0, 'b'}});
  chunks.push_back(idat[1]);
  chunks.push_back({"zzZz", Bytes(40, 7)});
  expectSamePixels(readPng(indexedPng(chunks)), indexedPicture());
}

TEST(PngReader, TrueColourLoadsAsBlueGreenRed) {
  const Bitmap want = rgbPicture();
  const Bitmap got = readPng(builder::encodePng(want));
  expectSamePixels(got, want);
  // The file holds red first: check the swap against the raw rows the writer produced.
  const Bytes rows = builder::pngFilteredRows(want, {0});
  // Filter 0 stores the row unchanged behind its filter byte, so rows[1] to rows[3] are the red,
  // green and blue of the first pixel. That pixel is 0, 7, 14 in rgbPicture, so rows[1] is 14 and
  // has to match got.row(0)[2].
  EXPECT_EQ(rows[1], got.row(0)[2]);
  EXPECT_EQ(rows[3], got.row(0)[0]);
}

TEST(PngReader, FilterTypeAboveFourLeavesTheRowAsStored) {
  const Bitmap picture = indexedPicture();
  // Filter 2 stores the difference from the row above. For row 1 that is 5, or -11 as a byte where
  // the index wraps at 16, so the stored bytes differ from the picture and a reader that still
  // undid the filter would be noticed.
  Bytes raw = builder::pngFilteredRows(picture, {2});
  raw[8] = 7;  // the second row's filter byte
  const Bitmap got = readPng(indexedPng({{"IDAT", builder::zlibCompress(raw)}}));
  // Each row takes 8 bytes, so row 1 has its pixels at 9 to 15. Row 0 has no row above it, which
  // counts as zeros, so it still decodes to the picture.
  EXPECT_EQ(Bytes(got.row(1), got.row(1) + 7), Bytes(raw.begin() + 9, raw.begin() + 16));
  EXPECT_EQ(Bytes(got.row(0), got.row(0) + 7), Bytes(picture.row(0), picture.row(0) + 7));
}

// The name appears in the trace when a check fails; the error has to match the reader's message
// exactly.
struct PngCase {
  const char* name;
  Bytes file;
  std::string error;
};

// Adds neither palette nor end chunk, unlike indexedPng, so the list may be incomplete or out of
// order on purpose.
Bytes pngWith(std::vector<PngChunk> chunks) {
  return builder::pngFile(chunks);
}

// The expected texts keep three kinds of refusal apart: a file that breaks the format or its
// limits, a feature the reader does not handle, and a stream that ends too early.
std::vector<PngCase> refusedPngs() {
  const Bytes data = indexedImageData();
  const PngChunk header = builder::pngHeaderChunk(7, 5, 8, 3);
  const PngChunk idat{"IDAT", data};
  Bytes badSignature = indexedPng({idat});
  badSignature[7] = 0;
  // A PNG header holds 13 bytes. The extra zero makes 14, so the length alone is at fault while
  // all the fields are good.
  Bytes longHeader = header.data;
  longHeader.push_back(0);
  Bytes hugeLength = pngWith({header});
  // The chunk after the header claims 0xFFFFFFF0 bytes.
  const Bytes tail = {0xFF, 0xFF, 0xFF, 0xF0, 'I', 'D', 'A', 'T', 1, 2, 3};
  hugeLength.insert(hugeLength.end(), tail.begin(), tail.end());
  // Only 3 bytes follow a claimed length of 100, and that counts as an invalid picture. The
  // truncated file below loses half of its last chunk's four-byte checksum instead, and there the
  // stream's own error comes through.
  Bytes pastTheEnd = pngWith({header});
  const Bytes shortTail = {0, 0, 0, 100, 't', 'E', 'X', 't', 1, 2, 3};
  pastTheEnd.insert(pastTheEnd.end(), shortTail.begin(), shortTail.end());
  Bytes truncated = pngWith({header, idat});
  truncated.resize(truncated.size() - 2);
  const auto split = builder::idatChunks(data, {3});
  // Numbers behind some cases: 771 palette bytes are 257 entries, one more than an 8-bit index can
  // reach. 0x10000 x 0x10000 pixels of 3 bytes come to 3 * 2^32, which is 0 in 32-bit arithmetic,
  // so a plain product would ask for an empty buffer. A width of 0xFFFFFFFF is -1 when taken as a
  // signed number and would slip under an upper limit.
  return {
      {"signature", badSignature, "Invalid PNG Image"},
      {"header longer than 13", pngWith({{"IHDR", longHeader}, idat, {"IEND", {}}}),
       "Invalid PNG Image"},
      {"palette longer than 768", pngWith({header, {"PLTE", Bytes(771, 1)}, idat, {"IEND", {}}}),
       "Invalid PNG Image"},
      {"other chunk inside the image data",
       pngWith({header, split[0], {"tEXt", {'a', 0}}, split[1], {"IEND", {}}}),
       "Invalid PNG Image"},
      {"end chunk with data", pngWith({header, idat, {"IEND", {1}}}), "Invalid PNG Image"},
      {"interlaced", pngWith({builder::pngHeaderChunk(7, 5, 8, 3, 1), idat, {"IEND", {}}}),
       "Unsupported PNG Image"},
      {"4-bit palette", pngWith({builder::pngHeaderChunk(7, 5, 4, 3), idat, {"IEND", {}}}),
       "Unsupported PNG Image"},
      {"16-bit colour", pngWith({builder::pngHeaderChunk(7, 5, 16, 2), idat, {"IEND", {}}}),
       "Unsupported PNG Image"},
      {"grey", pngWith({builder::pngHeaderChunk(7, 5, 8, 0), idat, {"IEND", {}}}),
       "Unsupported PNG Image"},
      {"colour with alpha", pngWith({builder::pngHeaderChunk(7, 5, 8, 6), idat, {"IEND", {}}}),
       "Unsupported PNG Image"},
      // Hostile files: each would overrun or exhaust memory if believed.
      {"second header",
       pngWith({header, idat, builder::pngHeaderChunk(70, 5, 8, 2), idat, {"IEND", {}}}),
       "Invalid PNG Image"},
      {"image data before the header", pngWith({idat, header, idat, {"IEND", {}}}),
       "Invalid PNG Image"},
      {"byte count past 32 bits", pngWith({builder::pngHeaderChunk(0x10000, 0x10000, 8, 2), idat}),
       "Invalid PNG Image"},
      {"width past the cap", pngWith({builder::pngHeaderChunk(20000, 1, 8, 3), idat}),
       "Invalid PNG Image"},
      {"width with the top bit set", pngWith({builder::pngHeaderChunk(0xFFFFFFFF, 1, 8, 3), idat}),
       "Invalid PNG Image"},
      {"chunk length 0xFFFFFFF0", hugeLength, "Invalid PNG Image"},
      {"chunk length past the end", pastTheEnd, "Invalid PNG Image"},
      {"file cut short", truncated, "Stream read error"},
  };
}

TEST(PngReader, RefusesMalformedUnsupportedAndHostileFiles) {
  for (const PngCase& c : refusedPngs()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorOf(ReadPngImage, c.file), c.error);
  }
}

// x + y runs from 0 to 3, so each of the four palette entries is used.
Bitmap xyzPicture() {
  return builder::makeIndexed(3, 2, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {250, 251, 252}},
                              [](int x, int y) { return x + y; });
}

TEST(XyzReader, ReadsPaletteAndRowsFromWhereTheImageStarts) {
  const Bytes file = builder::encodeXyz(xyzPicture());
  // The reader has to take the stream's current position as the start of the picture; one that
  // went back to 0 would meet the padding and not the magic.
  Bytes container = {'p', 'a', 'd'};
  container.insert(container.end(), file.begin(), file.end());
  TMemoryStream stream(container);
  stream.SetPosition(3);
  Bitmap got;
  ReadXyzImage(got, stream);
  expectSamePixels(got, xyzPicture());
  ASSERT_EQ(got.palette.size(), 256u);
  EXPECT_EQ(got.palette[3], (BitmapColor{250, 251, 252}));
  EXPECT_EQ(got.palette[4], BitmapColor{});
}

TEST(XyzReader, ShortStreamLeavesTheRestZero) {
  // 768 bytes fill the palette of 256 entries. A 3 x 2 picture then needs 6 pixels, but the zlib
  // stream ends properly after one, and that is accepted. A stream that is itself cut off is an
  // error, as the next test shows.
  Bytes raw(768, 9);
  raw.push_back(5);  // only the first pixel
  Bytes file = {'X', 'Y', 'Z', '1', 3, 0, 2, 0};
  const Bytes packed = builder::zlibCompress(raw);
  file.insert(file.end(), packed.begin(), packed.end());
  const Bitmap got = readWith(ReadXyzImage, file);
  EXPECT_EQ(Bytes(got.row(0), got.row(0) + 3), (Bytes{5, 0, 0}));
  EXPECT_EQ(Bytes(got.row(1), got.row(1) + 3), (Bytes{0, 0, 0}));
}

TEST(XyzReader, RefusesDamagedFiles) {
  const Bytes good = builder::encodeXyz(xyzPicture());
  Bytes badMagic = good;
  badMagic[3] = '2';
  // Losing 6 bytes takes the four-byte checksum and the end of the compressed data, so the stream
  // cannot finish.
  Bytes cut = good;
  cut.resize(cut.size() - 6);
  // A 1 x 1 picture unpacks to 768 + 1 = 769 bytes. These 800 are too many, which is an error,
  // although too few are not.
  Bytes tooMuch = {'X', 'Y', 'Z', '1', 1, 0, 1, 0};
  const Bytes packed = builder::zlibCompress(Bytes(800, 1));
  tooMuch.insert(tooMuch.end(), packed.begin(), packed.end());
  Bytes notZlib = {'X', 'Y', 'Z', '1', 1, 0, 1, 0, 0xFF, 0xFF, 0xFF};
  // Width and height are both 65535. The message is the reader's own and not the zlib one, so the
  // size is judged first.
  const Bytes huge = {'X', 'Y', 'Z', '1', 0xFF, 0xFF, 0xFF, 0xFF, 0x78, 0x9C, 3, 0};
  const std::vector<std::pair<Bytes, std::string>> cases = {
      {badMagic, "Invalid XYZ Image"}, {cut, "Zlib Error"},
      {tooMuch, "Zlib Error"},         {notZlib, "Zlib Error"},
      {huge, "Invalid XYZ Image"},     {Bytes{'X', 'Y', 'Z', '1', 1}, "Stream read error"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(errorOf(ReadXyzImage, cases[i].first), cases[i].second);
  }
}

// Sets a 32-bit field of a BMP.
void poke32(Bytes& file, size_t at, uint32_t v) {
  // There is no bounds check: the file must already hold at + 4 bytes. The tests below use offset
  // 10 for the data offset, 14 for the header size, 18 for the width, 22 for the height, 30 for
  // the compression and 46 for the number of colours.
  writeLe32(file.data() + at, v);
}

TEST(BmpReader, ReadsEightBitFilesBottomUpAndTopDown) {
  const Bitmap picture = indexedPicture();
  const Bytes bottomUp = builder::encodeBmp(picture);
  const Bitmap got = readWith(ReadBmpImage, bottomUp);
  expectSamePixels(got, picture);
  EXPECT_EQ(got.palette, picture.palette);

  // The same rows stored top row first under a negative height.
  Bytes topDown = bottomUp;
  poke32(topDown, 22, uint32_t(-5));
  // Headers of 14 and 40 bytes and 16 colours of 4 bytes put the rows at byte 118. Rows are padded
  // to a multiple of 4, so 7 pixels take 8 bytes, and the copy below leaves the padding byte
  // alone.
  const size_t data = 14 + 40 + 16 * 4, stride = 8;
  for (int y = 0; y < 5; ++y) {
    std::copy(picture.row(y), picture.row(y) + 7, topDown.begin() + data + y * stride);
  }
  expectSamePixels(readWith(ReadBmpImage, topDown), picture);
}

TEST(BmpReader, ReadsRunLengthEncodedEightBitFiles) {
  const Bitmap picture =
      builder::makeIndexed(4, 3, {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}}, [](int x, int y) {
        return y == 2 ? 2 : (x < 3 ? 1 : 2);  // bottom row stored first
      });
  Bytes file = builder::encodeBmp(picture);
  // Cuts off the plain rows and keeps the headers and three colours, 66 bytes, so the run-length
  // data added below starts where the rows did.
  file.resize(14 + 40 + 3 * 4);
  poke32(file, 30, 1);
  // Bottom row first: a run of four 2s; then a run of three 1s and a run of one 2; then a
  // literal span of four bytes; then the end of the picture.
  const Bytes rle = {4, 2, 0, 0, 3, 1, 1, 2, 0, 0, 0, 4, 1, 1, 1, 2, 0, 1};
  file.insert(file.end(), rle.begin(), rle.end());
  expectSamePixels(readWith(ReadBmpImage, file), picture);
}

TEST(BmpReader, OtherDepthsKeepTheirDepth) {
  Bitmap rgb = rgbPicture();
  // Makes the 24-bit file out of an 8-bit one. 15 pixels of one byte and 5 pixels of three bytes
  // both give rows of 15 bytes padded to 16, so only the width and depth fields have to change.
  Bytes file = builder::encodeBmp(
      builder::makeIndexed(15, 4, {}, [&](int x, int y) { return rgb.row(y)[x]; }));
  poke32(file, 18, 5);  // width in pixels of 3 bytes
  file[28] = 24;        // bits per pixel
  const Bitmap got = readWith(ReadBmpImage, file);
  EXPECT_EQ(got.bitsPerPixel(), 24);
  EXPECT_EQ(got.palette.size(), 0u);
  expectSamePixels(got, rgb);
}

TEST(BmpReader, RefusesDamagedAndHostileFiles) {
  const Bytes good = builder::encodeBmp(indexedPicture());
  // Each call changes a fresh copy, so no case can affect another.
  auto with = [&](std::function<void(Bytes&)> change) {
    Bytes file = good;
    change(file);
    return file;
  };
  // A negative width has no meaning, while a negative height means top row first; -2^31 has no
  // positive counterpart in 32 bits. 60000 x 60000 is 3.6 billion pixels, past a signed 32-bit
  // count. Offset 20 lies before byte 118, where the colours end. The two run cases replace the
  // rows with a run of 9 in a row of 7 pixels, and with a run that no end mark follows.
  const std::vector<std::pair<const char*, Bytes>> invalid = {
      {"not BM", with([](Bytes& f) { f[1] = 'A'; })},
      {"300 colours", with([](Bytes& f) { poke32(f, 46, 300); })},
      {"data offset past the end", with([](Bytes& f) { poke32(f, 10, 100000); })},
      {"data offset inside the colour table", with([](Bytes& f) { poke32(f, 10, 20); })},
      {"height -2^31", with([](Bytes& f) { poke32(f, 22, 0x80000000u); })},
      {"negative width", with([](Bytes& f) { poke32(f, 18, uint32_t(-7)); })},
      {"huge size", with([](Bytes& f) { poke32(f, 18, 60000), poke32(f, 22, 60000); })},
      {"bits per pixel 7", with([](Bytes& f) { f[28] = 7; })},
      {"header size 13", with([](Bytes& f) { poke32(f, 14, 13); })},
      {"run past the row", with([](Bytes& f) {
         poke32(f, 30, 1);
         f.resize(14 + 40 + 64);
         f.insert(f.end(), {9, 1, 0, 1});
       })},
      {"runs without an end", with([](Bytes& f) {
         poke32(f, 30, 1);
         f.resize(14 + 40 + 64);
         f.insert(f.end(), {2, 1});
       })},
  };
  for (const auto& [name, file] : invalid) {
    SCOPED_TRACE(name);
    EXPECT_EQ(errorOf(ReadBmpImage, file), kInvalidBitmapImage);
  }
  // Missing row bytes give a stream error and not an invalid picture. The height of 500 below asks
  // for 500 * 8 = 4000 bytes where 40 are stored.
  EXPECT_EQ(errorOf(ReadBmpImage, with([](Bytes& f) { f.erase(f.end() - 3, f.end()); })),
            "Stream read error");
  EXPECT_EQ(errorOf(ReadBmpImage, with([](Bytes& f) { poke32(f, 22, 500); })), "Stream read error");
}

// Gives each test a temporary directory. write returns the path as text, the form in which it
// reappears at the end of error messages.
class ImageFileTest : public ::testing::Test {
 protected:
  std::string write(const char* name, const Bytes& bytes) {
    const auto path = dir.path() / name;
    builder::writeFile(path, bytes);
    return path.string();
  }
  fixtures::TempDir dir;
};

TEST_F(ImageFileTest, TheFirstFourBytesDecideTheFormat) {
  const Bitmap picture = indexedPicture();
  // Each extension names a different format from the contents, so a loader that went by the name
  // would pick the wrong reader.
  const struct {
    const char* name;
    Bytes bytes;
  } files[] = {{"xyz.png", builder::encodeXyz(picture)},
               {"bmp.png", builder::encodeBmp(picture)},
               {"png.bmp", builder::encodePng(picture)}};
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    Bitmap got;
    LoadImageFile(got, write(file.name, file.bytes));
    expectSamePixels(got, picture);
  }
}

TEST_F(ImageFileTest, EmptyAndMissingPictures) {
  Bitmap got;
  const std::string empty = write(
      "empty.xyz", builder::encodeXyz(builder::makeIndexed(0, 0, {}, [](int, int) { return 0; })));
  // The text is checked as well as the type, hence the catch and not EXPECT_THROW.
  try {
    LoadImageFile(got, empty);
    FAIL() << "an empty picture loaded";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.what(), std::string(kBitmapEmpty) + ": " + empty);
  }
  EXPECT_THROW(LoadImageFile(got, (dir.path() / "none.png").string()), EFOpenError);
  // Two bytes are fewer than the four the format is chosen by, so this is a read error although
  // they look like the start of a BMP.
  EXPECT_THROW(LoadImageFile(got, write("short", {'B', 'M'})), EReadError);
}

// A damaged picture ends the game with the decoder's message; the message says which picture.
TEST_F(ImageFileTest, EveryErrorNamesThePicture) {
  Bytes cutXyz = builder::encodeXyz(xyzPicture());
  cutXyz.resize(cutXyz.size() - 6);
  const Bytes badPng = builder::pngFile({builder::pngHeaderChunk(7, 5, 8, 3), {"IEND", {1}}});
  // Four bytes are just enough to recognise a BMP, so the failure comes from the BMP reader and
  // not from choosing the format.
  const Bytes shortBmp = {'B', 'M', 0, 0};
  const struct {
    const char* name;
    Bytes bytes;
    TImageReader read;
    void (*load)(Bitmap&, const std::string&);
    std::string text;
  } cases[] = {
      {"cut.xyz", cutXyz, ReadXyzImage, LoadXyzFile, "Zlib Error"},
      {"bad.png", badPng, ReadPngImage, LoadPngFile, "Invalid PNG Image"},
      {"short.bmp", shortBmp, ReadBmpImage, LoadBmpFile, "Stream read error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = write(c.name, c.bytes);
    Bitmap got;
    const std::string expected = c.text + ": " + file;
    // Three ways lead to the same reader: the loader for one format, ReadImageFile with a given
    // reader, and LoadImageFile, which chooses by content. Equal texts show that each way appends
    // the path exactly once.
    EXPECT_EQ(messageOf([&] { c.load(got, file); }), expected);
    EXPECT_EQ(messageOf([&] { ReadImageFile(got, file, c.read); }), expected);
    EXPECT_EQ(messageOf([&] { LoadImageFile(got, file); }), expected);
  }
}

}  // namespace

namespace {

// Pictures without columns read as empty bitmaps (LoadImageFile then refuses them); their
// zero-length rows must not reach a copy with a null row.
TEST(ImageReaders, PicturesWithoutColumnsReadAsEmpty) {
  const Bitmap none = builder::makeIndexed(0, 3, sixteenColours(), [](int, int) { return 0; });
  const Bitmap png = readPng(builder::encodePng(none));
  const Bitmap xyz = readWith(ReadXyzImage, builder::encodeXyz(none));
  const Bitmap bmp = readWith(ReadBmpImage, builder::encodeBmp(none));
  // The height stays 3 although the bitmap counts as empty, so height alone does not tell whether
  // there are pixels.
  for (const Bitmap* bitmap : {&png, &xyz, &bmp}) {
    EXPECT_TRUE(bitmap->empty());
    EXPECT_EQ(bitmap->height(), 3);
  }
}

}  // namespace
