// A window drawn the way the game windows draw it (background, frame, cursor, text in two colours,
// Latin letters, kana and special glyphs), put on the screen board and written as a PNG. The
// picture is compared with the one checked by eye under tests/data/golden/.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "data/GR_System.h"
#include "media/CaldraPng.h"
#include "platform/CodePage.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/ImageWriter.h"
#include "tests/fixtures/MapBuilder.h"

namespace fs = std::filesystem;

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

Bitmap readPicture(const fs::path& file) {
  TFileStream stream(file.string(), TFileStream::fmOpenRead);
  Bitmap bitmap;
  ReadPngImage(bitmap, stream);
  return bitmap;
}

TEST(WindowPicture, AWindowWithTextMatchesThePictureCheckedByEye) {
  fixtures::GameBuilder game;
  fixtures::writeBuilderPictures(game);
  TQelSystemGraphic graphic;
  graphic.LoadImage(fixtures::kBuilderSystem);
  TCaldraBoard board;
  board.SetSize(160, 56);
  compose(graphic, board);
  const fs::path folder = fs::path(QM_BINARY_DIR) / "screenshots";
  fs::create_directories(folder);
  const fs::path written = folder / "window-text.png";
  fixtures::writeBoardPng(board, written);

  const fs::path golden = fs::path(QM_SOURCE_DIR) / "tests/data/golden/window-text.png";
  ASSERT_TRUE(fs::exists(golden)) << "no golden picture: look at " << written;
  const Bitmap want = readPicture(golden);
  const Bitmap got = readPicture(written);
  ASSERT_EQ(got.width(), want.width());
  ASSERT_EQ(got.height(), want.height());
  for (int y = 0; y < want.height(); ++y) {
    ASSERT_EQ(0, std::memcmp(got.row(y), want.row(y), want.rowBytes()))
        << "row " << y << " differs from " << golden << "; see " << written;
  }
}

}  // namespace
