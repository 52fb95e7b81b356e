/*
 * Tests how map tile ids become areas of a tile set picture and blits on a board. SetChipSet takes
 * a record and loads its picture, and loading also works out which cells are solid or empty.
 * DrawTile goes by the id, the frame counter and the record's animation settings, while
 * IsTileOpaque goes by the id and the flags. The picture is noise, so a wrong source area shows up
 * against a board put together from listed blits.
 */
#include "data/GR_ChipSet.h"

#include <gtest/gtest.h>

#include <vector>

#include "builder/GraphicsBuilder.h"
#include "builder/ImageWriter.h"
#include "tests/fixtures/GameBuilder.h"

namespace {

// One blit the drawing must make: a source area in pixels and where it goes.
struct Blit {
  int srcX, srcY, size;  // size 16 for whole cells, 8 for quarters
  // Relative to the tile's corner at (8, 8), not to the board.
  int destX, destY;
};

class ChipSetGraphicTest : public ::testing::Test {
 protected:
  ChipSetGraphicTest() {
    noise = builder::makeNoisePicture(480, 256);
    // Lower tile 1 (pixels 208, 0) is all colour 0.
    for (int y = 0; y < 16; ++y)
      for (int x = 208; x < 224; ++x) noise.row(y)[x] = 0;
    game.writeFile("ChipSet\\Noise.png", builder::encodePng(noise));
    // The name must be in the record before SetChipSet, which loads the picture by it.
    record.FImageName = "Noise";
    graphic.SetChipSet(&record);
    board.SetSize(48, 48);
    expected.SetSize(48, 48);
  }

  std::vector<uint16_t> draw(int tileId, int frame, int size = 16) {
    // White ground and a tile placed at (8, 8) leave a margin on every side, so a blit that strays
    // from its cell is noticed too.
    board.FillRect(Bounds(0, 0, 48, 48), CaldraRgb(255, 255, 255));
    graphic.DrawTile(board, 8, 8, size, tileId, frame);
    return pixels(board);
  }
  // Draws from the graphic's own sheet, so its opacity and transparency act on both boards alike
  // and the comparison is about areas and places. An empty list leaves the board white.
  std::vector<uint16_t> blits(const std::vector<Blit>& list) {
    expected.FillRect(Bounds(0, 0, 48, 48), CaldraRgb(255, 255, 255));
    for (const Blit& b : list)
      expected.Draw(8 + b.destX, 8 + b.destY, *graphic.FSheet,
                    Bounds(b.srcX, b.srcY, b.size, b.size));
    return pixels(expected);
  }
  static std::vector<uint16_t> pixels(const TCaldraBoard& b) {
    return {b.Bits(), b.Bits() + b.GetWidth() * b.GetHeight()};
  }

