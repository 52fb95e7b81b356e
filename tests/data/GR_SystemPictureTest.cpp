// A window drawn the way the game windows draw it (background, frame, cursor, text in two colours,
// Latin letters, kana and special glyphs), put on the screen board and written as a PNG. The
// picture is compared with the one checked by eye under tests/data/golden/.
#include <gtest/gtest.h>

#include "builder/MapBuilder.h"
#include "data/GR_System.h"
#include "platform/CodePage.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/GoldenPicture.h"

namespace {

void compose(TQelSystemGraphic& graphic, TCaldraBoard& board) {
  TCaldraSheet window;
  window.SetSize(board.GetWidth(), board.GetHeight());
  window.FPalette = graphic.FSkin->FPalette;
  window.UpdatePalette();
  graphic.DrawWindow(window, 0, 0, window.FWidth, window.FHeight);
  graphic.DrawCursor(window, Bounds(8, 28, window.FWidth - 16, 18), 0);
  graphic.DrawText(window, 12, 8, "Quill & Ink:", 0);
  graphic.DrawText(window, 12 + 13 * 6, 8, platform::utf8ToCp932("ひらがな"), 4);
  graphic.DrawText(window, 12, 30, platform::utf8ToCp932("カタカナ") + " 123 $A$B$n", 1);
  board.Draw(0, 0, window, window.GetBounds());
}

TEST(WindowPicture, AWindowWithTextMatchesThePictureCheckedByEye) {
  fixtures::GameBuilder game;
  builder::writeBuilderPictures(game);
  TQelSystemGraphic graphic;
  graphic.LoadImage(builder::kBuilderSystem);
  TCaldraBoard board;
  board.SetSize(160, 56);
  compose(graphic, board);
  EXPECT_EQ(fixtures::compareWithGolden(board, "window-text", "tests/data/golden/window-text.png"),
            "");
}

}  // namespace
