/*
 * Holds 256-colour pictures and turns their palette into a table of 16-bit colours. The loaders
 * fill pixels and palette from a bitmap, and UpdatePalette then derives the colour table by
 * passing every entry through saturation, tone, two blends and brightness. Changes to the palette,
 * the colour controls or the brightness show in that table only after UpdatePalette has run. Pixel
 * work deals in palette indices alone, with index 0 as the transparent one. The clipping helpers
 * cut positions and lengths to the picture before any row is touched, using 64-bit sums so that
 * extreme coordinates do not overflow.
 */
#include "media/CaldraSheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "media/CaldraBmp.h"
#include "media/CaldraXyz.h"
#include "media/ImageFile.h"
#include "media/Rounding.h"
#include "platform/Stream.h"
#include "resources/Resources.h"

namespace {

// The zeros of sine and cosine come out of the library as tiny remainders such as 6e-17; they
// are made exact so that a quarter turn maps pixels onto pixels.
std::array<double, 256> makeTable(double (*f)(double)) {
  std::array<double, 256> table{};
  for (int i = 0; i < 256; ++i) {
    // Step 128 is half a turn, so step 64 is a quarter turn and the sine there is 1.
    const double value = f(i * std::numbers::pi / 128);
    table[i] = std::abs(value) < 1e-12 ? 0.0 : value;
  }
  return table;
}

struct Channels {
  int r, g, b;
};

// Moves c toward its maximum m by (p - 100) percent, or toward 0 down to p percent.
int applyPercent(int c, int p, int m) {
  // With m = 31, c = 10 becomes 20 at 150 percent (10 + 21 * 50 / 100) and 5 at 50 percent. At 200
  // it reaches m, at 0 it reaches 0.
  if (p > 100) return c + (m - c) * (p - 100) / 100;
  if (p < 100) return c * p / 100;
  return c;
}

void applySaturation(Channels& c, int pS) {
  // Green has six bits against five for red and blue, so its factor 3 weighs like 6 and the grey
  // lies on the five-bit scale: white (31, 63, 31) gives 31. Green is therefore compared with
  // twice the grey below. Pure red (31, 0, 0) has grey 9 and becomes (9, 18, 9) at saturation 0.
  const int grey = (3 * c.r + 3 * c.g + c.b) / 10;
  if (pS < 100) {
    c.r = ((100 - pS) * grey + pS * c.r) / 100;
    c.g = ((100 - pS) * 2 * grey + pS * c.g) / 100;
    c.b = ((100 - pS) * grey + pS * c.b) / 100;
  } else if (pS > 100) {
    // These are the colours at 200 percent, three times as far from the grey as the original. They
    // can leave the channel's range, so the mix is clamped: red 31 with grey 9 gives 75 and ends
    // at 31.
    const int r2 = c.r + 2 * (c.r - grey);
    const int g2 = c.g + 2 * (c.g - 2 * grey);
    const int b2 = c.b + 2 * (c.b - grey);
    c.r = std::clamp(((200 - pS) * c.r + (pS - 100) * r2) / 100, 0, 31);
    c.g = std::clamp(((200 - pS) * c.g + (pS - 100) * g2) / 100, 0, 63);
    c.b = std::clamp(((200 - pS) * c.b + (pS - 100) * b2) / 100, 0, 31);
  }
}

// One channel's way through the tone, the two blends and the brightness. Blend colours and
// strengths outside 0..31 and 0..32 (a script can pass any number) are taken at the nearest end
// of their range.
class ChannelRule {
 public:
  ChannelRule(int percent, int max, int32_t blendOne, int32_t strengthOne, int32_t blendTwo,
              int32_t strengthTwo, int brightness)
      : percent_(percent),
        max_(max),
        scale_(max == 63 ? 2 : 1),
        blendOne_(std::clamp(blendOne, 0, 31)),
        strengthOne_(std::min(strengthOne, 32)),
        blendTwo_(std::clamp(blendTwo, 0, 31)),
        strengthTwo_(std::min(strengthTwo, 32)),
        brightness_(brightness) {}