  fixtures::GameBuilder game;
  Bitmap noise;
  TQelChipSetItem record{1};
  TQelChipSetGraphic graphic;
  TCaldraBoard board, expected;
};

// A whole 16 x 16 cell from this pixel position.
std::vector<Blit> cell(int x, int y) {
  return {{x, y, 16, 0, 0}};
}

// Ids below 5000 that draw something come in blocks of 50 variants. 1250 is 1000 + 5 * 50, so
// corner bits 5 with variant 0: bits 1 and 4 are set, and just the two left quarters come from
// another place. 2750 is 2000 + 15 * 50, all four bits. 4599 is 4000 + 11 * 50 + 49, the last
// variant of autotile 11.
TEST_F(ChipSetGraphicTest, EveryKindOfTileDrawsFromItsPlace) {
  struct Case {
    const char* what;
    int tileId, frame, animType, animSpeed;
    std::vector<Blit> expected;
  };
  // Water takes a step every 24 frames, or 12 when fast. The columns run 0, 16, 32, 16, or 0, 16,
  // 32 when cyclic, so step 3 at frame 72 shows 16 in the first order and 0 in the second.
  // Animated tiles step every 6 frames down four rows: frame 30 is step 5, one past a full round,
  // so its row is 64 + 16 = 80.
  const Case cases[] = {
      {"water A, plain cell in one blit", 0, 0, 0, 0, cell(0, 64)},
      {"water back and forth, step 1", 0, 24, 0, 0, cell(16, 64)},
      {"step 2", 0, 48, 0, 0, cell(32, 64)},
      {"step 3 goes back", 0, 72, 0, 0, cell(16, 64)},
      {"step 4 starts over", 0, 96, 0, 0, cell(0, 64)},
      {"cyclic water, step 3", 0, 72, 1, 0, cell(0, 64)},
      {"cyclic water, step 4", 0, 96, 1, 0, cell(16, 64)},
      {"fast water, step 1 at frame 12", 0, 12, 0, 1, cell(16, 64)},
      {"slow water still at frame 23", 0, 23, 0, 0, cell(0, 64)},
      {"a negative frame counter stays on the table", 0, -24, 0, 0, cell(16, 64)},
      {"water B corner bits 5",
       1250,
       0,
       0,
       0,
       {{0, 80, 8, 0, 0}, {8, 64, 8, 8, 0}, {0, 88, 8, 0, 8}, {8, 72, 8, 8, 8}}},
      {"deep water, all corner bits", 2750, 0, 0, 0, cell(0, 96)},
      {"deep water variant 1",
       2001,
       0,
       0,
       0,
       {{0, 48, 8, 0, 0}, {8, 112, 8, 8, 0}, {0, 120, 8, 0, 8}, {8, 120, 8, 8, 8}}},
      {"water B variant 46 moves with the frame too", 1046, 24, 0, 0, {{64, 0, 16, 0, 0}}},
      {"animated tile 3050 at frame 30", 3050, 30, 0, 0, cell(64, 80)},
      {"animated tiles ignore the speed", 3100, 30, 0, 1, cell(80, 80)},
      {"animated tile frame 4 starts over", 3000, 24, 0, 0, cell(48, 64)},
      {"autotile 0 plain cell", 4000, 0, 0, 0, cell(16, 160)},
      {"autotile 1 plain cell", 4050, 0, 0, 0, cell(64, 160)},
      {"autotile 0 alone: four corners",
       4046,
       0,
       0,
       0,
       {{0, 144, 8, 0, 0}, {40, 144, 8, 8, 0}, {0, 184, 8, 0, 8}, {40, 184, 8, 8, 8}}},
      {"autotile 11 variant 49 does not animate", 4599, 72, 0, 0, cell(144, 192)},
      {"lower tile 0", 5000, 0, 0, 0, cell(192, 0)},
      {"lower tile 143", 5143, 0, 0, 0, cell(368, 112)},
      {"upper tile 0", 10000, 0, 0, 0, cell(288, 128)},
      {"upper tile 143", 10143, 0, 0, 0, cell(464, 240)},
      {"upper ids beyond the table take the last tile", 10200, 0, 0, 0, cell(464, 240)},
      {"no such animated tile", 3150, 0, 0, 0, {}},
      {"no such animated tile either", 3999, 0, 0, 0, {}},
      {"no such autotile", 4600, 0, 0, 0, {}},
      {"no such lower tile", 5144, 0, 0, 0, {}},
      {"nor this", 9999, 0, 0, 0, {}},
      {"nothing from 20000 on", 20000, 0, 0, 0, {}},
      {"nor at the top", 65535, 0, 0, 0, {}},
      {"negative ids draw nothing", -1, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    // The graphic still refers to this record, so changing its fields is enough for the next draw
    // and SetChipSet need not run again.
    record.FAnimType = c.animType;
    record.FAnimSpeed = c.animSpeed;
    EXPECT_EQ(draw(c.tileId, c.frame), blits(c.expected)) << c.what;
  }
}

TEST_F(ChipSetGraphicTest, QuartersScaleWithTheCellSize) {
  // Size 32: each 8 x 8 quarter fills 16 x 16; contiguous quarters go as one scaled blit.
  board.SetSize(48, 48);
  // 1250 mixes quarters from two places, which have to be scaled one by one, while 5000 is a whole
  // cell.
  for (int tileId : {1250, 5000}) {
    // Black here, unlike in draw(), because the board it is compared with starts as zeros.
    board.FillRect(Bounds(0, 0, 48, 48), 0);
    graphic.DrawTile(board, 8, 8, 32, tileId, 0);
    TCaldraBoard twice;
    twice.SetSize(48, 48);
    if (tileId == 5000) {
      twice.StretchDraw(Bounds(8, 8, 32, 32), *graphic.FSheet, Bounds(192, 0, 16, 16));
    } else {
      const TRect quarters[4] = {Bounds(0, 80, 8, 8), Bounds(8, 64, 8, 8), Bounds(0, 88, 8, 8),
                                 Bounds(8, 72, 8, 8)};
      // q % 2 is the quarter's column and q / 2 its row, each 16 pixels apart: q = 3 lands at (24,
      // 24).
      for (int q = 0; q < 4; ++q)
        twice.StretchDraw(Bounds(8 + 16 * (q % 2), 8 + 16 * (q / 2), 16, 16), *graphic.FSheet,
                          quarters[q]);
    }
    EXPECT_EQ(pixels(board), pixels(twice)) << tileId;
  }
}

// Tile 5001 is the cell that the fixture filled with colour 0. With transparency on there is
// nothing to show and the white stays; with it off, colour 0 covers the cell like another colour.
TEST_F(ChipSetGraphicTest, EmptyCellsAreSkippedOnlyOnATransparentSheet) {
  graphic.SetTransparent(true);
  EXPECT_EQ(draw(5001, 0), blits({}));
  graphic.SetTransparent(false);
  EXPECT_EQ(draw(5001, 0), blits(cell(208, 0)));
  EXPECT_EQ(board.ScanLine(8)[8], 0);  // the black cell
}

// The cases sit on the ends of the id ranges: 3149, 4599 and 5143 are the last valid ids of their
// kinds, and one past each gives false. Upper tile 10000 is false as well, although its cell is
// noise.
TEST_F(ChipSetGraphicTest, OpaqueTilesAreThoseWithoutColourZero) {
  struct Case {
    int tileId;
    bool opaque;
  };
  const Case cases[] = {{0, true},    {2999, true},  {3000, true},   {3149, true},   {3150, false},
                        {4000, true}, {4599, true},  {4600, false},  {5000, true},   {5001, false},
                        {5143, true}, {5144, false}, {10000, false}, {99999, false}, {-1, false}};
  for (const Case& c : cases) EXPECT_EQ(graphic.IsTileOpaque(c.tileId), c.opaque) << c.tileId;
}

TEST_F(ChipSetGraphicTest, FlagsFollowThePicture) {
  // One colour-0 pixel in the water area makes all three waters not opaque; in the second
  // animated tile, only that tile.
  Bitmap holes = noise;
  holes.row(70)[40] = 0;
  // The animated tile at column 64 has its four steps at rows 64, 80, 96 and 112. This pixel is in
  // the third, and a hole in one step is enough to make the tile not opaque.
  holes.row(100)[70] = 0;
  holes.row(20)[300] = 0;  // upper tile 6 has a hole but is not empty
  game.writeFile("ChipSet\\Holes.png", builder::encodePng(holes));
  graphic.LoadImage("Holes");
  for (int tileId : {0, 1000, 2000, 3050}) EXPECT_FALSE(graphic.IsTileOpaque(tileId)) << tileId;
  for (int tileId : {3000, 3100, 4000}) EXPECT_TRUE(graphic.IsTileOpaque(tileId)) << tileId;
  EXPECT_FALSE(graphic.FUpperChips[6].Empty);
}

TEST_F(ChipSetGraphicTest, ThePictureLoadsAgainOnlyForANewName) {
  // A mark in the noise, which loading the same name again would overwrite.
  graphic.FSheet->ScanLine(0)[0] = 0;
  graphic.SetChipSet(&record);
  EXPECT_EQ(graphic.FSheet->ScanLine(0)[0], 0);
  graphic.LoadImage("");
  for (uint8_t index : graphic.FSheet->FPixels) ASSERT_EQ(index, 0);
  // Tile 5000 was opaque with the noise. The flags must be worked out anew when the sheet changes,
  // or they would still describe the old picture.
  EXPECT_FALSE(graphic.IsTileOpaque(5000));
  EXPECT_THROW(graphic.LoadImage("Missing"), std::exception);
}

TEST_F(ChipSetGraphicTest, SettingsReachTheSheet) {
  // Each level takes 30 off 255, so level 3 leaves 165. Level 10 would come to -45 and is held at
  // 0.
  graphic.SetOpacityLevel(3);
  EXPECT_EQ(graphic.FSheet->FOpacity, 165);
  graphic.SetOpacityLevel(0);
  EXPECT_EQ(graphic.FSheet->FOpacity, 255);
  graphic.SetOpacityLevel(10);
  EXPECT_EQ(graphic.FSheet->FOpacity, 0);
  graphic.SetTransparent(true);
  EXPECT_TRUE(graphic.FSheet->FTransparent);
}

// A lower tile does not move, yet drawing it still requires a tile set: the check raises
// std::logic_error instead of going on without a record.
TEST(ChipSetGraphicCheckTest, DrawingWithoutATileSetFailsTheConsistencyCheck) {
  TQelChipSetGraphic graphic;
  TCaldraBoard board;
  board.SetSize(16, 16);
  EXPECT_THROW(graphic.DrawTile(board, 0, 0, 16, 5000, 0), std::logic_error);
}

// No record is set here. LoadImage by itself fills both flag tables, which is all that this test
// reads.
TEST(ChipSetGraphicCheckTest, BuilderTilesAreSolidAndUpperTileZeroIsEmpty) {
  fixtures::GameBuilder game;
  game.writeFile("ChipSet\\World.png", builder::encodePng(builder::makeChipSetPicture()));
  TQelChipSetGraphic graphic;
  graphic.LoadImage("World");
  for (int index = 0; index < TQelChipSetItem::kChipCount; ++index)
    EXPECT_TRUE(graphic.FChips[index].Solid) << index;
  EXPECT_TRUE(graphic.FUpperChips[0].Empty);
  for (int k = 1; k < TQelChipSetItem::kUpperCount; ++k)
    EXPECT_FALSE(graphic.FUpperChips[k].Empty) << k;
}

}  // namespace
