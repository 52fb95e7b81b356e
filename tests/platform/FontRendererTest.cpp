#include "platform/FontRenderer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using platform::FontFace;

constexpr uint16_t kInk = 0xFFFF;
constexpr uint16_t kPaper = 0x1234;

struct Cell {
  std::array<uint16_t, 12 * 12> pixels;
  Cell() { pixels.fill(kPaper); }
  platform::GlyphTarget target() { return {pixels.data(), 12, 12, 12}; }
  bool inked(int x, int y) const { return pixels[y * 12 + x] == kInk; }
  int inkCount() const {
    int n = 0;
    for (uint16_t p : pixels) n += p == kInk;
    return n;
  }
  // The rightmost column holding ink, or -1.
  int lastInkColumn() const {
    int last = -1;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x)
        if (inked(x, y) && x > last) last = x;
    return last;
  }
};

Cell render(FontFace face, const std::string& character) {
  Cell cell;
  platform::renderCharacter(face, character, cell.target(), kInk);
  return cell;
}

TEST(FontRendererTest, ShiftJisPairsMapToTheFontTable) {
  struct Case {
    uint8_t lead, trail;
    uint16_t jis;
  };
  const Case cases[] = {
      {0x81, 0x40, 0x2121},  // ideographic space, the first code
      {0x81, 0x42, 0x2123},  // ideographic full stop
      {0x82, 0xA0, 0x2422},  // hiragana a
      {0x83, 0x41, 0x2522},  // katakana a
      {0x88, 0x9F, 0x3021},  // the first kanji
      {0x9F, 0xFC, 0x5E7E}, {0xE0, 0x40, 0x5F21},
      {0xEA, 0xA4, 0x7426},  // the last kanji of the table
      {0x81, 0x7F, 0},       // 0x7F is never a second byte
      {0x81, 0x3F, 0},      {0x81, 0xFD, 0},
      {0xF0, 0x40, 0},  // user-defined range
      {0xFA, 0x40, 0},  // vendor extensions
      {0x41, 0x41, 0},  // not a lead byte
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::shiftJisToJis(c.lead, c.trail), c.jis)
        << std::hex << int(c.lead) << " " << int(c.trail);
}

TEST(FontRendererTest, SingleBytesStayInsideSixColumns) {
  for (const char* character : {"A", "W", "m", "@", "\\", "~", "\xB1" /* half-width a */}) {
    const Cell cell = render(FontFace::Gothic, character);
    EXPECT_GT(cell.inkCount(), 0) << character;
    EXPECT_LE(cell.lastInkColumn(), 5) << character;
  }
}

TEST(FontRendererTest, DoubleBytesUseTwelveColumnsAndTheChosenFace) {
  const std::string hiraganaA = "\x82\xA0";  // the two faces share most kanji, not the kana
  const Cell gothic = render(FontFace::Gothic, hiraganaA);
  const Cell mincho = render(FontFace::Mincho, hiraganaA);
  EXPECT_GT(gothic.lastInkColumn(), 5);
  EXPECT_GT(mincho.lastInkColumn(), 5);
  EXPECT_NE(gothic.pixels, mincho.pixels);
  // Single bytes look the same in both faces.
  EXPECT_EQ(render(FontFace::Gothic, "g").pixels, render(FontFace::Mincho, "g").pixels);
}

TEST(FontRendererTest, GlyphsFitTheTwelveDotCell) {
  // Descenders and full-width characters lose nothing to the 12 x 12 cell: a larger target
  // receives the same ink.
  for (const char* character : {"g", "j", "y", "_", "^", "|", "\x82\xA0", "\x88\x9F", "\x81\x5C"}) {
    for (FontFace face : {FontFace::Gothic, FontFace::Mincho}) {
      std::array<uint16_t, 24 * 24> large{};
      platform::renderCharacter(face, character, {large.data(), 24, 24, 24}, kInk);
      int outside = 0;
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) outside += (x >= 12 || y >= 12) && large[y * 24 + x] == kInk;
      EXPECT_EQ(outside, 0) << character;
      EXPECT_GT(render(face, character).inkCount(), 0) << character;
    }
  }
}

TEST(FontRendererTest, InkOnlyReplacesInkPixels) {
  const Cell cell = render(FontFace::Gothic, "\x82\xA0");
  EXPECT_GT(cell.inkCount(), 10);
  for (uint16_t p : cell.pixels) EXPECT_TRUE(p == kInk || p == kPaper);
}

TEST(FontRendererTest, CharactersWithoutAPictureDrawNothing) {
  const std::string cases[] = {
      "",     " ",    std::string(1, '\0'), "\x01",     "\x1F",    "\x7F", "\x80", "\xA0", "\xFD",
      "\xFF", "\x82", "\x81\x7F",           "\xF0\x40", "\x85\x40" /* unassigned row */};
  for (const std::string& character : cases)
    EXPECT_EQ(render(FontFace::Gothic, character).inkCount(), 0) << "bytes " << character.size();
}

TEST(FontRendererTest, DrawsIntoASmallerTargetWithoutOverrun) {
  // Row pitch wider than the area: the ink must stay within the first 4 of every 8 pixels.
  std::array<uint16_t, 8 * 4> pixels{};
  platform::renderCharacter(FontFace::Mincho, "\x88\x9F", {pixels.data(), 4, 4, 8}, kInk);
  platform::renderCharacter(FontFace::Gothic, "M", {pixels.data(), 4, 4, 8}, kInk);
  int ink = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      if (x >= 4) {
        EXPECT_EQ(pixels[y * 8 + x], 0) << x << "," << y;
      }
      ink += pixels[y * 8 + x] == kInk;
    }
  EXPECT_GT(ink, 0);
}

}  // namespace
