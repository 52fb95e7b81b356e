#include "media/CaldraBoard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "builder/ImageWriter.h"
#include "media/CaldraPng.h"
#include "platform/Stream.h"

namespace {

using Pixels = std::vector<std::vector<int>>;

// Table colour i is i itself, so a board pixel names the sheet index painted there.
void identityColours(TCaldraSheet& sheet) {
  for (int i = 0; i < 256; ++i) sheet.FColors[i] = static_cast<uint16_t>(i);
}

// Index at (x, y) is 10 y + x + 1: never 0, and readable in a failure message.
void numbered(TCaldraSheet& sheet, int width, int height) {
  sheet.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) sheet.ScanLine(y)[x] = static_cast<uint8_t>(10 * y + x + 1);
  }
  identityColours(sheet);
}

Pixels pixels(const TCaldraBoard& board) {
  Pixels rows;
  for (int y = 0; y < board.GetHeight(); ++y) {
    rows.emplace_back(board.ScanLine(y), board.ScanLine(y) + board.GetWidth());
  }
  return rows;
}

// Every painted pixel must name an index of the sheet.
void expectOnlySheetIndices(const TCaldraBoard& board, const TCaldraSheet& sheet) {
  const std::set<int> known(sheet.FPixels.begin(), sheet.FPixels.end());
  for (const auto& r : pixels(board)) {
    for (int p : r) ASSERT_TRUE(p == 0 || known.count(p)) << p;
  }
}

TEST(Board, SizeStrideAndRows) {
  TCaldraBoard board;
  board.SetSize(320, 240);
  EXPECT_EQ(board.FStride, 640);
  EXPECT_EQ(board.ScanLine(239) - board.Bits(), 239 * 320);
  EXPECT_EQ(board.FBrightness, 100);
  board.ScanLine(5)[7] = 0x1234;
  board.SetSize(320, 240);
  EXPECT_EQ(board.ScanLine(5)[7], 0) << "the same size still clears";
  board.SetSize(5, 1);
  EXPECT_EQ(board.FStride, 0);
}

struct RuleCase {
  int opacity;
  bool transparent;
  uint8_t index;
  uint16_t under;
  uint16_t want;
};

// Index 0 is red, index 1 white.
const RuleCase kRuleCases[] = {
    {255, false, 0, 0x1234, 0xF800},  // opaque paints index 0 too
    {255, false, 1, 0x1234, 0xFFFF},
    {255, true, 0, 0x1234, 0x1234},
    {255, true, 1, 0x1234, 0xFFFF},
    {300, false, 1, 0x1234, 0xFFFF},  // above 255 counts as opaque
    {127, false, 0, 0x1234, 0x1234},  // blending never paints index 0
    {127, true, 0, 0x1234, 0x1234},
    {127, false, 1, 0x0000, (15 << 11) | (31 << 5) | 15},  // (31 * 128) >> 8 = 15
    {200, false, 1, 0xF800, (31 << 11) | (49 << 5) | 24},  // weights 201 and 56
    {0, false, 1, 0x1234, 0x1234},
    {-5, false, 1, 0x1234, 0x1234},
};

TEST(Board, PixelRuleOfOpacityAndTransparency) {
  for (const RuleCase& c : kRuleCases) {
    SCOPED_TRACE(testing::Message() << "opacity " << c.opacity << " transparent " << c.transparent
                                    << " index " << int(c.index));
    TCaldraSheet sheet;
    sheet.SetSize(1, 1);
    sheet.ScanLine(0)[0] = c.index;
    sheet.SetPaletteEntry(0, 255, 0, 0);
    sheet.SetPaletteEntry(1, 255, 255, 255);
    sheet.UpdatePalette();
    sheet.FOpacity = c.opacity;
    sheet.FTransparent = c.transparent;
    TCaldraBoard board;
    board.SetSize(1, 1);
    board.ScanLine(0)[0] = c.under;
    board.Draw(0, 0, sheet, sheet.GetBounds());
    EXPECT_EQ(board.ScanLine(0)[0], c.want);
  }
}

