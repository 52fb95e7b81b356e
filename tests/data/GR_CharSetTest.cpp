/*
 * Tests the cache of character sheets: loading by name, giving back unused sheets and drawing one
 * character cell on a board. An entry's index is what Load returns and what Draw takes. The Used
 * flag links the calls: ClearUsedFlags takes it off, Load sets it again, and FreeUnused looks for
 * entries without it. The drawing tests put the expected areas on a second board by hand and
 * compare all the pixels.
 */
#include "data/GR_CharSet.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "builder/GraphicsBuilder.h"
#include "builder/ImageWriter.h"
#include "tests/fixtures/GameBuilder.h"

namespace {

// Adds an entry directly, past Load, so no image file is needed. The cache takes over the sheet
// through the moved pointer.
void addEntry(TQelCharSetGraphic& cache, const std::string& name, bool used) {
  auto sheet = std::make_unique<TCaldraSheet>();
  sheet->SetSize(TQelCharSetGraphic::kSheetWidth, TQelCharSetGraphic::kSheetHeight);
  cache.FEntries.push_back({name, std::move(sheet), used});
}

std::vector<std::string> names(const TQelCharSetGraphic& cache) {
  std::vector<std::string> out;
  for (const auto& entry : cache.FEntries) out.push_back(entry.Name);
  return out;
}

// Freeing starts at the oldest entry and stops once 19 are left: 25 entries lose six of their ten
// unused ones, and 20 lose one. Sheets in use are stepped over. The newest entry stays even when
// it is the single unused one among 30, so a count above 19 alone does not mean that something is
// freed.
TEST(CharSetGraphicTest, FreeUnusedKeepsSheetsInUseAndNineteenOthers) {
  struct Case {
    const char* what;
    int count;
    std::set<int> unused;
    std::set<int> freed;
  };
  const Case cases[] = {
      {"ten of twenty-five unused: the first six go",
       25,
       {1, 3, 5, 7, 9, 11, 13, 15, 17, 19},
       {1, 3, 5, 7, 9, 11}},
      {"only the newest unused: never examined", 30, {29}, {}},
      {"small cache: the walk stops at the first unused", 10, {2, 5}, {}},
      {"twenty: one goes, then the walk stops", 20, {0, 1, 2}, {0}},
      {"all in use", 25, {}, {}},
  };
  for (const Case& c : cases) {
    TQelCharSetGraphic cache;
    std::vector<std::string> expected;
    for (int i = 0; i < c.count; ++i) {
      addEntry(cache, "S" + std::to_string(i), c.unused.count(i) == 0);
      // The survivors are listed in their first order, so the comparison also fails if freeing
      // rearranges the entries.
      if (c.freed.count(i) == 0) expected.push_back("S" + std::to_string(i));
    }
    cache.FreeUnused();
    EXPECT_EQ(names(cache), expected) << c.what;
  }
}

class CharSetLoadTest : public ::testing::Test {
 protected:
  CharSetLoadTest() {
    game.writeFile("CharSet\\Hero.png", builder::encodePng(builder::makeCharSetPicture()));
  }
  fixtures::GameBuilder game;
  TQelCharSetGraphic cache;
};

// The flag is cleared between the two loads, so finding it set at the end proves that a hit in the
// cache marks the entry again. Heroine shows that whole names are compared, not just their
// beginnings.
TEST_F(CharSetLoadTest, NamesMatchWithoutRegardToCase) {
  EXPECT_EQ(cache.Load("Hero"), 0);
  cache.ClearUsedFlags();
  EXPECT_EQ(cache.Load("HERO"), 0);
  EXPECT_EQ(cache.Count(), 1);
  EXPECT_TRUE(cache.FEntries[0].Used);
  EXPECT_EQ(cache.IndexOf("hero"), 0);
  EXPECT_EQ(cache.IndexOf("Heroine"), -1);
  const Bitmap picture = builder::makeCharSetPicture();
  EXPECT_EQ(cache.GetSheet(0).ScanLine(40)[30], picture.row(40)[30]);
}

// The entry is added even though the load throws, and its sheet is all 0. The second request finds
// that entry and returns its index, so the missing file raises no second time while the name stays
// in the cache.
TEST_F(CharSetLoadTest, AFailedSheetRaisesOnceAndStaysEmpty) {
  EXPECT_THROW(cache.Load("Missing"), std::exception);
  ASSERT_EQ(cache.Count(), 1);
  EXPECT_EQ(cache.Load("missing"), 0);
  for (uint8_t index : cache.GetSheet(0).FPixels) ASSERT_EQ(index, 0);
}

TEST_F(CharSetLoadTest, ClearEmptiesTheCacheAndResetsTheSettings) {
  cache.Load("Hero");
  cache.FTransparent = 1;
  cache.FTransparencyLevel = 3;
  cache.FGrey = 1;
  cache.Clear();
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_EQ(cache.FTransparent, 0);
  EXPECT_EQ(cache.FTransparencyLevel, 0);
  EXPECT_EQ(cache.FGrey, 0);
}

// Drawing: a sheet of noise, so any wrong source area shows.
class CharSetDrawTest : public ::testing::Test {
 protected:
  CharSetDrawTest() {
    addEntry(cache, "Noise", true);
    cache.GetSheet(0).LoadFromBitmap(builder::makeNoisePicture(288, 256), {0, 0});
    board.SetSize(100, 120);
    expected.SetSize(100, 120);
  }
  // The board after drawing rows [top, top + rows) of the cell at that opacity to (x, y).
  void expect(int x, int y, int left, int top, int rows, int opacity) {
    // This is the same sheet that the cache draws from, and its opacity stays changed afterwards.
    // The next cache.Draw sets its own.
    TCaldraSheet& sheet = cache.GetSheet(0);
    sheet.FOpacity = opacity;
    expected.Draw(x, y, sheet, Bounds(left, top, 24, rows));
  }
  std::vector<uint16_t> pixels(const TCaldraBoard& b) const {
    return {b.Bits(), b.Bits() + b.GetWidth() * b.GetHeight()};
  }
  TQelCharSetGraphic cache;
  TCaldraBoard board, expected;
};

// A sheet has four characters across and two down, each 72 x 128, with 24 x 32 cells: direction
// picks the row and frame the column. Character 5 facing 3 starts at (72, 128 + 96), and frame 3
// uses column 1. The point given is the middle of the cell's bottom edge, so (50, 100) puts the
// corner at (50 - 12, 100 - 32) = (38, 68).
TEST_F(CharSetDrawTest, CellsAnchorAtTheFeetAndFadeByTerrain) {
  struct Case {
    const char* what;
    int character, direction, frame, mode, level;
    int left, top;  // the cell on the sheet
    int solidRows;  // rows at full opacity, the rest at half
    int full;
  };
  const Case cases[] = {
      {"mode 0", 0, 0, 0, 0, 0, 0, 0, 32, 255},
      {"character 5 facing left, frame 3 is frame 1", 5, 3, 3, 0, 0, 72 + 24, 128 + 96, 32, 255},
      {"frame 2", 2, 1, 2, 0, 0, 144 + 48, 32, 32, 255},
      {"mode 1: 21 rows, then 11 at half", 3, 2, 1, 1, 0, 216 + 24, 64, 21, 255},
      {"mode 2: 16 and 16", 7, 0, 0, 2, 0, 216, 128, 16, 255},
      {"mode 3: all at half", 1, 2, 0, 3, 0, 72, 64, 0, 255},
      {"level 7", 4, 0, 1, 1, 7, 24, 128, 21, 45},
  };
  for (const Case& c : cases) {
    board.Clear();
    expected.Clear();
    cache.FTransparencyLevel = c.level;
    cache.Draw(board, 50, 100, 0, c.character, c.direction, c.frame, c.mode);
    if (c.solidRows > 0) expect(38, 68, c.left, c.top, c.solidRows, c.full);
    // The lower part is shifted by the same number of rows in the source and on the board. Halving
    // drops the fraction: 255 gives 127 and 45 gives 22.
    if (c.solidRows < 32)
      expect(38, 68 + c.solidRows, c.left, c.top + c.solidRows, 32 - c.solidRows, c.full / 2);
    EXPECT_EQ(pixels(board), pixels(expected)) << c.what;
  }
}

// Level 7 gives 255 - 7 * 30 = 45. Mode 1 draws its half strength rows last, so 22 stays on the
// sheet, and code that uses the sheet after Draw cannot count on full opacity.
TEST_F(CharSetDrawTest, OpacityIsLeftAtTheLastValueSet) {
  cache.FTransparencyLevel = 7;
  cache.Draw(board, 50, 100, 0, 0, 0, 0, 1);
  EXPECT_EQ(cache.GetSheet(0).FOpacity, 22);
  cache.Draw(board, 50, 100, 0, 0, 0, 0, 0);
  EXPECT_EQ(cache.GetSheet(0).FOpacity, 45);
  cache.FTransparencyLevel = 12;  // beyond the usual range: fully faded, never negative
  cache.Draw(board, 50, 100, 0, 0, 0, 0, 0);
  EXPECT_EQ(cache.GetSheet(0).FOpacity, 0);
}

// The cache holds one sheet, so index 1 is the first past the end. Nothing is drawn on the
// expected board here, so it stays as SetSize left it.
TEST_F(CharSetDrawTest, OtherModesAndUnknownSheetsDrawNothing) {
  for (int mode : {4, -1}) cache.Draw(board, 50, 100, 0, 0, 0, 0, mode);
  for (int index : {-1, 1}) cache.Draw(board, 50, 100, index, 0, 0, 0, 0);
  EXPECT_EQ(pixels(board), pixels(expected));
}

// Grey works through the saturation, 0 when on and 100 when off, and must leave the blend on the
// same colour control alone: the strength 16 has to survive. The second Draw shows that both flags
// are also taken off again.
TEST_F(CharSetDrawTest, TransparentFlagAndGreyReachTheSheet) {
  TCaldraSheet& sheet = cache.GetSheet(0);
  sheet.FColorControl1->SetBlend(31, 0, 0, 16, true);  // a flash set by the caller
  cache.FTransparent = 1;
  cache.FGrey = 1;
  cache.Draw(board, 50, 100, 0, 0, 0, 0, 0);
  EXPECT_TRUE(sheet.FTransparent);
  EXPECT_EQ(sheet.FColorControl1->FSaturation, 0);
  EXPECT_EQ(sheet.FColorControl1->FStrength, 16);
  cache.FGrey = 0;
  cache.FTransparent = 0;
  cache.Draw(board, 50, 100, 0, 0, 0, 0, 0);
  EXPECT_FALSE(sheet.FTransparent);
  EXPECT_EQ(sheet.FColorControl1->FSaturation, 100);
}

}  // namespace
