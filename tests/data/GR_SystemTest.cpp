/*
 * Tests what the system graphic draws from its skin picture: text, window frames, cursors, the
 * timer, arrows, icons and shadows. Text, windows and cursors go onto sheets of palette indices,
 * while the timer and the other screen pieces go straight onto a 16-bit board. The skin has to be
 * loaded before these are drawn, but the special glyphs are there from construction. Results are
 * compared with skin pixels, with the piece found in each 8 x 8 block, or with a second picture
 * put together from known areas.
 */
#include "data/GR_System.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "builder/GraphicsBuilder.h"
#include "builder/ImageWriter.h"
#include "media/CaldraSheet.h"
#include "resources/Resources.h"
#include "tests/fixtures/GameBuilder.h"

namespace {

using Piece = std::pair<int, int>;  // source corner of an 8 x 8 skin piece

class SystemGraphicTest : public ::testing::Test {
 protected:
  SystemGraphicTest() {
    game.writeFile("System\\Skin.png", builder::encodePng(builder::makeSystemPicture()));
    graphic.LoadImage("Skin");
  }

  // Gives the palette index, not a colour, since the sheets are compared by index.
  uint8_t skin(int x, int y) const { return graphic.FSkin->ScanLine(y)[x]; }

  // Which frame or cursor piece each index of the skin's pieces belongs to.
  std::map<uint8_t, Piece> pieceIndices(int left) const {
    // Relies on each index belonging to one piece, because a later pixel replaces an earlier
    // entry. The subtraction finds the corner of the piece: (53, 10) leads to (48, 8). Index 0 is
    // left out, as blank pixels say nothing about a piece.
    std::map<uint8_t, Piece> found;
    for (int y = 0; y < 32; ++y)
      for (int x = left; x < left + 32; ++x)
        if (skin(x, y) != 0) found[skin(x, y)] = {x - x % 8, y - y % 8};
    return found;
  }

  // The one skin piece whose ink shows in the 8 x 8 block at (x, y) of the sheet.
  static std::optional<Piece> pieceIn(const TCaldraSheet& sheet, int x, int y,
                                      const std::map<uint8_t, Piece>& pieces) {
    std::optional<Piece> seen;
    for (int j = y; j < y + 8; ++j)
      for (int i = x; i < x + 8; ++i) {
        const auto found = pieces.find(sheet.ScanLine(j)[i]);
        // Indices of no piece, such as those of the window background, are passed over, so a block
        // without frame ink ends as an empty optional.
        if (found == pieces.end()) continue;
        EXPECT_TRUE(!seen || *seen == found->second) << "two pieces at " << x << "," << y;
        seen = found->second;
      }
    return seen;
  }

  static bool blank(const TCaldraSheet& sheet) {
    for (uint8_t index : sheet.FPixels)
      if (index != 0) return false;
    return true;
  }

  fixtures::GameBuilder game;
  TQelSystemGraphic graphic;
};

// A sheet with known contents from the start. A fill other than 0 lets a test see whether index 0
// was written or skipped.
struct Sheet : TCaldraSheet {
  Sheet(int width, int height, uint8_t fill = 0) {
    SetSize(width, height);
    FillRect(GetBounds(), fill);
  }
};

TEST(ExFontTest, CarriedGlyphsAreTheTextPicture) {
  const Bitmap picture = builder::readGlyphPicture(builder::glyphPictureSource());
  const resources::Resource& carried = resources::RequireResource("EXFONT", "BITMAP");
  EXPECT_EQ(std::vector<uint8_t>(carried.data, carried.data + carried.size),
            builder::encodeBmp(picture))
      << "run MakeExFont after editing resources/exfont.txt";
  // No skin is loaded here, so the glyph sheet has to be ready after construction. Its 156 x 48
  // pixels are four rows of 13 glyphs, each 12 x 12.
  TQelSystemGraphic graphic;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 156; ++x) ASSERT_EQ(graphic.FGlyphs->ScanLine(y)[x], picture.row(y)[x]);
}