  // Settings outside the callers' ranges must not bleed into the neighbouring channel.
  int apply(int c) const {
    // The order matters: brightness comes last, so it also darkens or lightens what the blends
    // have added.
    c = applyPercent(c, percent_, max_);
    c = blend(c, blendOne_, strengthOne_);
    c = blend(c, blendTwo_, strengthTwo_);
    return std::clamp(applyPercent(c, brightness_, max_), 0, max_);
  }

 private:
  int blend(int c, int colour, int strength) const {
    // Zero and negative strengths leave the channel alone; the constructor has already capped the
    // upper end, so 32 - strength cannot go negative.
    if (strength <= 0) return c;
    // scale_ lifts a five-bit blend colour to green's six bits. Colour 31 at strength 16 over a
    // green of 0 gives 16 * 2 * 31 / 32 = 31, about half of 63.
    return (strength * scale_ * colour + (32 - strength) * c) / 32;
  }

  int percent_, max_, scale_, blendOne_, strengthOne_, blendTwo_, strengthTwo_, brightness_;
};

// Adds the two controls' distances from the neutral 100: 150 and 80 give 130. The sum is taken in
// 64 bits, since the settings can be any 32-bit number.
int combinedPercent(int32_t first, int32_t second) {
  return static_cast<int>(std::clamp<int64_t>(int64_t{first} + second - 100, 0, 200));
}

struct Hsv {
  double h, s, v;
};

// Hue comes out in degrees from 0 up to 360, saturation and value on a scale of 0 to 255.
Hsv rgbToHsv(int r, int g, int b) {
  const int mx = std::max({r, g, b});
  const int mn = std::min({r, g, b});
  const double delta = mx - mn;
  Hsv hsv{0, mx == 0 ? 0.0 : static_cast<double>((mx - mn) * 255 / mx), static_cast<double>(mx)};
  // Saturation is 0 only when all three channels are equal, so this return also keeps delta from
  // being 0 in the divisions below.
  if (hsv.s == 0) return hsv;
  if (r == mx) {
    hsv.h = 60 * ((g - b) / delta);
  } else if (g == mx) {
    hsv.h = 60 * ((b - r) / delta + 2);
  } else {
    hsv.h = 60 * ((r - g) / delta + 4);
  }
  // Reds that lean toward blue come out negative: (255, 0, 128) gives about -30 and becomes about
  // 330.
  if (hsv.h < 0) hsv.h += 360;
  return hsv;
}

// Clamping comes before the cast because converting an out-of-range double to a byte is undefined.
uint8_t roundToByte(double value) {
  return static_cast<uint8_t>(std::clamp(std::nearbyint(value), 0.0, 255.0));
}

// Each sector of 60 degrees keeps one channel at v, one at lo, and moves the third between them by
// a. Hue 90 with s = 255 and v = 200 is halfway through sector 1: a is 100 and the result is (100,
// 200, 0).
TPaletteEntry hsvToRgb(const Hsv& hsv, uint8_t flags) {
  const double v = hsv.v;
  double r = v, g = v, b = v;
  if (hsv.s > 0) {
    const double d = v * hsv.s / 255;
    const double lo = v - d;
    const double sector = hsv.h / 60;
    const double a = std::nearbyint((sector - std::trunc(sector)) * d);
    switch (static_cast<int>(std::trunc(sector))) {
      case 0:
        g = lo + a, b = lo;
        break;
      case 1:
        r = v - a, b = lo;
        break;
      case 2:
        r = lo, b = lo + a;
        break;
      case 3:
        r = lo, g = v - a;
        break;
      case 4:
        r = lo + a, g = lo;
        break;
      case 5:
        g = lo, b = v - a;
        break;
      default:
        break;
    }
  }
  return {roundToByte(r), roundToByte(g), roundToByte(b), flags};
}

}  // namespace

// Both tables are filled during static initialisation, so initialisers of globals in other source
// files must not depend on them.
const std::array<double, 256> SineTable = makeTable([](double x) { return std::sin(x); });
const std::array<double, 256> CosineTable = makeTable([](double x) { return std::cos(x); });

