/*
 * Checks TCaldraSheet, a picture of 8-bit palette indices with a table of 16-bit colours. The
 * palette passes through the saturation, tone and blend of two colour controls and then through
 * brightness, and UpdatePalette writes the result to FColors; changing a palette entry alone
 * leaves that table as it was. The drawing and loading tests number the pixels so that a wrong
 * offset or clip shows in the values, and compare whole sheets through indices(). File and
 * resource tests also cover failure, which has to leave a cleared sheet whether or not an
 * exception is asked for.
 */
#include "media/CaldraSheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "builder/ImageWriter.h"
#include "platform/Stream.h"
#include "resources/Resources.h"
#include "tests/fixtures/TempDir.h"

namespace {

// Channels in their own units: red and blue run from 0 to 31, green from 0 to 63.
struct Rgb565 {
  int r, g, b;
  bool operator==(const Rgb565&) const = default;
};

// 0xF800 gives (31, 0, 0). Red needs no mask, because nothing lies above it in 16 bits.
Rgb565 split(uint16_t c) {
  return {c >> 11, (c >> 5) & 63, c & 31};
}

// Lets a failed expectation print the channels as numbers.
std::ostream& operator<<(std::ostream& out, const Rgb565& c) {
  return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// One run of the colour pipeline. The two controls combine as first + second - 100 for tone and
// saturation, held at 0 or above: saturation 50 and 50 gives 0, which is grey, and red 30 and 40
// gives -30, taken as 0. The sum of the huge tones does not fit in a 32-bit int, so that row also
// needs wider arithmetic or limits applied beforehand.
struct ToneCase {
  const char* name;
  std::array<int, 8> first;  // red, green, blue, saturation, blend red, green, blue, strength
  std::array<int, 8> second;
  // 100 changes nothing, 0 is black, and values above 100 move a channel towards its maximum. At
  // 150 the entry (25, 25, 5) goes half the way to (31, 63, 31), which gives (28, 44, 18).
  int brightness;
  // Blend colours are on a 0 to 31 scale, so green is doubled for its 6 bits: a full blend of 20
  // gives 40. Blue in "mixed" goes from 5 halfway to the grey 15, which is 10, then 8/32 of the
  // way to 0, which is 7, and brightness 50 leaves 3.
  Rgb565 want;
};

// Tones and saturation of 100 and a blend strength of 0 leave a colour as it is; the blend colours
// have no effect at that strength.
constexpr std::array<int, 8> kNeutral = {100, 100, 100, 100, 0, 0, 0, 0};

// Palette entry (200, 100, 40) is (25, 25, 5) in 5-6-5 bits; every expected value below is
// worked out by hand from that.
const ToneCase kToneCases[] = {
    {"neutral", kNeutral, kNeutral, 100, {25, 25, 5}},
    {"saturation 0 is grey, green doubled",
     {100, 100, 100, 0, 0, 0, 0, 0},
     kNeutral,
     100,
     {15, 30, 15}},
    {"saturation 150", {100, 100, 100, 150, 0, 0, 0, 0}, kNeutral, 100, {31, 20, 0}},
    {"saturation of both controls adds",
     {100, 100, 100, 50, 0, 0, 0, 0},
     {100, 100, 100, 50, 0, 0, 0, 0},
     100,
     {15, 30, 15}},
    {"red 150 and 150 combine to 200",
     {150, 100, 100, 100, 0, 0, 0, 0},
     {150, 100, 100, 100, 0, 0, 0, 0},
     100,
     {31, 25, 5}},
    {"red 30 and 40 combine to 0",
     {30, 100, 100, 100, 0, 0, 0, 0},
     {40, 100, 100, 100, 0, 0, 0, 0},
     100,
     {0, 25, 5}},
    {"brightness 0 is black", kNeutral, kNeutral, 0, {0, 0, 0}},
    {"brightness 200 is white", kNeutral, kNeutral, 200, {31, 63, 31}},
    {"brightness 150", kNeutral, kNeutral, 150, {28, 44, 18}},
    {"strength 32 replaces, green doubled",
     {100, 100, 100, 100, 10, 20, 30, 32},
     kNeutral,
     100,
     {10, 40, 30}},
    {"strength 0 leaves alone", {100, 100, 100, 100, 10, 20, 30, 0}, kNeutral, 100, {25, 25, 5}},
    {"second control blends after the first",
     {100, 100, 100, 100, 31, 31, 31, 32},
     {100, 100, 100, 100, 0, 0, 0, 16},
     100,
     {15, 31, 15}},
    {"mixed", {120, 80, 100, 50, 31, 0, 0, 8}, kNeutral, 50, {12, 7, 3}},
    // Out of the callers' ranges a channel saturates instead of spilling into its neighbour.
    {"strength 64", {100, 100, 100, 100, 31, 0, 0, 64}, kNeutral, 100, {31, 0, 0}},
    {"blend colours beyond 31", {100, 100, 100, 100, 99, -5, 40, 32}, kNeutral, 100, {31, 0, 31}},
    {"huge tones",
     {2147483647, -2147483647, 100, 100, 0, 0, 0, 0},
     {2147483647, 100, 100, 100, 0, 0, 0, 0},
     100,
     {31, 0, 5}},
    {"brightness -40", kNeutral, kNeutral, -40, {0, 0, 0}},
    {"brightness 300", kNeutral, kNeutral, 300, {31, 63, 31}},
};

TEST(ColourPipeline, TableColoursFollowToneBlendAndBrightness) {
  for (const ToneCase& c : kToneCases) {
    SCOPED_TRACE(c.name);
    TCaldraSheet sheet;
    sheet.SetPaletteEntry(7, 200, 100, 40);
    const auto& a = c.first;
    const auto& b = c.second;
    // The last argument, false, puts off the rebuild, so the table is worked out once, by
    // UpdatePalette, when both controls and the brightness are in place.
    sheet.FColorControl1->SetAll(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], false);
    sheet.FColorControl2->SetAll(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], false);
    sheet.FBrightness = c.brightness;
    sheet.UpdatePalette();
    EXPECT_EQ(split(sheet.FColors[7]), c.want);
  }
}

