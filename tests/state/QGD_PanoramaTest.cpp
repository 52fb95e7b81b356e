/*
 * Checks the picture drawn behind a map: how its offsets follow the map's display, how they wrap,
 * and which pixels a cell on the board receives. Settings go into the map file through the world
 * fixture, and entering the map then brings them into the running game, so they have to be made
 * first. Offsets count 32 units to a picture pixel, while the map's display counts 16.
 */
#include "state/world/QGD_Panorama.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/DatabaseBuilder.h"
#include "builder/GraphicsBuilder.h"
#include "builder/ImageWriter.h"
#include "media/CaldraBoard.h"
#include "state/world/QGD_Map.h"
#include "tests/fixtures/RecordBytes.h"
#include "tests/state/PartyWorld.h"

namespace {

using namespace partytest;

class PanoramaTest : public testing::Test {
 protected:
  // A noise picture of that size as "Panorama\<name>.png", shown by the map.
  void usePanorama(const std::string& name, int32_t width, int32_t height) {
    world.game.writeFile("Panorama\\" + name + ".png",
                         builder::encodePng(builder::makeNoisePicture(width, height)));
    world.file().FUsePanorama = 1;
    world.file().FPanoramaName = name;
  }

  TQelgPanorama& panorama() { return *GamePanorama; }