// Text drawing: one table of what must land where, each case compared with the same text
// drawn piece by piece.
struct Draw {
  std::string text;
  int x;
};
// Both lists go through the same DrawText, so a case states that one string looks like several
// shorter ones at worked-out pen positions. It does not check the shape of the letters.
struct TextCase {
  const char* what;
  std::vector<Draw> drawn;
  std::vector<Draw> expected;
};

TEST_F(SystemGraphicTest, TextMovesThePenByTheCharactersItShows) {
  // Some literals are split in two because a hex escape takes in every hex digit that follows, and
  // A and B are hex digits: "\xA0B" would be read as one escape. Text starts at 10, so after three
  // bytes of code 1 the pen is at 10 + 3 * 3 = 19, and after a double byte at 10 + 12 = 22.
  const TextCase cases[] = {
      {"empty text", {{"", 10}}, {}},
      {"code 1 is three pixels of nothing", {{"\x01\x01\x01", 10}}, {}},
      {"code 1 moves the pen 3",
       {{"\x01\x01\x01"
         "A",
         10}},
       {{"A", 19}}},
      {"single bytes are 6 wide", {{"AB", 10}}, {{"A", 10}, {"B", 16}}},
      {"double bytes are 12 wide",
       {{"\x82\xA0"
         "B",
         10}},
       {{"\x82\xA0", 10}, {"B", 22}}},
      {"dollar dollar is one dollar", {{"$$B", 10}}, {{"$", 10}, {"B", 16}}},
      {"dollar and digit", {{"$5", 10}}, {{"$", 10}, {"5", 16}}},
      {"dollar at the end", {{"A$", 10}}, {{"A", 10}, {"$", 16}}},
      {"glyphs are 12 wide", {{"$AB", 10}}, {{"$A", 10}, {"B", 22}}},
      {"lone lead byte at the end", {{"A\x82", 10}}, {{"A", 10}}},
      {"lone lead byte alone", {{"\x82", 10}}, {}},
  };
  for (const TextCase& c : cases) {
    Sheet drawn(100, 20), expected(100, 20);
    for (const Draw& d : c.drawn) graphic.DrawText(drawn, d.x, 0, d.text, 0);
    for (const Draw& d : c.expected) graphic.DrawText(expected, d.x, 0, d.text, 0);
    EXPECT_EQ(drawn.FPixels, expected.FPixels) << c.what;
    // Two blank sheets would be equal as well, so this makes sure that text expected to show has
    // left ink.
    EXPECT_EQ(blank(drawn), c.expected.empty()) << c.what;
  }
}

TEST_F(SystemGraphicTest, TextStopsSixPixelsBeforeTheRightEdge) {
  struct Case {
    std::string text;
    int x;
    bool shown;
  };
  // On a sheet 100 wide a character shows while pen + width is below 94: a 6 pixel letter still
  // fits at 87, and a 12 pixel one at 81. The double bytes 8141, 8142 and 8144 get one pixel more
  // and show at 82, but 8142 no longer at 83; 8145 has no such allowance. Over the left edge a
  // letter is clipped, not dropped.
  const Case cases[] = {
      {"A", 87, true},         {"A", 88, false},        {"\x82\xA0", 81, true},
      {"\x82\xA0", 82, false}, {"\x81\x42", 82, true},  {"\x81\x41", 82, true},
      {"\x81\x44", 82, true},  {"\x81\x42", 83, false}, {"\x81\x45", 82, false},
      {"$A", 81, true},        {"$A", 82, false},       {"A", -5, true},
  };
  for (const Case& c : cases) {
    Sheet sheet(100, 20);
    graphic.DrawText(sheet, c.x, 0, c.text, 0);
    EXPECT_EQ(!blank(sheet), c.shown) << c.text << " at " << c.x;
  }
}