TEST(ColourPipeline, NeutralTableIsTheHighBitsOfEachChannel) {
  TCaldraSheet sheet;
  // 7 is odd, so (i * 7) & 255 takes each value from 0 to 255 once, and blue passes through its
  // whole range like the others. Entry 200 is (200, 55, 120), which becomes 25, 13 and 15.
  for (int i = 0; i < 256; ++i) sheet.SetPaletteEntry(i, i, 255 - i, (i * 7) & 255);
  sheet.UpdatePalette();
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(sheet.FColors[i],
              ((i >> 3) << 11) + (((255 - i) >> 2) << 5) + (((i * 7) & 255) >> 3));
  }
}

// Settings that give one colour whatever the palette holds reach every entry, at every level
// of every channel.
TEST(ColourPipeline, SettingsThatDecideTheColourAloneReachEveryEntry) {
  struct Case {
    const char* name;
    std::array<int, 8> tone;
    int brightness;
    Rgb565 want;
  };
  const Case cases[] = {
      {"full blend", {100, 100, 100, 100, 10, 20, 30, 32}, 100, {10, 40, 30}},
      {"tone 0, then a full blend of green", {0, 0, 0, 100, 0, 31, 0, 32}, 100, {0, 62, 0}},
      {"tone 200 saturated", {200, 200, 200, 50, 0, 0, 0, 0}, 100, {31, 63, 31}},
      {"brightness 200", kNeutral, 200, {31, 63, 31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCaldraSheet sheet;
    for (int i = 0; i < 256; ++i) sheet.SetPaletteEntry(i, i, 255 - i, (i * 7) & 255);
    const auto& t = c.tone;
    // The second control keeps its initial, neutral values, so the result comes from this one and
    // the brightness.
    sheet.FColorControl1->SetAll(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], false);
    sheet.FBrightness = c.brightness;
    sheet.UpdatePalette();
    for (int i = 0; i < 256; ++i) ASSERT_EQ(split(sheet.FColors[i]), c.want) << i;
  }
}

TEST(ColourPipeline, SettersRebuildOnlyWhenAValueChanges) {
  TCaldraSheet sheet;
  // Serves as the probe: white is in the palette while FColors[1] is still 0, so the table entry
  // shows whether a rebuild has taken place.
  sheet.SetPaletteEntry(1, 255, 255, 255);  // not yet in the table
  sheet.FColorControl1->SetTone(100, 100, 100, 100, true);
  sheet.FColorControl2->SetBlend(0, 0, 0, 0, true);
  sheet.FColorControl1->Reset(true);
  EXPECT_EQ(sheet.FColors[1], 0) << "equal values must not rebuild";
  sheet.FColorControl1->SetTone(100, 100, 100, 99, false);
  EXPECT_EQ(sheet.FColors[1], 0) << "Update false must not rebuild";
  // The comparison is with the stored saturation of 99, not with what the table was built from.
  // Going back to 100 is therefore a change, and it brings the white entry in.
  sheet.FColorControl1->SetTone(100, 100, 100, 100, true);
  EXPECT_EQ(sheet.FColors[1], 0xFFFF);
}

TEST(ColourPipeline, RotateHueTurnsEntriesOneToTheLast) {
  TCaldraSheet sheet;
  sheet.SetPaletteEntry(0, 255, 0, 0);
  sheet.SetPaletteEntry(1, 255, 0, 0);
  // Grey has no hue, so a turn must leave it exactly as it is.
  sheet.SetPaletteEntry(2, 128, 128, 128);
  sheet.SetPaletteEntry(3, 200, 100, 40);
  sheet.RotateHue(120);
  EXPECT_EQ(sheet.FPalette[0].Red, 255) << "entry 0 never turns";
  EXPECT_EQ((std::array{sheet.FPalette[1].Red, sheet.FPalette[1].Green, sheet.FPalette[1].Blue}),
            (std::array<uint8_t, 3>{0, 255, 0}));
  EXPECT_EQ((std::array{sheet.FPalette[2].Red, sheet.FPalette[2].Green, sheet.FPalette[2].Blue}),
            (std::array<uint8_t, 3>{128, 128, 128}));
  // RotateHue changes the palette itself and then rebuilds the table, with no call to
  // UpdatePalette.
  EXPECT_EQ(sheet.FColors[1], 63 << 5);

  // Hue 22.5 + 60 = 82.5 rounds to the even 82, which gives 141 and not 139 for red.
  TCaldraSheet other;
  other.SetPaletteEntry(3, 200, 100, 40);
  other.RotateHue(60);
  EXPECT_EQ((std::array{other.FPalette[3].Red, other.FPalette[3].Green, other.FPalette[3].Blue}),
            (std::array<uint8_t, 3>{141, 200, 40}));

  TCaldraSheet still;
  still.SetPaletteEntry(5, 255, 255, 255);
  still.RotateHue(0);
  EXPECT_EQ(still.FColors[5], 0xFFFF) << "a turn of 0 still rebuilds the table";
}

TEST(ColourPipeline, HueTurnsLandInEverySixthOfTheCircle) {
  // Worked by hand: each entry has V 200, S 204 (so d 160 and the low channel 40), and every
  // landing hue has the same fraction within its sixth, which gives the mixed channel 59 or 64.
  struct Case {
    std::array<uint8_t, 3> from;
    int degrees;
    std::array<uint8_t, 3> want;
  };
  const Case cases[] = {
      {{200, 100, 40}, 120, {40, 200, 99}},   // 22.5 -> 142: green rising into blue
      {{200, 100, 40}, 180, {40, 141, 200}},  // 202: green falling, blue full
      {{200, 100, 40}, 240, {99, 40, 200}},   // 262: red rising, blue full
      {{200, 100, 40}, 300, {200, 40, 141}},  // 322: blue falling, red full
      {{200, 100, 40}, 360, {200, 99, 40}},   // 382 wraps to 22
      {{40, 200, 100}, 1, {40, 200, 104}},    // green the largest: 142.5 + 1 -> 144
      {{100, 40, 200}, 1, {104, 40, 200}},    // blue the largest: 262.5 + 1 -> 264
      {{200, 40, 100}, 1, {200, 40, 99}},     // below 0: -22.5 + 360 + 1 -> 338
  };
  for (const Case& c : cases) {
    TCaldraSheet sheet;
    sheet.SetPaletteEntry(9, c.from[0], c.from[1], c.from[2]);
    // For the first case 22.5 + 120 rounds to 142, which is 22 of 60 degrees into its sixth; 160 x
    // 22/60 is 59, and the low 40 makes it 99. The same rounding means that a full turn of 360 is
    // not without effect: green goes from 100 to 99.
    sheet.RotateHue(c.degrees);
    const TPaletteEntry& e = sheet.FPalette[9];
    EXPECT_EQ((std::array{e.Red, e.Green, e.Blue}), c.want)
        << int(c.from[0]) << "," << int(c.from[1]) << "," << int(c.from[2]) << " by " << c.degrees;
  }
}

// A turn has 256 steps, so 64 is a quarter. Computing the cosine of a rounded pi/2 would leave
// about 6e-17, so the exact zeros need values that are set or corrected for the quarter turns.
TEST(SineTables, ByteAnglesMakeAFullTurn) {
  EXPECT_DOUBLE_EQ(CaldraSin(0), 0);
  EXPECT_DOUBLE_EQ(CaldraSin(64), 1);
  EXPECT_DOUBLE_EQ(CaldraCos(128), -1);
  EXPECT_NEAR(CaldraSin(32), std::sqrt(0.5), 1e-15);
  EXPECT_EQ(CaldraCos(64), 0) << "quarter turns are exact";
  EXPECT_EQ(CaldraSin(128), 0);
  EXPECT_EQ(CaldraCos(192), 0);
}

// A sheet whose index at (x, y) is 10 y + x + 1, so no index is 0.
void fillNumbered(TCaldraSheet& sheet, int width, int height) {
  sheet.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) sheet.ScanLine(y)[x] = static_cast<uint8_t>(10 * y + x + 1);
  }
}

