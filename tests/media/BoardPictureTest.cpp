// A board composed with every kind of draw, written as a PNG that a person can open. The
// picture is compared with the one checked by eye under tests/media/golden/.
#include <gtest/gtest.h>

#include <cmath>

#include "media/CaldraBoard.h"
#include "tests/fixtures/GoldenPicture.h"

namespace {

// A 32 x 32 tile: a checker of two blues with a warm diagonal and a dark frame.
void makeTile(TCaldraSheet& sheet) {
  sheet.SetSize(32, 32);
  for (int i = 0; i < 8; ++i) sheet.SetPaletteEntry(1 + i, 255 - i * 20, 80 + i * 20, 40);
  sheet.SetPaletteEntry(10, 40, 60, 200);
  sheet.SetPaletteEntry(11, 90, 130, 255);
  sheet.SetPaletteEntry(12, 20, 20, 30);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      uint8_t index = ((x / 8 + y / 8) % 2) ? 10 : 11;
      if (std::abs(x - y) < 3) index = static_cast<uint8_t>(1 + x / 4);
      if (x == 0 || y == 0 || x == 31 || y == 31) index = 12;
      sheet.ScanLine(y)[x] = index;
    }
  }
  sheet.UpdatePalette();
}

// A 24 x 24 ball on index 0, drawn transparent.
void makeBall(TCaldraSheet& sheet) {
  sheet.SetSize(24, 24);
  sheet.FTransparent = true;
  for (int i = 0; i < 6; ++i) sheet.SetPaletteEntry(1 + i, 255, 220 - i * 35, 40 + i * 20);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      const double d = std::hypot(x - 11.5, y - 11.5);
      sheet.ScanLine(y)[x] = d < 11.5 ? static_cast<uint8_t>(1 + std::min(5, int(d / 2))) : 0;
    }
  }
  sheet.UpdatePalette();
}

void compose(TCaldraBoard& board) {
  board.SetSize(160, 120);
  board.FillRect({0, 0, 160, 60}, CaldraRgb(30, 30, 60));
  board.FillRect({0, 60, 160, 120}, CaldraRgb(20, 50, 30));
  TCaldraSheet tile, ball;
  makeTile(tile);
  makeBall(ball);
  board.Draw(4, 4, tile, tile.GetBounds());
  board.StretchDraw({40, 4, 104, 52}, tile, tile.GetBounds());
  board.DrawRotated(30, 88, tile, tile.GetBounds(), 16, 16, 32, 1.0);
  board.DrawWaved(84, 88, tile, tile.GetBounds(), 16, 16, 4, 8, 0, 1.0);
  board.Draw(112, 6, ball, ball.GetBounds());
  ball.FOpacity = 128;
  board.Draw(124, 18, ball, ball.GetBounds());
  ball.FOpacity = 255;
  ball.FColorControl1->SetBlend(0, 10, 31, 20, true);
  board.DrawZoomed(136, 88, ball, ball.GetBounds(), 12, 12, 1.5);
  tile.FColorControl2->SetTone(100, 100, 100, 0, true);
  board.Draw(-16, 100, tile, tile.GetBounds());
  board.FBrightness = 60;
  tile.RotateHue(180);
  board.Draw(112, 44, tile, {0, 0, 16, 16});
}

TEST(BoardPicture, ComposedBoardMatchesThePictureCheckedByEye) {
  TCaldraBoard board;
  compose(board);
  EXPECT_EQ(
      fixtures::compareWithGolden(board, "composed-board", "tests/media/golden/composed-board.png"),
      "");
}

}  // namespace