// Cuts the span to 0..Limit. Position -3 with length 10 and limit 5 becomes position 0 with length
// 5. A span wholly outside ends with a length of 0 or less, which callers must test before using
// the position.
void ClipSpan(int32_t& Pos, int32_t& Len, int32_t Limit) {
  if (Pos < 0) {
    Len = SaturateToInt(int64_t{Len} + Pos);
    Pos = 0;
  }
  if (int64_t{Pos} + Len > Limit) Len = Limit - Pos;
}

void ClipArea(int32_t& X, int32_t& Y, int32_t& W, int32_t& H, int32_t Width, int32_t Height) {
  ClipSpan(X, W, Width);
  ClipSpan(Y, H, Height);
}

// Whatever is cut off the front also moves the other side's start, so the pixels still pair up:
// Pos -3, Other 10, Len 8 become 0, 13, 5.
void ClipSpanWithSource(int32_t& Pos, int32_t& Other, int32_t& Len, int32_t Limit) {
  if (Pos < 0) {
    Len = SaturateToInt(int64_t{Len} + Pos);
    Other = SaturateToInt(int64_t{Other} - Pos);
    Pos = 0;
  }
  if (int64_t{Pos} + Len > Limit) Len = SaturateToInt(int64_t{Limit} - Pos);
}

// Clips against the source first, then against the destination. The later cuts move the source
// start forward by just as much as they shorten the length, so the source range stays inside its
// limits.
void ClipBlit(int32_t& SrcX, int32_t& SrcY, int32_t& DestX, int32_t& DestY, int32_t& W, int32_t& H,
              int32_t SrcWidth, int32_t SrcHeight, int32_t DestWidth, int32_t DestHeight) {
  ClipSpanWithSource(SrcX, DestX, W, SrcWidth);
  ClipSpanWithSource(SrcY, DestY, H, SrcHeight);
  ClipSpanWithSource(DestX, SrcX, W, DestWidth);
  ClipSpanWithSource(DestY, SrcY, H, DestHeight);
}

TCaldraColorControl::TCaldraColorControl(TCaldraSheet* Sheet) : FSheet(Sheet) {
  // No update may be asked for here: the sheet builds its controls in its initialiser list, and
  // UpdatePalette reads both of them.
  Reset(false);
}

void TCaldraColorControl::Reset(bool Update) {
  SetAll(100, 100, 100, 100, 0, 0, 0, 0, Update);
}

void TCaldraColorControl::SetTone(int Red, int Green, int Blue, int Saturation, bool Update) {
  SetAll(Red, Green, Blue, Saturation, FBlendRed, FBlendGreen, FBlendBlue, FStrength, Update);
}

void TCaldraColorControl::SetBlend(int BlendRed, int BlendGreen, int BlendBlue, int Strength,
                                   bool Update) {
  SetAll(FRed, FGreen, FBlue, FSaturation, BlendRed, BlendGreen, BlendBlue, Strength, Update);
}

void TCaldraColorControl::SetAll(int Red, int Green, int Blue, int Saturation, int BlendRed,
                                 int BlendGreen, int BlendBlue, int Strength, bool Update) {
  const std::array<int32_t, 8> given{Red,      Green,      Blue,      Saturation,
                                     BlendRed, BlendGreen, BlendBlue, Strength};
  const std::array<int32_t, 8> stored{FRed,      FGreen,      FBlue,      FSaturation,
                                      FBlendRed, FBlendGreen, FBlendBlue, FStrength};
  // Equal settings cost no palette rebuild. Settings stored earlier with Update false are not
  // applied by repeating them with Update true; that takes a direct UpdatePalette call.
  if (given == stored) return;
  FRed = Red, FGreen = Green, FBlue = Blue, FSaturation = Saturation;
  FBlendRed = BlendRed, FBlendGreen = BlendGreen, FBlendBlue = BlendBlue, FStrength = Strength;
  if (Update) FSheet->UpdatePalette();
}

TCaldraSheet::TCaldraSheet()
    : FColorControl1(std::make_unique<TCaldraColorControl>(this)),
      FColorControl2(std::make_unique<TCaldraColorControl>(this)) {}

TCaldraSheet::~TCaldraSheet() = default;