// Copies the indices into int rows, so that whole sheets compare with == and print as numbers
// instead of characters.
std::vector<std::vector<int>> indices(const TCaldraSheet& sheet) {
  std::vector<std::vector<int>> rows;
  for (int y = 0; y < sheet.FHeight; ++y)
    rows.emplace_back(sheet.ScanLine(y), sheet.ScanLine(y) + sheet.FWidth);
  return rows;
}

TEST(SheetDraw, CopiesOnlyTheOverlap) {
  TCaldraSheet source;
  fillNumbered(source, 4, 3);
  struct Case {
    int x, y;
    TRect src;
    std::vector<std::vector<int>> want;
  } cases[] = {
      {-1, 1, {0, 0, 4, 3}, {{0, 0, 0, 0}, {2, 3, 4, 0}, {12, 13, 14, 0}}},
      {2, 2, {2, 1, 10, 10}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 13, 14}}},
      {1, 0, {-2, -1, 2, 2}, {{0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 11}}},
      {0, 0, {3, 0, 1, 3}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    TCaldraSheet target;
    target.SetSize(4, 3);
    // The source rectangle is clipped without shifting the rest. In the third case it starts at
    // (-2, -1) and goes to (1, 0), so source pixel (0, 0), with index 1, lands on (3, 1). A
    // rectangle whose right is less than its left copies nothing.
    target.Draw(c.x, c.y, source, c.src);
    EXPECT_EQ(indices(target), c.want) << c.x << "," << c.y;
  }
}