// Glyphs lie 13 to a row, capitals in the first two rows and small letters in the next two. $N is
// therefore the first of the second row, at (0, 12), and $z is number 25 of the small ones: 25 -
// 13 = 12, which gives (144, 36).
TEST_F(SystemGraphicTest, SpecialGlyphsComeFromTheGlyphSheet) {
  struct Case {
    const char* text;
    int glyphX, glyphY;
  };
  for (const Case& c : {Case{"$A", 0, 0}, Case{"$M", 144, 0}, Case{"$N", 0, 12}, Case{"$a", 0, 24},
                        Case{"$z", 144, 36}}) {
    Sheet sheet(100, 20);
    graphic.DrawText(sheet, 10, 0, c.text, 0);
    for (int i = 0; i < 12; ++i)
      for (int j = 0; j < 12; ++j) {
        // A glyph lands two rows below the y given to DrawText. The shadow is also non-zero on the
        // sheet, so its index must not count as ink.
        const bool ink = graphic.FGlyphs->ScanLine(c.glyphY + i)[c.glyphX + j] != 0;
        ASSERT_EQ(sheet.ScanLine(2 + i)[10 + j] != 0 &&
                      sheet.ScanLine(2 + i)[10 + j] != builder::kSkinShadowIndex,
                  ink)
            << c.text << " pixel " << j << "," << i;
      }
  }
}

TEST_F(SystemGraphicTest, TextTakesItsColourCellAndCastsAShadow) {
  struct Case {
    int colour;
    int cellX, cellY;  // the colour cell's top-left corner on the skin
  };
  // Colours stand ten to a row from row 48 of the skin, in cells of 16 x 16: colour 12 is column 2
  // of the second row, at (32, 64). Numbers outside 0 to 19 wrap round in both directions, so 20
  // and 1000 become 0, while -1 and -21 become 19.
  const Case cases[] = {{0, 0, 48},    {12, 32, 64},   {19, 144, 64}, {20, 0, 48},
                        {-1, 144, 64}, {-21, 144, 64}, {1000, 0, 48}, {7, 112, 48}};
  // "$a" is a filled square: every pixel of its 9 x 9 area is ink.
  for (const Case& c : cases) {
    Sheet sheet(100, 30);
    graphic.DrawText(sheet, 20, 5, "$a", c.colour);
    for (int i = 0; i < 12; ++i)
      for (int j = 0; j < 12; ++j) {
        if (graphic.FGlyphs->ScanLine(24 + i)[j] == 0) continue;
        // The ink is not one flat colour: each pixel copies the skin pixel at the same place in
        // the colour cell, starting 2 across and 4 down.
        ASSERT_EQ(sheet.ScanLine(5 + 2 + i)[20 + j], skin(c.cellX + 2 + j, c.cellY + 4 + i))
            << "colour " << c.colour;
      }
    // The shadow lies one right and three down of the glyph's origin, under the text where they
    // overlap: the square's last ink pixel (9, 9) casts it at (30, 17).
    EXPECT_EQ(sheet.ScanLine(5 + 3 + 9)[20 + 1 + 9], builder::kSkinShadowIndex);
    // The text's own ink ends at row 16, so this pixel is shadow alone, cast by glyph pixel (8,
    // 9).
    EXPECT_EQ(sheet.ScanLine(5 + 3 + 9)[20 + 9], builder::kSkinShadowIndex);
    // The glyph's top row has no ink, so nothing is cast here.
    EXPECT_EQ(sheet.ScanLine(5 + 3 + 0)[20 + 1 + 9], 0);
  }
}

TEST_F(SystemGraphicTest, ShadowIndexZeroMeansNoShadow) {
  // The shadow's index is read from skin pixel (16, 32) at drawing time, so changing it after the
  // load is enough.
  graphic.FSkin->ScanLine(32)[16] = 0;
  Sheet sheet(100, 30);
  graphic.DrawText(sheet, 20, 5, "$a", 0);
  for (uint8_t index : sheet.FPixels) EXPECT_NE(index, builder::kSkinShadowIndex);
  EXPECT_EQ(sheet.ScanLine(5 + 3 + 9)[20 + 1 + 9], 0);
}

