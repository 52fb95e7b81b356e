/*
 * Draws the sample battle pictures pixel by pixel from formulas, with no image files. Each drawing
 * function maps a pixel position to a palette index, and makeIndexed receives it together with the
 * picture's size and palette. Within a function the tests run from front to back and the first
 * match wins, so reordering them changes what covers what.
 */
#include "builder/SampleBattleArt.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "builder/ImageWriter.h"

namespace builder {

namespace {

// The inks every battle picture shares; each look adds its body colours from kBody on.
enum Ink : int { kClear = 0, kOutline, kEye, kShine, kBody };

BitmapColor rgb(int r, int g, int b) {
  return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

// The first four colours follow the Ink order, so the first body colour lands on index 4, which is
// kBody. Changing Ink means changing this list too.
std::vector<BitmapColor> palette(std::initializer_list<BitmapColor> body) {
  std::vector<BitmapColor> colours{rgb(0, 0, 0), rgb(32, 24, 40), rgb(248, 240, 200),
                                   rgb(255, 255, 255)};
  colours.insert(colours.end(), body);
  colours.resize(256);
  return colours;
}

// Where (x, y) lies against the ellipse of centre (cx, cy) and half axes (rx, ry): below 1
// inside.
double ellipse(int x, int y, double cx, double cy, double rx, double ry) {
  // Adding 0.5 measures from the pixel's middle, so columns 23 and 24 lie equally far from a
  // centre at 24.
  const double dx = (x + 0.5 - cx) / rx;
  const double dy = (y + 0.5 - cy) / ry;
  return dx * dx + dy * dy;
}

// A body of three shades lit from the upper left, with an outline round it.
int shaded(double inside, double light, int base) {
  // inside is a squared distance, so the outline from 0.82 to 1 covers roughly the outer tenth of
  // the radius. light grows towards the lit side: above 0.45 picks base + 1, below -0.35 picks
  // base + 2.
  if (inside > 1) return kClear;
  if (inside > 0.82) return kOutline;
  if (light < -0.35) return base + 2;
  return light > 0.45 ? base + 1 : base;
}

int slime(int x, int y) {
  // Each eye is a diamond of the pixels within two steps of its centre, with only the centre pixel
  // shining.
  if (std::abs(x - 17) + std::abs(y - 18) <= 2 || std::abs(x - 30) + std::abs(y - 18) <= 2)
    return std::abs(x - 17) + std::abs(y - 18) == 0 || std::abs(x - 30) + std::abs(y - 18) == 0
               ? kShine
               : kOutline;
  if (ellipse(x, y, 15, 12, 3, 2) < 1) return kShine;
  // Two ellipses share one centre: a half width of 18 above row 20 and 23 from there down, which
  // makes the foot spread.
  const double inside = y < 20 ? ellipse(x, y, 24, 22, 18, 18) : ellipse(x, y, 24, 22, 23, 17);
  return shaded(inside, ((24 - x) + (22 - y)) / 24.0, kBody);
}

int bat(int x, int y) {
  if (ellipse(x, y, 28, 17, 2, 2) < 1 || ellipse(x, y, 36, 17, 2, 2) < 1) return kEye;
  const double body = ellipse(x, y, 32, 20, 9, 12);
  if (body < 1) return shaded(body, (32 - x + 20 - y) / 14.0, kBody);
  // Each wing: a fan from the shoulder whose lower edge is scalloped.
  const int side = x < 32 ? 32 - x : x - 31;
  const int top = 6 + side / 4;
  // The remainder makes the scallops: side 5 ends at row 30, side 10 at 24 and side 15 at 28. The
  // side / 6 term lifts the edge towards the tip.
  const int bottom = 30 - std::abs((side % 10) - 5) - side / 6;
  if (side > 30 || y < top || y > bottom) return kClear;
  if (y == top || y == bottom || side == 30) return kOutline;
  return side % 10 == 0 ? kBody + 2 : kBody + 1;
}

int sprite(int x, int y) {
  // The halo is the area between two ellipses. Its colour kBody + 3 needs a fourth body colour,
  // which only this look's palette supplies.
  if (ellipse(x, y, 20, 6, 9, 3) < 1 && ellipse(x, y, 20, 6, 6, 1.6) >= 1) return kBody + 3;
  if (ellipse(x, y, 17, 19, 1.5, 2) < 1 || ellipse(x, y, 23, 19, 1.5, 2) < 1) return kOutline;
  const double head = ellipse(x, y, 20, 19, 8, 8);
  if (head < 1) return shaded(head, (20 - x + 19 - y) / 10.0, kBody);
  // The smaller of the two values joins both wings into one shape.
  const double wing = std::min(ellipse(x, y, 9, 32, 7, 11), ellipse(x, y, 31, 32, 7, 11));
  if (wing < 1) return wing > 0.75 ? kOutline : kShine;
  // The light depends on x alone, so the gown is shaded in upright bands: base + 1 up to column
  // 16, base + 2 from column 23.
  const double gown = ellipse(x, y, 20, 40, 9, 14);
  return gown < 1 ? shaded(gown, (20 - x) / 8.0, kBody) : kClear;
}

int warden(int x, int y) {
  if (ellipse(x, y, 38, 30, 4, 3) < 1 || ellipse(x, y, 58, 30, 4, 3) < 1)
    return ellipse(x, y, 38, 30, 2, 1.5) < 1 || ellipse(x, y, 58, 30, 2, 1.5) < 1 ? kShine : kEye;
  // Blocks of stone: a head, a wide chest and two fists, joined by darker mortar.
  const bool head = x >= 28 && x < 68 && y >= 12 && y < 44;
  const bool chest = x >= 16 && x < 80 && y >= 44 && y < 88;
  const bool fists =
      (x >= 2 && x < 18 && y >= 56 && y < 84) || (x >= 78 && x < 94 && y >= 56 && y < 84);
  const bool legs = ((x >= 22 && x < 42) || (x >= 54 && x < 74)) && y >= 88 && y < 104;
  if (!head && !chest && !fists && !legs) return kClear;
  // Rows of blocks are 14 pixels high, and each shifts its upright joints by 9 so that they do not
  // line up. In row 3 they fall at x = 17, 39 and 61, in row 4 at 30 and 52.
  const bool seam = (y % 14 == 0) || ((x + (y / 14) * 9) % 22 == 0);
  if (seam) return kBody + 2;
  // A fixed formula in place of random numbers gives the same speckles on every run.
  const int grain = (x * 7 + y * 13) % 17;
  return grain < 2 ? kBody + 1 : kBody;
}

}  // namespace

// A value outside the four looks gets a default-constructed Bitmap.
Bitmap makeSampleMonster(SampleMonsterLook look) {
  switch (look) {
    case kSlimeLook:
      return makeIndexed(48, 40, palette({rgb(80, 184, 96), rgb(150, 226, 140), rgb(40, 120, 64)}),
                         slime);
    case kBatLook:
      return makeIndexed(64, 40, palette({rgb(120, 72, 160), rgb(88, 52, 124), rgb(60, 34, 90)}),
                         bat);
    case kSpriteLook:
      return makeIndexed(
          40, 56,
          palette({rgb(250, 210, 230), rgb(255, 240, 248), rgb(210, 150, 190), rgb(252, 220, 90)}),
          sprite);
    case kWardenLook:
      return makeIndexed(
          96, 104, palette({rgb(150, 144, 136), rgb(190, 184, 172), rgb(88, 82, 78)}), warden);
  }
  return {};
}

Bitmap makeSampleBackdrop() {
  // These numbers index the colour list below, so both must keep the same order. Index 0 is never
  // drawn here.
  enum : int { kSky = 1, kSkyLow, kCloud, kHillFar, kHill, kGrass, kGrassLight, kGrassDark };
  return makeIndexed(
      320, 160,
      {rgb(0, 0, 0), rgb(110, 160, 232), rgb(160, 200, 244), rgb(244, 248, 255), rgb(120, 156, 160),
       rgb(84, 140, 92), rgb(88, 168, 72), rgb(136, 204, 96), rgb(56, 120, 56)},
      [](int x, int y) {
        // The far ridge stays within 16 rows of 70 and the near one within 12 of 88, so they can
        // cross. The near hill is tested first and hides the far one there.
        const int far = 70 + static_cast<int>(10 * std::sin(x / 37.0) + 6 * std::sin(x / 13.0));
        const int near = 88 + static_cast<int>(8 * std::sin(x / 53.0 + 1) + 4 * std::sin(x / 19.0));
        if (y >= near) {
          // Of the 31 remainders, 0 to 2 give light grass and 3 to 5 dark. The largest sum is
          // about 19 million, well inside an int.
          const int h = (x * 7919 + y * 104729) % 31;
          if (h < 3) return int{kGrassLight};
          return h < 6 ? int{kGrassDark} : int{kGrass};
        }
        if (y >= far) return y == far ? int{kHill} : int{kHillFar};
        if (ellipse(x, y, 70, 24, 30, 7) < 1 || ellipse(x, y, 230, 36, 38, 8) < 1)
          return int{kCloud};
        return y < 40 ? int{kSky} : int{kSkyLow};
      });
}

}  // namespace builder