TEST(SheetDraw, TransparentSourceKeepsTheTargetUnderIndexZero) {
  TCaldraSheet source, target;
  source.SetSize(3, 1);
  source.ScanLine(0)[1] = 0;
  source.ScanLine(0)[0] = 5;
  source.ScanLine(0)[2] = 6;
  target.SetSize(3, 1);
  target.FillRect({0, 0, 3, 1}, 9);
  // Transparency is a setting of the source, not of the target. The opaque draw comes second, so
  // that its 0 visibly replaces the 9 that the first one kept.
  source.FTransparent = true;
  target.Draw(0, 0, source, source.GetBounds());
  EXPECT_EQ(indices(target), (std::vector<std::vector<int>>{{5, 9, 6}}));
  source.FTransparent = false;
  target.Draw(0, 0, source, source.GetBounds());
  EXPECT_EQ(indices(target), (std::vector<std::vector<int>>{{5, 0, 6}}));
}

TEST(SheetAreas, FillMirrorAndCompare) {
  TCaldraSheet sheet;
  sheet.SetSize(4, 2);
  // Clipped to columns 0 and 1 of row 1; parts outside the sheet are ignored.
  sheet.FillRect({-3, 1, 2, 9}, 7);
  EXPECT_EQ(indices(sheet), (std::vector<std::vector<int>>{{0, 0, 0, 0}, {7, 7, 0, 0}}));
  sheet.Mirror();
  EXPECT_EQ(indices(sheet), (std::vector<std::vector<int>>{{0, 0, 0, 0}, {0, 0, 7, 7}}));
  EXPECT_TRUE(sheet.IsAreaEmpty({0, 0, 4, 1}));
  EXPECT_FALSE(sheet.IsAreaEmpty({1, 0, 3, 2}));
  EXPECT_TRUE(sheet.IsAreaSolid({2, 1, 4, 2}));
  EXPECT_FALSE(sheet.IsAreaSolid({1, 1, 4, 2}));
  EXPECT_TRUE(sheet.IsAreaSolid({1, 1, 1, 2})) << "an empty area";
  EXPECT_TRUE(sheet.SameArea({0, 0, 2, 2}, {0, 0, 2, 2}));
  EXPECT_FALSE(sheet.SameArea({0, 0, 2, 2}, {2, 0, 4, 2}));
  // Areas of different size are not the same, whatever they hold.
  EXPECT_FALSE(sheet.SameArea({0, 0, 2, 2}, {0, 0, 3, 2}));
  EXPECT_TRUE(sheet.SameArea({0, 0, 2, 1}, {2, 0, 4, 1}));
}