void TCaldraSheet::SetSize(int Width, int Height) {
  Width = std::max(Width, 0);
  Height = std::max(Height, 0);
  // An unchanged size keeps the pixels; any other size starts with all indices at 0.
  if (Width == FWidth && Height == FHeight) return;
  // The pixels are allocated before the new size is stored, so a failed allocation leaves width
  // and height as they were.
  FPixels.assign(static_cast<size_t>(Width) * Height, 0);
  FWidth = Width;
  FHeight = Height;
}

// Size and colour settings stay. The colour table is all black until the next UpdatePalette.
void TCaldraSheet::Clear() {
  std::fill(FPixels.begin(), FPixels.end(), 0);
  FPalette.fill({});
  FColors.fill(0);
}

// With a size of 0, FillRect and Draw clip everything away, so the sheet can still be passed to
// them. Palette and colour table are kept.
void TCaldraSheet::FreeImage() {
  FPixels.clear();
  FPixels.shrink_to_fit();
  FWidth = 0;
  FHeight = 0;
}

void TCaldraSheet::SetPaletteEntry(int Index, int Red, int Green, int Blue) {
  // The index wraps modulo 256, so it cannot leave the palette: 256 addresses entry 0.
  TPaletteEntry& entry = FPalette[static_cast<uint8_t>(Index)];
  entry.Red = static_cast<uint8_t>(Red);
  entry.Green = static_cast<uint8_t>(Green);
  entry.Blue = static_cast<uint8_t>(Blue);
}

void TCaldraSheet::UpdatePalette() {
  const TCaldraColorControl& one = *FColorControl1;
  const TCaldraColorControl& two = *FColorControl2;
  const int pS = combinedPercent(one.FSaturation, two.FSaturation);
  // Beyond 0 and 200 every channel ends black or white anyway.
  const int brightness = std::clamp(FBrightness, 0, 200);
  const ChannelRule red(combinedPercent(one.FRed, two.FRed), 31, one.FBlendRed, one.FStrength,
                        two.FBlendRed, two.FStrength, brightness);
  const ChannelRule green(combinedPercent(one.FGreen, two.FGreen), 63, one.FBlendGreen,
                          one.FStrength, two.FBlendGreen, two.FStrength, brightness);
  const ChannelRule blue(combinedPercent(one.FBlue, two.FBlue), 31, one.FBlendBlue, one.FStrength,
                         two.FBlendBlue, two.FStrength, brightness);
  // Saturation mixes the channels, so every entry has to be worked out as a whole. Entries are
  // first cut to 5, 6 and 5 bits; with neutral settings (255, 128, 0) becomes levels 31, 32 and 0,
  // which pack to 0xFC00.
  if (pS != 100) {
    for (int i = 0; i < 256; ++i) {
      Channels c{FPalette[i].Red >> 3, FPalette[i].Green >> 2, FPalette[i].Blue >> 3};
      applySaturation(c, pS);
      FColors[i] =
          static_cast<uint16_t>((red.apply(c.r) << 11) | (green.apply(c.g) << 5) | blue.apply(c.b));
    }
    return;
  }
  // Without a saturation change the channels do not mix: each of their few levels is worked out
  // once and the palette looks them up.
  std::array<uint16_t, 32> reds, blues;
  // Computing 32 + 64 + 32 levels replaces three calculations for each of 256 entries.
  std::array<uint16_t, 64> greens;
  for (int c = 0; c < 32; ++c) {
    reds[c] = static_cast<uint16_t>(red.apply(c) << 11);
    blues[c] = static_cast<uint16_t>(blue.apply(c));
  }
  for (int c = 0; c < 64; ++c) greens[c] = static_cast<uint16_t>(green.apply(c) << 5);
  for (int i = 0; i < 256; ++i) {
    FColors[i] = static_cast<uint16_t>(reds[FPalette[i].Red >> 3] | greens[FPalette[i].Green >> 2] |
                                       blues[FPalette[i].Blue >> 3]);
  }
}