// The same two bytes are drawn under both selectors, so a difference between the sheets can come
// only from the face.
TEST_F(SystemGraphicTest, TheFaceSelectorChangesDoubleByteText) {
  Sheet gothic(100, 20), mincho(100, 20);
  graphic.SetFont(0);
  graphic.DrawText(gothic, 0, 0, "\x82\xA0", 0);
  graphic.SetFont(1);
  graphic.DrawText(mincho, 0, 0, "\x82\xA0", 0);
  EXPECT_NE(gothic.FPixels, mincho.FPixels);
  EXPECT_EQ(graphic.FFontSelector, 1);
}

// An empty list of rows stands for a window too small for a frame, where just the background is
// expected.
struct WindowCase {
  int width, height;
  std::vector<std::vector<std::optional<Piece>>> rows;  // the piece in each 8 x 8 block
};

// Corners come first: 16 x 16 has room for nothing else. Between them the two edge pieces take
// turns, beginning with the one at 48, or 16 down the sides, and then the one at 40, or 8. So a
// window 24 wide shows the piece at 48 alone, and one 32 wide shows both.
TEST_F(SystemGraphicTest, WindowFramesPlaceTheirPieces) {
  const std::optional<Piece> none;
  const WindowCase cases[] = {
      {40, 7, {}},
      {16, 16, {{Piece{32, 0}, Piece{56, 0}}, {Piece{32, 24}, Piece{56, 24}}}},
      {32,
       32,
       {{Piece{32, 0}, Piece{48, 0}, Piece{40, 0}, Piece{56, 0}},
        {Piece{32, 16}, none, none, Piece{56, 16}},
        {Piece{32, 8}, none, none, Piece{56, 8}},
        {Piece{32, 24}, Piece{48, 24}, Piece{40, 24}, Piece{56, 24}}}},
      {24,
       16,
       {{Piece{32, 0}, Piece{48, 0}, Piece{56, 0}}, {Piece{32, 24}, Piece{48, 24}, Piece{56, 24}}}},
  };
  const auto pieces = pieceIndices(32);
  for (const WindowCase& c : cases) {
    Sheet sheet(48, 48);
    graphic.DrawWindow(sheet, 8, 8, c.width, c.height);
    for (size_t r = 0; r < c.rows.size(); ++r)
      for (size_t k = 0; k < c.rows[r].size(); ++k)
        EXPECT_EQ(pieceIn(sheet, 8 + 8 * int(k), 8 + 8 * int(r), pieces), c.rows[r][k])
            << c.width << "x" << c.height << " block " << k << "," << r;
    if (c.rows.empty()) {
      for (uint8_t index : sheet.FPixels) EXPECT_EQ(pieces.count(index), 0u);
      // The background is still stretched from its 32 x 32 area to 40 x 7. The last pixel (39, 6)
      // reads column 39 * 32 / 40 = 31 and row 6 * 32 / 7 = 27.
      EXPECT_EQ(sheet.ScanLine(8 + 6)[8 + 39], skin(39 * 32 / 40, 6 * 32 / 7));
    }
  }
}

TEST_F(SystemGraphicTest, WindowBackgroundStretchesOrTiles) {
  for (int tiling : {0, 1}) {
    graphic.FTiling = tiling;
    Sheet sheet(64, 40);
    graphic.DrawWindow(sheet, 0, 0, 64, 40);
    // The outer 8 pixels belong to the frame and are left out, so the comparison sees just the
    // background. For j = 40 and i = 20 stretching reads skin (20, 16), tiling (8, 20).
    for (int i = 8; i < 32; ++i)
      for (int j = 8; j < 56; ++j) {
        const uint8_t expected =
            tiling == 0 ? skin(j * 32 / 64, i * 32 / 40) : skin(j % 32, i % 32);
        ASSERT_EQ(sheet.ScanLine(i)[j], expected) << "tiling " << tiling << " at " << j << "," << i;
      }
  }
}