// Entry i has green 2 x i, which tells the channels apart. Indices may lie beyond the given
// palette: a 4 x 3 bitmap goes up to 24 even with 5 entries.
Bitmap numberedBitmap(int width, int height, size_t paletteEntries) {
  std::vector<BitmapColor> palette;
  for (size_t i = 0; i < paletteEntries; ++i) palette.push_back({uint8_t(i), uint8_t(2 * i), 3});
  return builder::makeIndexed(width, height, palette, [](int x, int y) { return 10 * y + x + 1; });
}

TEST(SheetLoading, ABitmapCutAtAnOriginFillsOnlyTheOverlap) {
  const Bitmap bitmap = numberedBitmap(4, 3, 5);
  struct Case {
    TPoint origin;
    std::vector<std::vector<int>> want;
  } cases[] = {
      {{1, 1}, {{12, 13, 14}, {22, 23, 24}}},
      {{0, 0}, {{1, 2, 3}, {11, 12, 13}}},
      {{-2, -1}, {{0, 0, 0}, {0, 0, 1}}},
      {{3, 2}, {{24, 0, 0}, {0, 0, 0}}},
      {{20, 0}, {{0, 0, 0}, {0, 0, 0}}},
      {{0, -9}, {{0, 0, 0}, {0, 0, 0}}},
      {{-2147483647, 2147483647}, {{0, 0, 0}, {0, 0, 0}}},
  };
  for (const Case& c : cases) {
    TCaldraSheet sheet;
    sheet.SetSize(3, 2);
    // The origin is the bitmap point that lands on the sheet's (0, 0): with (-2, -1), bitmap pixel
    // (0, 0) goes to (2, 1). In the last case the origin lies at the end of the 32-bit range,
    // where adding a width or height would overflow, so the overlap has to be found without such a
    // sum.
    sheet.LoadFromBitmap(bitmap, c.origin);
    EXPECT_EQ(indices(sheet), c.want) << c.origin.X << "," << c.origin.Y;
  }
}

TEST(SheetLoading, PaletteEntriesTheBitmapLacksKeepTheirValues) {
  TCaldraSheet sheet;
  sheet.SetSize(1, 1);
  sheet.SetPaletteEntry(5, 50, 60, 70);
  // The bitmap brings entries 0 to 4, so entry 5 is the first that must survive.
  sheet.LoadFromBitmap(numberedBitmap(1, 1, 5), {0, 0});
  EXPECT_EQ(sheet.FPalette[4].Green, 8);
  EXPECT_EQ(sheet.FPalette[5].Red, 50);
  EXPECT_EQ(split(sheet.FColors[5]), (Rgb565{6, 15, 8})) << "the table is rebuilt";
}

TEST(SheetLoading, AutoSizeTakesTheWholeBitmap) {
  TCaldraSheet sheet;
  sheet.FAutoSize = true;
  // The sheet takes the size of the bitmap, but the origin still applies: the first row starts at
  // index 12 and its last column, past the bitmap's edge, is 0.
  sheet.LoadFromBitmap(numberedBitmap(4, 3, 1), {1, 1});
  EXPECT_EQ(sheet.GetBounds(), (TRect{0, 0, 4, 3}));
  EXPECT_EQ(indices(sheet)[0], (std::vector<int>{12, 13, 14, 0}));
}

class SheetFileTest : public ::testing::Test {
 protected:
  std::string write(const char* name, const builder::Bytes& bytes) {
    const auto path = dir.path() / name;
    builder::writeFile(path, bytes);
    return path.string();
  }
  // A sheet with something in every field a failed load must reset.
  void dirty(TCaldraSheet& sheet) {
    sheet.SetSize(3, 2);
    sheet.FillRect(sheet.GetBounds(), 4);
    sheet.SetPaletteEntry(4, 255, 255, 255);
    // SetPaletteEntry does not touch FColors. Without this call FColors[4] would be 0 already, and
    // expectCleared could not tell a reset from a table left alone.
    sheet.UpdatePalette();
  }
  // A cleared sheet keeps its size; its indices, palette and colour table go to 0.
  void expectCleared(const TCaldraSheet& sheet) {
    EXPECT_EQ(sheet.GetBounds(), (TRect{0, 0, 3, 2}));
    EXPECT_TRUE(sheet.IsAreaEmpty(sheet.GetBounds()));
    EXPECT_EQ(sheet.FPalette[4].Red, 0);
    EXPECT_EQ(sheet.FColors[4], 0);
  }
  fixtures::TempDir dir;
};