void TCaldraSheet::RotateHue(int Degrees) {
  if (Degrees != 0) {
    // Entry 0, the index that transparent drawing leaves out, keeps its colour.
    for (int i = 1; i < 256; ++i) {
      TPaletteEntry& entry = FPalette[i];
      Hsv hsv = rgbToHsv(entry.Red, entry.Green, entry.Blue);
      // Hues are rounded to whole degrees and wrap at a full turn: 330 + 60 gives 30. The result
      // replaces the palette entry, so successive calls add up.
      hsv.h = static_cast<double>(static_cast<int64_t>(std::nearbyint(hsv.h + Degrees)) % 360);
      entry = hsvToRgb(hsv, entry.Flags);
    }
  }
  UpdatePalette();
}

void TCaldraSheet::FillRect(const TRect& Rect, uint8_t Index) {
  int32_t x = Rect.Left, y = Rect.Top, w = SaturateToInt(int64_t{Rect.Right} - Rect.Left),
          h = SaturateToInt(int64_t{Rect.Bottom} - Rect.Top);
  ClipArea(x, y, w, h, FWidth, FHeight);
  // A negative width would turn into a huge byte count in memset, so empty areas stop here.
  if (w <= 0 || h <= 0) return;
  for (int k = 0; k < h; ++k) std::memset(ScanLine(y + k) + x, Index, w);
}

void TCaldraSheet::Draw(int X, int Y, const TCaldraSheet& Source, const TRect& SrcRect) {
  int32_t srcX = SrcRect.Left, srcY = SrcRect.Top, destX = X, destY = Y;
  int32_t w = SaturateToInt(int64_t{SrcRect.Right} - SrcRect.Left);
  int32_t h = SaturateToInt(int64_t{SrcRect.Bottom} - SrcRect.Top);
  // Afterwards both rectangles lie inside their sheets or the size is 0 or less.
  ClipBlit(srcX, srcY, destX, destY, w, h, Source.FWidth, Source.FHeight, FWidth, FHeight);
  if (w <= 0 || h <= 0) return;
  for (int k = 0; k < h; ++k) {
    const uint8_t* from = Source.ScanLine(srcY + k) + srcX;
    uint8_t* to = ScanLine(destY + k) + destX;
    if (!Source.FTransparent) {
      // memmove allows the source to be this same sheet, where the two spans of a row may overlap.
      std::memmove(to, from, w);
      continue;
    }
    for (int i = 0; i < w; ++i) {
      if (from[i] != 0) to[i] = from[i];
    }
  }
}

// Reverses the indices of each row in place; the palette is not involved.
void TCaldraSheet::Mirror() {
  for (int y = 0; y < FHeight; ++y) std::reverse(ScanLine(y), ScanLine(y) + FWidth);
}

bool TCaldraSheet::SameArea(const TRect& RectA, const TRect& RectB) const {
  if (RectA.Width() != RectB.Width() || RectA.Height() != RectB.Height()) return false;
  for (int k = 0; k < RectA.Height(); ++k) {
    // The width is held at 0 or more because memcmp takes an unsigned count. Two areas of the same
    // empty size count as equal.
    if (std::memcmp(ScanLine(RectA.Top + k) + RectA.Left, ScanLine(RectB.Top + k) + RectB.Left,
                    std::max(RectA.Width(), 0)) != 0) {
      return false;
    }
  }
  return true;
}

bool TCaldraSheet::IsAreaEmpty(const TRect& Rect) const {
  for (int y = Rect.Top; y < Rect.Bottom; ++y) {
    const uint8_t* row = ScanLine(y);
    // The end of the range is never placed before its start, so an inverted rectangle is searched
    // as an empty one. An area without pixels counts as empty, and as solid in IsAreaSolid.
    if (std::any_of(row + Rect.Left, row + std::max(Rect.Left, Rect.Right),
                    [](uint8_t i) { return i != 0; })) {
      return false;
    }
  }
  return true;
}

bool TCaldraSheet::IsAreaSolid(const TRect& Rect) const {
  for (int y = Rect.Top; y < Rect.Bottom; ++y) {
    const uint8_t* row = ScanLine(y);
    // Solid means that no pixel has index 0; the first one found ends the search.
    if (std::find(row + Rect.Left, row + std::max(Rect.Left, Rect.Right), 0) !=
        row + std::max(Rect.Left, Rect.Right)) {
      return false;
    }
  }
  return true;
}