TEST(Board, DrawClipsAgainstBoardAndSheet) {
  TCaldraSheet sheet;
  numbered(sheet, 16, 1);
  TCaldraBoard board;
  board.SetSize(20, 1);
  board.Draw(-5, 0, sheet, sheet.GetBounds());
  Pixels want = {{6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
  EXPECT_EQ(pixels(board), want);

  TCaldraSheet square;
  numbered(square, 3, 3);
  struct Case {
    int x, y;
    TRect src;
    Pixels want;
  } cases[] = {
      {2, 1, {0, 0, 3, 3}, {{0, 0, 0}, {0, 0, 1}, {0, 0, 11}}},
      {0, 0, {-1, -1, 2, 2}, {{0, 0, 0}, {0, 1, 2}, {0, 11, 12}}},
      {0, 0, {2, 2, 9, 9}, {{23, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
      {0, 0, {2, 0, 1, 3}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
      {std::numeric_limits<int>::max(), 0, {0, 0, 3, 3}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
  };
  for (const Case& c : cases) {
    TCaldraBoard small;
    small.SetSize(3, 3);
    small.Draw(c.x, c.y, square, c.src);
    EXPECT_EQ(pixels(small), c.want) << c.x << "," << c.y;
  }
}

TEST(Board, CopyFromIsARawClippedCopy) {
  TCaldraBoard source, target;
  source.SetSize(3, 1);
  source.ScanLine(0)[0] = 0xFFFF, source.ScanLine(0)[1] = 0x0001, source.ScanLine(0)[2] = 0;
  target.SetSize(3, 1);
  target.FBrightness = 0;
  target.FillRect({0, 0, 3, 1}, CaldraRgb(255, 255, 255));
  target.CopyFrom(1, 0, source, {0, 0, 3, 1});
  EXPECT_EQ(pixels(target), (Pixels{{0, 0xFFFF, 0x0001}}));
}

TEST(Board, FillRectAdjustsForBrightnessAndClips) {
  const struct {
    int brightness;
    uint16_t want;
  } cases[] = {
      {100, (31 << 11) | (32 << 5) | 1},   // 255, 128, 8 by their high bits
      {50, (15 << 11) | (16 << 5) | 0},    // 127, 64, 4
      {150, (31 << 11) | (47 << 5) | 16},  // 255, 191, 131
      {0, 0},
  };
  for (const auto& c : cases) {
    TCaldraBoard board;
    board.SetSize(4, 3);
    board.FBrightness = c.brightness;
    board.FillRect({-5, -5, 2, 1}, CaldraRgb(255, 128, 8));
    EXPECT_EQ(pixels(board), (Pixels{{c.want, c.want, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}))
        << c.brightness;
  }
}

TEST(Board, BrightnessIsHandedToTheSheetAtTheNextDraw) {
  TCaldraSheet sheet;
  sheet.SetSize(1, 1);
  sheet.ScanLine(0)[0] = 1;
  sheet.SetPaletteEntry(1, 255, 255, 255);
  sheet.UpdatePalette();
  TCaldraBoard board;
  board.SetSize(1, 1);
  board.FBrightness = 0;
  board.Draw(0, 0, sheet, sheet.GetBounds());
  EXPECT_EQ(board.ScanLine(0)[0], 0);
  EXPECT_EQ(sheet.FBrightness, 0);
  board.FBrightness = 100;
  board.Draw(0, 0, sheet, sheet.GetBounds());
  EXPECT_EQ(board.ScanLine(0)[0], 0xFFFF);
  board.FBrightness = 200;
  board.Draw(5, 5, sheet, sheet.GetBounds());
  EXPECT_EQ(sheet.FBrightness, 100) << "nothing to draw: no hand-over";
}

TEST(Board, StretchRepeatsSourceColumnsOnAnUnshiftedGrid) {
  TCaldraSheet sheet;
  numbered(sheet, 8, 1);
  TCaldraBoard board;
  board.SetSize(20, 1);
  board.StretchDraw({0, 0, 16, 1}, sheet, sheet.GetBounds());
  EXPECT_EQ(pixels(board), (Pixels{{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 0, 0, 0, 0}}));
  board.Clear();
  board.StretchDraw({-3, 0, 13, 1}, sheet, sheet.GetBounds());
  EXPECT_EQ(pixels(board), (Pixels{{2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 0, 0, 0, 0, 0, 0, 0}}));

  TCaldraSheet square;
  numbered(square, 2, 2);
  TCaldraBoard small;
  small.SetSize(3, 3);
  small.StretchDraw({0, 0, 3, 3}, square, square.GetBounds());
  EXPECT_EQ(pixels(small), (Pixels{{1, 1, 2}, {1, 1, 2}, {11, 11, 12}}));
  small.Clear();
  small.StretchDraw({0, 0, 3, 0}, square, square.GetBounds());
  small.StretchDraw({2, 2, 0, 3}, square, square.GetBounds());
  EXPECT_EQ(pixels(small), (Pixels{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}})) << "empty rectangles";
}

// Source rectangles reaching outside the sheet: only samples inside the sheet are drawn.
TEST(Board, StretchNeverSamplesOutsideTheSheet) {
  TCaldraSheet sheet;
  numbered(sheet, 4, 4);
  TCaldraBoard board;
  board.SetSize(340, 96);
  board.StretchDraw({300, 0, 340, 96}, sheet, {-96, 0, 0, 96});
  EXPECT_TRUE(
      std::all_of(board.Bits(), board.Bits() + 340 * 96, [](uint16_t p) { return p == 0; }));

  TCaldraBoard line;
  line.SetSize(10, 1);
  line.StretchDraw({0, 0, 10, 1}, sheet, {-1, 0, 2, 1});
  EXPECT_EQ(pixels(line), (Pixels{{0, 0, 0, 0, 1, 1, 1, 2, 2, 0}}));

  TCaldraBoard big;
  big.SetSize(8, 8);
  big.StretchDraw({0, 0, 8, 8}, sheet, {0, 0, 100, 100});
  Pixels want(8, std::vector<int>(8, 0));
  want[0][0] = 1;
  EXPECT_EQ(pixels(big), want);
}

// Pos, OtherPos, Len, OtherLen before and after clipping against Limit.
struct SpanCase {
  int32_t pos, otherPos, len, otherLen, limit;
  int32_t wantPos, wantOtherPos, wantLen, wantOtherLen;
};

const SpanCase kSpanCases[] = {
    {-3, 0, 16, 8, 20, 0, 1, 13, 6},  // 8 * 13 div 16 = 6; 0 - (-3 * 6) div 13 = 1
    {-5, 3, 10, 20, 100, 0, 13, 5, 10},
    {-20, 5, 16, 8, 20, -20, 5, -4, 8},  // nothing left: only the length changes
    {10, 2, 16, 8, 20, 10, 2, 10, 5},    // 8 * 10 div 16
    {19, 0, 100, 4, 20, 19, 0, 1, 1},    // 4 * 1 div 100 = 0 becomes 1
    {-2, 0, 30, 10, 20, 0, 0, 20, 6},    // both ends: 10 -> 9 -> 9 * 20 div 28 = 6
    {25, 0, 4, 8, 20, 25, 0, -5, -10},   // starting past the limit
    {-0x20000000, 0, 0x40000000, 0x40000000, 0x7FFFFFFF, 0, 0x20000000, 0x20000000,
     0x20000000},  // products beyond 32 bits
};

TEST(Board, ScaledSpanClipShrinksTheOtherSpanInProportion) {
  for (const SpanCase& c : kSpanCases) {
    int32_t pos = c.pos, otherPos = c.otherPos, len = c.len, otherLen = c.otherLen;
    ClipScaledSpan(pos, otherPos, len, otherLen, c.limit);
    EXPECT_EQ((std::vector<int32_t>{pos, otherPos, len, otherLen}),
              (std::vector<int32_t>{c.wantPos, c.wantOtherPos, c.wantLen, c.wantOtherLen}))
        << c.pos << " " << c.otherPos << " " << c.len << " " << c.otherLen << " " << c.limit;
  }
}

// Clipping on the right and at the top keeps the sampling grid of the whole rectangle.
TEST(Board, StretchClipsRightAndTopOnTheSameGrid) {
  TCaldraSheet sheet;
  numbered(sheet, 8, 1);
  TCaldraBoard board;
  board.SetSize(20, 1);
  board.StretchDraw({10, 0, 26, 1}, sheet, sheet.GetBounds());
  EXPECT_EQ(pixels(board), (Pixels{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}}));

  TCaldraSheet column;
  numbered(column, 1, 4);
  TCaldraBoard tall;
  tall.SetSize(1, 6);
  tall.StretchDraw({0, -3, 1, 5}, column, column.GetBounds());
  EXPECT_EQ(pixels(tall), (Pixels{{11}, {21}, {21}, {31}, {31}, {0}}));
}

TEST(Board, ZoomedDrawIsAPlainDrawAtOneAndAStretchOtherwise) {
  TCaldraSheet sheet;
  numbered(sheet, 4, 4);
  TCaldraBoard zoomed, plain;
  zoomed.SetSize(20, 20);
  plain.SetSize(20, 20);
  zoomed.DrawZoomed(10, 10, sheet, sheet.GetBounds(), 2, 2, 1.0);
  plain.Draw(8, 8, sheet, sheet.GetBounds());
  EXPECT_EQ(pixels(zoomed), pixels(plain));

  zoomed.Clear();
  zoomed.DrawZoomed(10, 10, sheet, sheet.GetBounds(), 2, 2, 2.0);
  EXPECT_EQ(zoomed.ScanLine(6)[6], 1);
  EXPECT_EQ(zoomed.ScanLine(7)[7], 1);
  EXPECT_EQ(zoomed.ScanLine(13)[13], 34);
  EXPECT_EQ(zoomed.ScanLine(5)[5], 0);
  EXPECT_EQ(zoomed.ScanLine(14)[14], 0);
  EXPECT_EQ(zoomed.ScanLine(6)[14], 0);
}

TEST(Board, RotatedDrawTurnsAboutTheCentre) {
  TCaldraSheet sheet;
  numbered(sheet, 4, 2);
  TCaldraBoard turned, plain;
  turned.SetSize(20, 20);
  plain.SetSize(20, 20);
  turned.DrawRotated(10, 10, sheet, sheet.GetBounds(), 2, 1, 0, 1.0);
  plain.Draw(8, 9, sheet, sheet.GetBounds());
  EXPECT_EQ(pixels(turned), pixels(plain));

  turned.Clear();
  for (double zoom : {0.0, -1.0, std::nan("")})
    turned.DrawRotated(10, 10, sheet, sheet.GetBounds(), 2, 1, 32, zoom);
  EXPECT_TRUE(std::all_of(turned.Bits(), turned.Bits() + 400, [](uint16_t p) { return p == 0; }));
}

// Turns of a 10 x 8 picture about its centre (12, 12): the unturned picture covers columns
// 7..16 and rows 8..15. Board pixel (Left + i, Top + j) of the footprint shows the source pixel
// that source names; every other pixel stays 0.
struct TurnCase {
  uint8_t angle;
  TRect footprint;
  TPoint (*source)(int i, int j);
};

const TurnCase kTurnCases[] = {
    {0,
     {7, 8, 17, 16},
     [](int i, int j) {
       return TPoint{i, j};
     }},
    // Clockwise on screen: the bottom row becomes the left column.
    {64,
     {8, 7, 16, 17},
     [](int i, int j) {
       return TPoint{j, 7 - i};
     }},
    {128,
     {7, 8, 17, 16},
     [](int i, int j) {
       return TPoint{9 - i, 7 - j};
     }},
    {192,
     {8, 7, 16, 17},
     [](int i, int j) {
       return TPoint{9 - j, i};
     }},
};

TEST(Board, QuarterTurnsCoverExactlyTheTurnedPicture) {
  TCaldraSheet sheet;
  numbered(sheet, 10, 8);
  for (const TurnCase& c : kTurnCases) {
    TCaldraBoard board;
    board.SetSize(25, 25);
    board.DrawRotated(12, 12, sheet, sheet.GetBounds(), 5, 4, c.angle, 1.0);
    Pixels want(25, std::vector<int>(25, 0));
    for (int y = c.footprint.Top; y < c.footprint.Bottom; ++y) {
      for (int x = c.footprint.Left; x < c.footprint.Right; ++x) {
        const TPoint from = c.source(x - c.footprint.Left, y - c.footprint.Top);
        want[y][x] = 10 * from.Y + from.X + 1;
      }
    }
    EXPECT_EQ(pixels(board), want) << "angle " << int(c.angle);
  }
}

// An eighth turn: a pixel whose centre lies inside the turned picture shows the source pixel
// under it, and nothing is painted past the picture's edges and corners. Centres within a
// hair of an edge, inside or outside the picture, may fall either way.
TEST(Board, EighthTurnPaintsUpToTheEdgesOfTheTurnedPicture) {
  TCaldraSheet sheet;
  numbered(sheet, 10, 8);
  TCaldraBoard board;
  board.SetSize(25, 25);
  board.DrawRotated(12, 12, sheet, sheet.GetBounds(), 5, 4, 32, 1.0);
  const double k = std::sqrt(0.5);
  const auto onEdge = [](double t) { return std::abs(t - std::round(t)) < 1e-3; };
  int inside = 0;
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 25; ++x) {
      const double dx = x + 0.5 - 12, dy = y + 0.5 - 12;
      const double u = (dx + dy) * k + 5, v = (dy - dx) * k + 4;
      const double margin = std::min({u, 10 - u, v, 8 - v});
      SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
      if (margin > 1e-3) {
        if (onEdge(u) || onEdge(v)) {
          EXPECT_NE(board.ScanLine(y)[x], 0);
        } else {
          EXPECT_EQ(board.ScanLine(y)[x], 10 * int(v) + int(u) + 1);
        }
        ++inside;
      } else if (margin < -1e-3) {
        EXPECT_EQ(board.ScanLine(y)[x], 0);
      }
    }
  }
  EXPECT_GT(inside, 70) << "about the picture's 80 pixels";
}

TEST(Board, RotatedDrawStaysInsideBoardAndSheet) {
  TCaldraSheet sheet;
  numbered(sheet, 16, 16);
  TCaldraBoard board;
  board.SetSize(32, 24);
  for (int angle = 0; angle < 256; angle += 8) {
    for (double zoom : {0.25, 1.0, 3.5, 1e9}) {
      board.DrawRotated(2, 30, sheet, {-4, -4, 40, 40}, 8, 8, static_cast<uint8_t>(angle), zoom);
    }
  }
  expectOnlySheetIndices(board, sheet);
}

TEST(Board, WavedDrawShiftsRowsAndCutsThemAtTheEdges) {
  TCaldraSheet sheet;
  numbered(sheet, 4, 4);
  for (double zoom : {1.0, 2.0, 0.5}) {
    TCaldraBoard waved, zoomed;
    waved.SetSize(20, 20);
    zoomed.SetSize(20, 20);
    waved.DrawWaved(10, 10, sheet, sheet.GetBounds(), 2, 2, 0, 10, 0, zoom);
    zoomed.DrawZoomed(10, 10, sheet, sheet.GetBounds(), 2, 2, zoom);
    EXPECT_EQ(pixels(waved), pixels(zoomed)) << "amplitude 0 at zoom " << zoom;
  }
  // Wavelength 2 and phase 64 give sine 1 on even rows and -1 on odd ones: shifts of +3, -3.
  TCaldraBoard board;
  board.SetSize(5, 4);
  board.DrawWaved(2, 2, sheet, sheet.GetBounds(), 2, 2, 3, 2, 64, 1.0);
  EXPECT_EQ(pixels(board),
            (Pixels{{0, 0, 0, 1, 2}, {14, 0, 0, 0, 0}, {0, 0, 0, 21, 22}, {34, 0, 0, 0, 0}}));
  board.Clear();
  board.DrawWaved(2, 2, sheet, sheet.GetBounds(), 2, 2, 3, 0, 64, 1.0);
  EXPECT_EQ(pixels(board), Pixels(4, std::vector<int>(5, 0))) << "wavelength 0 draws nothing";
}

TEST(Board, WavedDrawNeverSamplesOutsideTheSheet) {
  TCaldraSheet sheet;
  numbered(sheet, 4, 4);
  TCaldraBoard board;
  board.SetSize(12, 12);
  for (const TRect& src : {TRect{-3, -3, 7, 7}, TRect{2, 0, 9, 4}, TRect{-9, 0, -1, 4}}) {
    for (double zoom : {1.3, 0.4, 3.0}) board.DrawWaved(6, 6, sheet, src, 5, 5, 40, 3, 7, zoom);
  }
  expectOnlySheetIndices(board, sheet);
  // The left source column sits at board column 6 - 2 * 3 = 0: columns left of the sheet stay
  // undrawn and the sheet's own columns keep their places.
  board.Clear();
  board.DrawWaved(6, 3, sheet, {-1, 0, 3, 1}, 2, 1, 0, 5, 0, 3.0);
  EXPECT_EQ(pixels(board)[0], (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}));
}

// A huge zoom makes the picture billions of pixels wide: only what the board shows is drawn.
TEST(Board, HugeZoomsDrawOnlyWhatTheBoardShows) {
  TCaldraSheet sheet;
  numbered(sheet, 4, 4);
  TCaldraBoard board;
  board.SetSize(8, 8);
  board.DrawWaved(4, 4, sheet, sheet.GetBounds(), 2, 2, 3, 10, 0, 1e9);
  board.DrawZoomed(4, 4, sheet, sheet.GetBounds(), 2, 2, 1e9);
  board.DrawRotated(4, 4, sheet, sheet.GetBounds(), 2, 2, 10, 1e9);
  expectOnlySheetIndices(board, sheet);
  // Magnified that far, the board shows the four source pixels around the centre.
  EXPECT_EQ(board.ScanLine(0)[0], 12);
  EXPECT_EQ(board.ScanLine(7)[7], 22);
}

}  // namespace

namespace {

// The rotated draw pixel by pixel with a bounds test on every sample: the reference that the
// per-row spans of the real draw must reproduce exactly.
void referenceRotated(TCaldraBoard& board, const TCaldraSheet& sheet, const TRect& src, int cx,
                      int cy, int hw, int hh, uint8_t angle, double zoom) {
  const double s = CaldraSin(angle), c = CaldraCos(angle);
  const double w = src.Width(), h = src.Height();
  const double x0 = cx - (hw * c - hh * s) * zoom, y0 = cy - (hw * s + hh * c) * zoom;
  const double x1 = x0 + w * c * zoom, y1 = y0 + w * s * zoom;
  const double x2 = x0 - h * s * zoom, y2 = y0 + h * c * zoom;
  const double x3 = x2 + w * c * zoom, y3 = y2 + w * s * zoom;
  const int minX = std::max(int(std::floor(std::min({x0, x1, x2, x3}))), 0);
  const int minY = std::max(int(std::floor(std::min({y0, y1, y2, y3}))), 0);
  const int maxX = std::min(int(std::ceil(std::max({x0, x1, x2, x3}))), board.GetWidth());
  const int maxY = std::min(int(std::ceil(std::max({y0, y1, y2, y3}))), board.GetHeight());
  const auto dU = uint32_t(int32_t(std::trunc(65536 * c / zoom)));
  const auto dV = uint32_t(int32_t(std::trunc(-s * 65536 / zoom)));
  for (int y = minY; y < maxY; ++y) {
    const double dx = minX + 0.5 - cx, dy = y + 0.5 - cy;
    auto u = uint32_t(int32_t(std::trunc(((dx * c + dy * s) / zoom + src.Left + hw) * 65536)));
    auto v = uint32_t(int32_t(std::trunc(((dx * -s + dy * c) / zoom + src.Top + hh) * 65536)));
    for (int x = minX; x < maxX; ++x, u += dU, v += dV) {
      const int64_t sx = u >> 16, sy = v >> 16;
      if (sx >= std::max(src.Left, 0) && sx < std::min(src.Right, sheet.FWidth) &&
          sy >= std::max(src.Top, 0) && sy < std::min(src.Bottom, sheet.FHeight)) {
        board.ScanLine(y)[x] = sheet.FColors[sheet.ScanLine(int(sy))[sx]];
      }
    }
  }
}

TEST(Board, RotatedDrawMatchesThePixelByPixelRule) {
  TCaldraSheet sheet;
  numbered(sheet, 13, 9);
  // The second source reaches past every edge of the sheet. A zoom of 0.05 steps the samples
  // by many pixels, one of 1e6 by a small fraction of one.
  for (const TRect& src : {TRect{2, 1, 12, 9}, TRect{-3, -2, 16, 12}}) {
    for (int angle = 0; angle < 256; angle += 7) {
      for (double zoom : {0.05, 0.5, 1.0, 1.7, 3.0, 1e6}) {
        for (TPoint centre : {TPoint{20, 15}, TPoint{2, 3}, TPoint{38, 28}}) {
          TCaldraBoard got, want;
          got.SetSize(40, 30);
          want.SetSize(40, 30);
          got.DrawRotated(centre.X, centre.Y, sheet, src, 5, 4, uint8_t(angle), zoom);
          referenceRotated(want, sheet, src, centre.X, centre.Y, 5, 4, uint8_t(angle), zoom);
          ASSERT_EQ(pixels(got), pixels(want))
              << "source from " << src.Left << " angle " << angle << " zoom " << zoom << " at "
              << centre.X << "," << centre.Y;
        }
      }
    }
  }
}

// The waved draw pixel by pixel, for a picture that fits the board's height: each row of the
// zoomed picture moved by the sine of its wave step, each column taken from the unclipped grid,
// drawn wherever both the board and the sheet have the pixel.
void referenceWaved(TCaldraBoard& board, const TCaldraSheet& sheet, const TRect& src, int cx,
                    int cy, int hw, int hh, int amplitude, int wavelength, uint8_t phase,
                    double zoom) {
  const int64_t l = cx - int64_t(std::trunc(hw * zoom)), r = cx + int64_t(std::trunc(hw * zoom));
  const int64_t t = cy - int64_t(std::trunc(hh * zoom)), b = cy + int64_t(std::trunc(hh * zoom));
  const int64_t srcW = src.Width(), srcH = src.Height();
  const auto destW = int64_t(std::trunc(srcW * zoom)), destH = int64_t(std::trunc(srcH * zoom));
  for (int64_t j = 0; j < destH; ++j) {
    const int64_t sy = src.Top + std::min(srcH - 1, j * srcH / (b - t));
    const int64_t step = (j * 256 * srcH / destH) / wavelength + phase;
    const auto shift = int64_t(std::trunc(CaldraSin(uint8_t(step & 255)) * amplitude * zoom));
    for (int64_t i = 0; i < destW; ++i) {
      const int64_t x = l + shift + i;
      const int64_t sx = src.Left + std::min(srcW - 1, i * srcW / (r - l));
      if (x >= 0 && x < board.GetWidth() && sx >= 0 && sx < sheet.FWidth) {
        board.ScanLine(int(t + j))[x] = sheet.FColors[sheet.ScanLine(int(sy))[sx]];
      }
    }
  }
}

TEST(Board, WavedDrawMatchesThePixelByPixelRule) {
  TCaldraSheet sheet;
  numbered(sheet, 13, 9);
  // The last source reaches past both sides of the sheet; amplitude 40 at zoom 3 moves rows
  // further apart than several board widths.
  for (const TRect& src : {TRect{2, 1, 12, 9}, TRect{-3, 1, 15, 9}}) {
    for (double zoom : {0.5, 1.0, 1.3, 1.7, 3.0}) {
      for (int amplitude : {0, 3, 40}) {
        for (int centre : {20, 2, 38}) {
          for (const auto& [wavelength, phase] : {std::pair{3, 0}, std::pair{8, 77}}) {
            TCaldraBoard got, want;
            got.SetSize(40, 30);
            want.SetSize(40, 30);
            got.DrawWaved(centre, 15, sheet, src, 5, 4, amplitude, wavelength, uint8_t(phase),
                          zoom);
            referenceWaved(want, sheet, src, centre, 15, 5, 4, amplitude, wavelength,
                           uint8_t(phase), zoom);
            ASSERT_EQ(pixels(got), pixels(want))
                << "source from " << src.Left << " zoom " << zoom << " amplitude " << amplitude
                << " at " << centre << " wavelength " << wavelength;
          }
        }
      }
    }
  }
}

}  // namespace
