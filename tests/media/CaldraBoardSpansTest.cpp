// The board's vector pixel loops against the plain ones: random sheets through every blit,
// compared bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "media/CaldraBoard.h"
#include "tests/fixtures/BoardBlit.h"

namespace {

class Dice {
 public:
  explicit Dice(uint32_t seed) : engine_(seed) {}
  int range(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(engine_); }
  double real(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(engine_);
  }

 private:
  std::mt19937 engine_;
};

// Index 0 on a share of the pixels, in runs as sprites have them or scattered.
void paintSheet(TCaldraSheet& sheet, Dice& dice) {
  sheet.SetSize(dice.range(1, 80), dice.range(1, 60));
  const double zeros = std::vector<double>{0, 0.05, 0.3, 0.6, 0.95, 1}[dice.range(0, 5)];
  const bool runs = dice.chance(0.5);
  bool clear = false;
  for (uint8_t& index : sheet.FPixels) {
    if (!runs || dice.chance(0.1)) clear = dice.chance(zeros);
    index = clear ? 0 : static_cast<uint8_t>(dice.range(1, 255));
  }
}

void colourSheet(TCaldraSheet& sheet, Dice& dice) {
  for (int i = 0; i < 256; ++i) {
    sheet.SetPaletteEntry(i, dice.range(0, 255), dice.range(0, 255), dice.range(0, 255));
  }
  for (TCaldraColorControl* control : {sheet.FColorControl1.get(), sheet.FColorControl2.get()}) {
    if (dice.chance(0.5)) {
      control->SetAll(dice.range(0, 200), dice.range(0, 200), dice.range(0, 200),
                      dice.range(0, 200), dice.range(0, 31), dice.range(0, 31), dice.range(0, 31),
                      dice.range(0, 32), false);
    }
  }
  sheet.FBrightness = dice.range(0, 200);
  sheet.UpdatePalette();
}

// A rectangle about the sheet, now and then reaching past its edges.
TRect sourceRect(const TCaldraSheet& sheet, Dice& dice) {
  if (dice.chance(0.4)) return sheet.GetBounds();
  const int left = dice.range(-5, sheet.FWidth), top = dice.range(-5, sheet.FHeight);
  return {left, top, left + dice.range(1, sheet.FWidth + 5),
          top + dice.range(1, sheet.FHeight + 5)};
}

fixtures::BoardBlit randomBlit(const TCaldraSheet& sheet, const TCaldraBoard& board, Dice& dice) {
  fixtures::BoardBlit b{};
  b.kind = dice.range(0, 4);
  b.src = sourceRect(sheet, dice);
  b.x = dice.range(-15, board.GetWidth());
  b.y = dice.range(-15, board.GetHeight());
  const int w = dice.range(1, 120), h = dice.range(1, 90);
  b.dest = {b.x, b.y, b.x + w, b.y + h};
  b.halfWidth = (b.src.Right - b.src.Left) / 2;
  b.halfHeight = (b.src.Bottom - b.src.Top) / 2;
  b.angle = static_cast<uint8_t>(dice.range(0, 255));
  b.zoom = dice.chance(0.2) ? 1.0 : dice.real(0.2, 4.0);
  b.amplitude = dice.range(-20, 20);
  b.wavelength = dice.range(1, 40);
  return b;
}

// Two boards of the same random pixels: one for each kind of pixel loop.
struct Boards {
  TCaldraBoard vector, scalar;

  Boards(int width, int height, int brightness, Dice& dice) {
    vector.SetSize(width, height);
    scalar.SetSize(width, height);
    for (int i = 0; i < width * height; ++i) {
      vector.Bits()[i] = scalar.Bits()[i] = static_cast<uint16_t>(dice.range(0, 0xFFFF));
    }
    vector.FBrightness = scalar.FBrightness = brightness;
  }

  bool same() const {
    return std::equal(vector.Bits(), vector.Bits() + vector.GetWidth() * vector.GetHeight(),
                      scalar.Bits());
  }
};

TEST(BoardSpans, EveryBlitMatchesThePlainPixelLoopsBitForBit) {
  Dice dice(20261219);
  for (int n = 0; n < 6400; ++n) {
    TCaldraSheet sheet;
    paintSheet(sheet, dice);
    colourSheet(sheet, dice);
    sheet.FTransparent = dice.chance(0.5);
    // Every opacity in turn, and now and then one outside 0..255.
    sheet.FOpacity = dice.chance(0.05) ? dice.range(-300, 600) : n % 256;
    // The brightness usually differs from the sheet's, so the first draw hands it over.
    Boards boards(dice.range(1, 100), dice.range(1, 70), dice.range(0, 200), dice);
    const fixtures::BoardBlit blit = randomBlit(sheet, boards.vector, dice);
    fixtures::drawBlit<VectorSpans>(boards.vector, sheet, blit);
    fixtures::drawBlit<ScalarSpans>(boards.scalar, sheet, blit);
    ASSERT_TRUE(boards.same()) << "case " << n << " kind " << blit.kind << " opacity "
                               << sheet.FOpacity << " transparent " << sheet.FTransparent;
  }
}

// Rotated draws of sheets 32768 pixels or more in one direction step through the sheet in
// wider numbers than the vector line code takes.
TEST(BoardSpans, RotatedDrawsOfHugeSheetsMatchThePlainLoops) {
  Dice dice(7);
  for (const TPoint size : {TPoint{40000, 12}, TPoint{12, 40000}, TPoint{32767, 12}}) {
    TCaldraSheet sheet;
    sheet.SetSize(size.X, size.Y);
    for (uint8_t& index : sheet.FPixels) index = static_cast<uint8_t>(dice.range(0, 3) * 60);
    colourSheet(sheet, dice);
    sheet.FTransparent = true;
    for (const uint8_t angle : {uint8_t{0}, uint8_t{10}, uint8_t{64}, uint8_t{200}}) {
      for (const double zoom : {1.0, 2.5}) {
        Boards boards(90, 70, 100, dice);
        const int hw = size.X / 2, hh = size.Y / 2;
        boards.vector.DrawRotated(45, 35, sheet, sheet.GetBounds(), hw, hh, angle, zoom);
        boards.scalar.DrawRotated<ScalarSpans>(45, 35, sheet, sheet.GetBounds(), hw, hh, angle,
                                               zoom);
        EXPECT_TRUE(boards.same()) << size.X << " x " << size.Y << " angle " << int(angle);
        EXPECT_FALSE(std::all_of(boards.vector.Bits(), boards.vector.Bits() + 90 * 70,
                                 [&](uint16_t p) { return p == boards.vector.Bits()[0]; }));
      }
    }
  }
}

}  // namespace