void TCaldraSheet::LoadFromBitmap(const Bitmap& bitmap, TPoint Origin) {
  if (bitmap.bitsPerPixel() != 8) throw EInvalidGraphic(kInvalidGraphicFormat);
  // Auto sizing takes the whole bitmap's size, even when Origin leaves part of the sheet
  // uncovered.
  if (FAutoSize) SetSize(bitmap.width(), bitmap.height());
  // Sheet pixel (x, y) shows bitmap pixel (Origin.X + x, Origin.Y + y); only the part where
  // both exist is copied, whatever the origin.
  const int64_t x0 = std::max<int64_t>(0, -int64_t{Origin.X});
  // With Origin.X = 10 and a bitmap 50 wide, a sheet of 320 receives columns 0 to 39; with
  // Origin.X = -5 the copy begins at column 5. Columns and rows outside the copied part keep what
  // they had.
  const int64_t x1 = std::min<int64_t>(FWidth, int64_t{bitmap.width()} - Origin.X);
  const int64_t y0 = std::max<int64_t>(0, -int64_t{Origin.Y});
  const int64_t y1 = std::min<int64_t>(FHeight, int64_t{bitmap.height()} - Origin.Y);
  for (int64_t y = y0; y < y1 && x0 < x1; ++y) {
    std::memcpy(ScanLine(static_cast<int>(y)) + x0,
                bitmap.row(static_cast<int>(Origin.Y + y)) + Origin.X + x0, x1 - x0);
  }
  // Palette entries beyond the bitmap's own stay as they were.
  const size_t entries = std::min<size_t>(bitmap.palette.size(), 256);
  for (size_t i = 0; i < entries; ++i) {
    SetPaletteEntry(static_cast<int>(i), bitmap.palette[i].red, bitmap.palette[i].green,
                    bitmap.palette[i].blue);
  }
  UpdatePalette();
}

// Runs a loader between two clears: the first removes the old picture, the second whatever a
// failed load had already written. A size changed by auto sizing is not restored. The bare throw
// passes on the original exception with its type.
template <typename Load>
void TCaldraSheet::LoadGuarded(bool RaiseErrors, Load load) {
  Clear();
  try {
    load();
  } catch (const std::exception&) {
    Clear();
    if (RaiseErrors) throw;
  }
}

void TCaldraSheet::LoadFromFileAt(const std::string& FileName, TPoint Origin, bool RaiseErrors) {
  LoadGuarded(RaiseErrors, [&] {
    // An empty name is no error, even with RaiseErrors set: the sheet simply stays cleared.
    if (FileName.empty()) return;
    Bitmap bitmap;
    LoadImageFile(bitmap, FileName);
    LoadFromBitmap(bitmap, Origin);
  });
}

void TCaldraSheet::LoadFromFile(const std::string& FileName, bool RaiseErrors) {
  LoadFromFileAt(FileName, {0, 0}, RaiseErrors);
}

namespace {

// Copies the resource's bytes into a memory stream, so that the readers used for files also serve
// embedded pictures.
template <typename Reader>
Bitmap readResource(const std::string& name, const char* type, Reader read) {
  const resources::Resource& resource = resources::RequireResource(name, type);
  TMemoryStream stream(std::vector<uint8_t>(resource.data, resource.data + resource.size));
  Bitmap bitmap;
  read(bitmap, stream);
  return bitmap;
}

}  // namespace

void TCaldraSheet::LoadFromResourceName(const std::string& ResName, bool RaiseErrors) {
  LoadGuarded(RaiseErrors, [&] {
    // The resource is looked up and decoded inside the guarded call, so a standard exception from
    // either step is handled like a failed load.
    LoadFromBitmap(readResource(ResName, "BITMAP", ReadBmpImage), {0, 0});
  });
}

void TCaldraSheet::LoadFromXyzResource(const std::string& ResName, bool RaiseErrors) {
  LoadGuarded(RaiseErrors, [&] {
    LoadFromBitmap(readResource(ResName, "XYZ", ReadXyzImage), {0, 0});
  });
}