TEST_F(SheetFileTest, LoadsAPictureFileIntoItsOwnSize) {
  TCaldraSheet sheet;
  dirty(sheet);
  sheet.LoadFromFileAt(write("p.png", builder::encodePng(numberedBitmap(4, 3, 30))), {2, 0}, true);
  // The third column lies past the picture and must be 0, not the 4 that dirty() left there.
  EXPECT_EQ(indices(sheet), (std::vector<std::vector<int>>{{3, 4, 0}, {13, 14, 0}}));
  EXPECT_EQ(sheet.FPalette[29].Green, 58);
}

TEST_F(SheetFileTest, FailedLoadsLeaveAClearedSheetAndRaiseOnlyWhenAsked) {
  Bitmap rgb;
  rgb.assign(24, 2, 2, "too large");
  const std::string trueColour = write("rgb.png", builder::encodePng(rgb));
  const std::string missing = (dir.path() / "missing.png").string();
  const std::string damaged = write("bad.xyz", {'X', 'Y', 'Z', '1', 1, 0, 1, 0, 9, 9});
  for (const std::string& file : {trueColour, missing, damaged}) {
    SCOPED_TRACE(file);
    TCaldraSheet sheet;
    dirty(sheet);
    sheet.LoadFromFile(file, false);
    expectCleared(sheet);
    // The load above has just cleared the sheet, so it is filled again to show that the throwing
    // path clears too.
    dirty(sheet);
    EXPECT_ANY_THROW(sheet.LoadFromFile(file, true));
    expectCleared(sheet);
  }
  TCaldraSheet sheet;
  dirty(sheet);
  try {
    sheet.LoadFromFile(trueColour, true);
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), kInvalidGraphicFormat);
  }
  dirty(sheet);
  sheet.LoadFromFile("", true);
  expectCleared(sheet);
}

std::vector<std::vector<int>> probePicture() {
  std::vector<std::vector<int>> rows;
  for (int y = 0; y < 6; ++y) {
    rows.emplace_back();
    // The border is 0 and the inside runs through 1 to 4 along the diagonals: (1, 1) gives 1 + 2 %
    // 4 = 3. It has to match the PROBE resources pixel for pixel.
    for (int x = 0; x < 8; ++x)
      rows.back().push_back(x == 0 || x == 7 || y == 0 || y == 5 ? 0 : 1 + (x + y) % 4);
  }
  return rows;
}

TEST(SheetResources, LoadsXyzAndBitmapResourcesCompiledIntoTheProgram) {
  TCaldraSheet fromXyz, fromBitmap;
  fromXyz.FAutoSize = fromBitmap.FAutoSize = true;
  fromXyz.LoadFromXyzResource("PROBE", true);
  fromBitmap.LoadFromResourceName("probe", true);
  for (const TCaldraSheet* sheet : {&fromXyz, &fromBitmap}) {
    EXPECT_EQ(indices(*sheet), probePicture());
    EXPECT_EQ(sheet->FColors[1], 0xF800);
    EXPECT_EQ(sheet->FColors[3], 0x001F);
  }
}

TEST(SheetResources, MissingResources) {
  EXPECT_EQ(resources::FindResource("PROBE", "WAVE"), nullptr);
  // Name and type are both matched without regard to case, but the type has to fit: PROBE is not
  // found as WAVE.
  EXPECT_NE(resources::FindResource("Probe", "xyz"), nullptr);
  TCaldraSheet sheet;
  sheet.SetSize(2, 2);
  sheet.FillRect(sheet.GetBounds(), 3);
  // A missing resource clears the sheet just as a failed file load does, even when no exception is
  // asked for.
  sheet.LoadFromXyzResource("NOPE", false);
  EXPECT_TRUE(sheet.IsAreaEmpty(sheet.GetBounds()));
  try {
    sheet.LoadFromXyzResource("NOPE", true);
    FAIL();
  } catch (const resources::EResNotFound& e) {
    EXPECT_STREQ(e.what(), "Resource NOPE not found");
  }
}

}  // namespace