TEST_F(SystemGraphicTest, WindowBackgroundCopiesIndexZero) {
  graphic.FSkin->ScanLine(0)[0] = 0;
  // The sheet starts filled with 9, so a pixel skipped as transparent would still read 9.
  Sheet sheet(40, 40, 9);
  graphic.DrawWindow(sheet, 0, 0, 40, 40);
  EXPECT_EQ(sheet.ScanLine(0)[0], 0);
}

TEST_F(SystemGraphicTest, WindowsClipAgainstTheSheet) {
  // A window hanging over every edge shows the same part as on a sheet big enough for it.
  Sheet whole(200, 200), clipped(64, 40);
  graphic.DrawWindow(whole, 0, 0, 200, 200);
  graphic.DrawWindow(clipped, -20, -30, 200, 200);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(clipped.ScanLine(y)[x], whole.ScanLine(y + 30)[x + 20]);
  // These calls have no expectation of their own. A huge size, an empty one and a negative one
  // must each return without writing outside the sheet.
  graphic.DrawWindow(clipped, 60, 35, 100000, 100000);
  graphic.DrawWindow(clipped, 0, 0, 0, 0);
  graphic.DrawWindow(clipped, 0, 0, -8, 20);
}

TEST_F(SystemGraphicTest, CursorPlacesItsPieces) {
  const std::optional<Piece> none;
  for (int frame : {0, 1}) {
    // The two cursor frames lie side by side on the skin, at 64 and 96, with the same layout of
    // pieces.
    const int cx = 64 + 32 * frame;
    const auto pieces = pieceIndices(cx);
    Sheet sheet(64, 64);
    graphic.DrawCursor(sheet, Bounds(8, 8, 32, 24), frame);
    const std::vector<std::vector<std::optional<Piece>>> rows{
        {Piece{cx, 0}, Piece{cx + 16, 0}, Piece{cx + 8, 0}, Piece{cx + 24, 0}},
        {Piece{cx, 16}, Piece{cx + 16, 16}, Piece{cx + 8, 16}, Piece{cx + 24, 16}},
        {Piece{cx, 24}, Piece{cx + 16, 24}, Piece{cx + 8, 24}, Piece{cx + 24, 24}}};
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t k = 0; k < rows[r].size(); ++k)
        EXPECT_EQ(pieceIn(sheet, 8 + 8 * int(k), 8 + 8 * int(r), pieces), rows[r][k])
            << "frame " << frame << " block " << k << "," << r;
    // The cursor ends at column 40, so this block is beyond its right edge and must stay without
    // ink.
    EXPECT_EQ(pieceIn(sheet, 48, 8, pieces), none);
  }
  // A side below 8 pixels cannot hold a piece. Each rectangle fails on a different count: width,
  // height, and a negative width.
  for (const TRect& small : {Bounds(0, 0, 7, 30), Bounds(0, 0, 30, 7), Bounds(0, 0, -8, 30)}) {
    Sheet sheet(64, 64);
    graphic.DrawCursor(sheet, small, 0);
    EXPECT_TRUE(blank(sheet));
  }
}

// Adds a 16-bit board to the loaded skin, for the drawing that goes to the screen directly.
class ScreenDrawingTest : public SystemGraphicTest {
 protected:
  ScreenDrawingTest() { board.SetSize(80, 40); }
  // The board as the skin's pieces alone would leave it.
  std::vector<uint16_t> expectedPixels(const std::vector<std::pair<TPoint, TRect>>& pieces) {
    TCaldraBoard expected;
    expected.SetSize(80, 40);
    // Uses the same skin sheet and palette as the drawing under test, so a difference can only be
    // a wrong area, place or opacity.
    for (const auto& [at, source] : pieces) expected.Draw(at.X, at.Y, *graphic.FSkin, source);
    return pixels(expected);
  }
  static std::vector<uint16_t> pixels(const TCaldraBoard& b) {
    return {b.Bits(), b.Bits() + b.GetWidth() * b.GetHeight()};
  }
  TCaldraBoard board;
};