  PartyWorld world;
};

// Without looping, the picture's surplus over the 320-pixel screen is spread over the display's
// range. A 480-pixel picture has 160 to spare, so halfway along the 320-pixel range it stands at
// 2560 units, or 80 pixels. The 960-pixel picture has 640 to spare but moves only 5120 units, 160
// pixels, because it may not outrun the map. A picture or map just as wide as the screen leaves
// nothing to scroll.
TEST_F(PanoramaTest, ANonLoopingAxisKeepsItsProportionToTheMapsDisplay) {
  struct Case {
    int32_t mapWidth, pictureWidth, partyX, offset;
  };
  // At display x 2560 (160 pixels) of a 40-tile map, whose display ranges over 320 pixels.
  const Case cases[] = {
      {40, 480, 19, 160 * 2560 * 2 / 320},
      {40, 320, 19, 0},
      {40, 960, 19, 2560 * 2},
      {20, 480, 10, 0},
  };
  for (const Case& c : cases) {
    world.resize(c.mapWidth, 15);
    usePanorama("Hills", c.pictureWidth, 240);
    world.enter(c.partyX, 7);
    EXPECT_EQ(panorama().GetX(), c.offset) << c.mapWidth << " " << c.pictureWidth;
  }
}

TEST_F(PanoramaTest, ALoopingAxisScrollsBySpeedSquaredAndAtHalfTheMapsSpeed) {
  usePanorama("Sky", 64, 48);
  world.file().FPanoramaHLoop = world.file().FPanoramaVLoop = 1;
  world.file().FPanoramaHAutoScroll = 1;
  world.file().FPanoramaHSpeed = 3;
  world.file().FPanoramaVAutoScroll = 1;
  world.file().FPanoramaVSpeed = -8;
  world.resize(40, 30);
  world.enter(20, 15);
  // Starting at 1000 keeps the next steps clear of both edges, 2048 across and 1536 down, so
  // wrapping cannot blur the sums. A positive speed lowers the offset and a negative one raises
  // it, by the square: 3 gives -9 and -8 gives +64.
  panorama().SetX(1000);
  panorama().SetY(1000);
  panorama().AutoScroll();
  EXPECT_EQ(panorama().GetX(), 1000 - 9);
  EXPECT_EQ(panorama().GetY(), 1000 + 64);
  ASSERT_TRUE(GameMap->ScrollRight(256));
  EXPECT_EQ(panorama().GetX(), 1000 - 9 + 256) << "a tile of the map is 8 pixels";
  panorama().SetX(-5);
  EXPECT_EQ(panorama().GetX(), 64 * 32 - 5);
  // More than three widths below zero still lands at 2043, so adding the width once would not be
  // enough.
  panorama().SetX(-3 * 64 * 32 - 5);
  EXPECT_EQ(panorama().GetX(), 64 * 32 - 5) << "always inside the picture";
}

TEST_F(PanoramaTest, TheSheetRepeatsThePicturesStartAtItsRightAndBottomEdges) {
  usePanorama("Small", 20, 18);
  world.enter(3, 5);
  ASSERT_EQ(panorama().FWidth, 20);
  ASSERT_EQ(panorama().FHeight, 18);
  const TCaldraSheet& sheet = *panorama().FSheet;
  // The sheet is 16 pixels larger each way than the picture. A cell starting at the last column,
  // 19, ends at column 34 and so stays inside the 36 without wrapping midway.
  ASSERT_EQ(sheet.FWidth, 36);
  ASSERT_EQ(sheet.FHeight, 34);
  const Bitmap picture = builder::makeNoisePicture(20, 18);
  for (int32_t y = 0; y < 34; ++y)
    for (int32_t x = 0; x < 36; ++x)
      ASSERT_EQ(sheet.ScanLine(y)[x], picture.row(y % 18)[x % 20]) << x << "," << y;
}

TEST_F(PanoramaTest, ACellReadsInsideThePictureWhateverTheShake) {
  usePanorama("Small", 20, 18);
  world.enter(3, 5);
  TCaldraBoard board;
  board.SetSize(320, 240);
  const TCaldraSheet& sheet = *panorama().FSheet;
  struct Case {
    int32_t x, y, shakeX, shakeY;
  };
  // The cases cover a cell cut by the top left corner, shakes of either sign, the last cell at the
  // bottom right, and a cell wholly off the left edge. For that last one the loops compare no
  // pixels; the call only has to return.
  for (const Case& c :
       {Case{-8, -8, 19, 19}, Case{0, 0, -19, 0}, Case{304, 224, 0, -7}, Case{-16, 0, 0, 0}}) {
    board.Clear();
    panorama().DrawCell(board, c.x, c.y, c.shakeX, c.shakeY);
    // Screen pixel (px, py) of the cell shows picture pixel (px - shake) wrapped.
    for (int32_t py = std::max(c.y, 0); py < std::min(c.y + 16, 240); ++py)
      for (int32_t px = std::max(c.x, 0); px < std::min(c.x + 16, 320); ++px) {
        // The remainder of a negative number is negative in C++, hence the second step. At px 0
        // with a shake of 19, -19 becomes 1.
        const int32_t sx = (((px - c.shakeX) % 20) + 20) % 20;
        const int32_t sy = (((py - c.shakeY) % 18) + 18) % 18;
        ASSERT_EQ(board.ScanLine(py)[px], sheet.FColors[sheet.ScanLine(sy)[sx]])
            << c.x << "," << c.y << " at " << px << "," << py;
      }
  }
}

TEST_F(PanoramaTest, WithoutAFileNameTheresAnEmptyCellAndWithoutPanoramaNothing) {
  world.file().FUsePanorama = 1;
  world.enter(3, 5);
  // The empty cell is 16 pixels wide and gets the same 16-pixel margin as a real picture, hence
  // 32.
  EXPECT_EQ(panorama().FWidth, 16);
  EXPECT_EQ(panorama().FSheet->FWidth, 32);
  world.file().FUsePanorama = 0;
  world.enter(3, 5);
  EXPECT_EQ(panorama().FWidth, 0);
  EXPECT_EQ(panorama().FSheet->FWidth, 0);
  TCaldraBoard board;
  board.SetSize(320, 240);
  // With no panorama the width is 0, so neither drawing nor setting an offset may divide by it.
  // The offset stays 0 whatever is set.
  panorama().DrawCell(board, 0, 0, 0, 0);
  panorama().SetX(77);
  EXPECT_EQ(panorama().GetX(), 0);
}

TEST_F(PanoramaTest, AnotherPanoramaKeepsTheOffsetsWrappedToItsSize) {
  usePanorama("Wide", 64, 48);
  world.file().FPanoramaHLoop = world.file().FPanoramaVLoop = 1;
  world.enter(3, 5);
  panorama().SetX(60 * 32);
  world.game.writeFile("Panorama\\Narrow.png",
                       builder::encodePng(builder::makeNoisePicture(20, 48)));
  GameMap->SetPanoramaHLoop(true);
  GameMap->SetPanoramaVLoop(true);
  GameMap->SetPanoramaName("Narrow");
  EXPECT_EQ(panorama().FWidth, 20);
  // The old offset is 1920 units and the new width 640, which goes into it exactly three times.
  EXPECT_EQ(panorama().GetX(), 60 * 32 % (20 * 32));
}

TEST_F(PanoramaTest, AnUnreadablePictureRaisesAndLeavesNothingToDraw) {
  world.game.writeFile("Panorama\\Broken.png", {1, 2, 3, 4, 5});
  world.file().FUsePanorama = 1;
  world.file().FPanoramaName = "Broken";
  EXPECT_THROW(world.enter(3, 5), std::exception);
  // The error leaves the panorama object in place with no width, so it can still be asked about
  // its size.
  EXPECT_EQ(panorama().FWidth, 0);
}

TEST_F(PanoramaTest, TheRecordIsItsEndAloneAndLoadingRebuildsThePicture) {
  usePanorama("Small", 20, 18);
  world.enter(3, 5);
  panorama().SetX(100);
  // The offset of 100 is not in the bytes, so loading them brings it back as 0, while the picture
  // is read again at its full width.
  EXPECT_EQ(fixtures::recordBytes(panorama()), std::vector<uint8_t>({0}));
  fixtures::loadRecord(panorama(), {0});
  EXPECT_EQ(panorama().FWidth, 20);
  EXPECT_EQ(panorama().GetX(), 0);
}

}  // namespace