// Sixty frames make a second: 3599 is 59 whole seconds and 3600 is one minute. The colon shows for
// remainders 30, 40 and 59 but not for 0, which makes it blink. Negative counts show as 00:00, and
// 400000 frames, or 6666 seconds, stop at 99:59.
TEST_F(ScreenDrawingTest, TimerShowsMinutesAndSecondsWithABlinkingColon) {
  // Digits are 8 x 16 areas in a row from column 32, and the colon follows the 9 at 32 + 10 * 8 =
  // 112.
  const auto digit = [](int d) { return Bounds(32 + 8 * d, 32, 8, 16); };
  const TRect colon = Bounds(112, 32, 8, 16);
  struct Case {
    int frames;
    std::vector<int> digits;
    bool colon;
  };
  const Case cases[] = {{3599, {0, 0, 5, 9}, true},
                        {3600, {0, 1, 0, 0}, false},
                        {59 * 3600 + 30, {5, 9, 0, 0}, true},
                        {-5, {0, 0, 0, 0}, false},
                        {400000, {9, 9, 5, 9}, true}};
  for (const Case& c : cases) {
    board.Clear();
    graphic.DrawTimer(board, 10, 5, c.frames);
    std::vector<std::pair<TPoint, TRect>> pieces{{{10, 5}, digit(c.digits[0])},
                                                 {{18, 5}, digit(c.digits[1])},
                                                 {{34, 5}, digit(c.digits[2])},
                                                 {{42, 5}, digit(c.digits[3])}};
    // The colon has its own slot at 26, between the digits at 18 and 34, which stays empty when it
    // is off, so the digits never move.
    if (c.colon) pieces.push_back({{26, 5}, colon});
    EXPECT_EQ(pixels(board), expectedPixels(pieces)) << c.frames;
  }
}

TEST_F(ScreenDrawingTest, ArrowsAndIconsDrawTheirSkinAreas) {
  graphic.DrawUpArrow(board, 2, 3);
  graphic.DrawDownArrow(board, 30, 3);
  // The icon's first number picks the row and the second the column: 2 * 8 = 16 down and 128 + 3 *
  // 8 = 152 across.
  graphic.DrawIcon(board, 60, 20, 2, 3);
  EXPECT_EQ(pixels(board), expectedPixels({{{2, 3}, Bounds(40, 8, 16, 8)},
                                           {{30, 3}, Bounds(40, 16, 16, 8)},
                                           {{60, 20}, Bounds(152, 16, 8, 8)}}));
}

TEST_F(ScreenDrawingTest, ShadowBlendsBothLayersAndRestoresOpacity) {
  board.FillRect(Bounds(0, 0, 80, 40), CaldraRgb(255, 255, 255));
  graphic.DrawShadow(board, 10, 10, 512);
  // The skin sheet is shared by the other drawing calls, so an opacity left lowered here would
  // fade what they draw next.
  EXPECT_EQ(graphic.FSkin->FOpacity, 255);
  const uint16_t centre = board.ScanLine(10 + 11)[10 + 8];
  const uint16_t outside = board.ScanLine(0)[0];
  EXPECT_NE(centre, outside);
  EXPECT_NE(centre, 0);  // half strength leaves it grey, not black
}

TEST_F(SystemGraphicTest, BackgroundColourIsTheSkinPixelsPaletteEntry) {
  EXPECT_EQ(graphic.GetBackgroundColor(), CaldraRgb(24, 40, 96));
}

TEST_F(SystemGraphicTest, SkinNamesLoadOrFail) {
  graphic.LoadImage("");
  EXPECT_TRUE(blank(*graphic.FSkin));
  // The blank skin keeps its width, so code that reads areas of it still finds rows of the
  // expected length.
  EXPECT_EQ(graphic.FSkin->FWidth, 160);
  EXPECT_THROW(graphic.LoadImage("Missing"), std::exception);
}

}  // namespace
