/*
 * Paints sheets of palette indices onto a 16-bit RGB565 board, plain, stretched, zoomed, turned or
 * waved, beside solid fills and raw copies between boards. A sheet blit works out which board
 * pixels have a sample inside the sheet, then passes them row by row to the Spans painter,
 * together with a source that says where to read the sheet. DrawZoomed ends in Draw or
 * StretchDraw, and StretchDraw falls back to Draw when the sizes match. Brightness has to reach
 * the sheet before paintOf is called, because the paint points into the sheet's colour table
 * instead of holding a copy.
 */
#include "media/CaldraBoard.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "media/Rounding.h"

namespace {

// Sizes of rectangles from outside data, kept inside 32 bits.
int32_t widthOf(const TRect& rect) {
  // The subtraction runs in 64 bits because two valid corners can lie further apart than an
  // int32_t can hold. An inverted rectangle gives a negative size, which the blits treat as empty.
  return SaturateToInt(int64_t{rect.Right} - rect.Left);
}
int32_t heightOf(const TRect& rect) {
  return SaturateToInt(int64_t{rect.Bottom} - rect.Top);
}

// What a sheet draws with; nothing at opacity 0 and below.
std::optional<SpanPaint> paintOf(const TCaldraSheet& sheet) {
  if (sheet.FOpacity <= 0) return std::nullopt;
  // FTransparent counts only from opacity 255 up; below that, blending takes over whatever the
  // flag says.
  const PaintRule rule = sheet.FOpacity < 255 ? PaintRule::kBlend
                         : sheet.FTransparent ? PaintRule::kTransparent
                                              : PaintRule::kOpaque;
  // The added 1 turns opacity 255 into 256 and opacity 128 into 129.
  return SpanPaint{rule, sheet.FColors.data(), static_cast<uint32_t>(sheet.FOpacity) + 1};
}

// Destination offsets whose sample falls inside [0, limit): the samples grow with the offset,
// so they form one run [first, last).
struct Run {
  int32_t first, last;
};

// The samples must not decrease, since both searches are binary. For {-1, 0, 0, 1, 2} and limit 2
// the run is [1, 4). The second search starts where the first ended, so last is never below first.
Run insideRun(const std::vector<int32_t>& samples, int32_t limit) {
  const auto begin = std::lower_bound(samples.begin(), samples.end(), 0);
  const auto end = std::lower_bound(begin, samples.end(), limit);
  return {static_cast<int32_t>(begin - samples.begin()),
          static_cast<int32_t>(end - samples.begin())};
}

// For a >= 0 and b > 0.
int64_t ceilDiv(int64_t a, int64_t b) {
  return (a + b - 1) / b;
}

// Integer division in C++ cuts toward zero, so a negative quotient with a remainder needs one
// less: -7 / 3 is -2, but the floor is -3. Needs b > 0.
int64_t floorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Steps k in [0, count) at which start + k * step lies in [lo, hi); step may be of any sign.
Run stepsInside(int64_t start, int64_t step, int64_t lo, int64_t hi, int32_t count) {
  int64_t first = 0, last = count;
  if (step == 0) {
    if (start < lo || start >= hi) last = 0;
  } else if (step > 0) {
    // Negating the floor of (start - lo) / step gives the ceiling of (lo - start) / step, the
    // first step at or past lo. With start -5, step 3 and range [0, 4) the samples are -5, -2, 1,
    // 4, and the run comes out as [2, 3).
    first = -floorDiv(start - lo, step);
    last = -floorDiv(start - hi, step);
  } else {
    // Falling samples enter the range below hi and leave it below lo, so the bounds swap roles.
    // With start 5, step -2 and range [0, 4) the samples are 5, 3, 1, -1, and the run is [1, 3).
    first = floorDiv(start - hi, -step) + 1;
    last = floorDiv(start - lo, -step) + 1;
  }
  first = std::clamp<int64_t>(first, 0, count);
  // Clamping from first upward makes an empty run come out as first == last, not as a negative
  // length.
  last = std::clamp<int64_t>(last, first, count);
  return {static_cast<int32_t>(first), static_cast<int32_t>(last)};
}

// Below 100 the channel shrinks toward 0, above 100 it covers part of its distance to 255. A
// channel of 100 becomes 50 at brightness 50, and 100 + 155 * 50 / 100 = 177 at 150.
int32_t clampChannel(int32_t c, int32_t brightness) {
  brightness = std::clamp(brightness, 0, 200);  // beyond these every channel is 0 or 255
  if (brightness < 100) c = c * brightness / 100;
  if (brightness > 100) c = c + (255 - c) * (brightness - 100) / 100;
  return std::clamp(c, 0, 255);
}

}  // namespace

// Cuts the span at Pos to [0, Limit) and shortens the other span by the same ratio. With Pos -10,
// Len 40, OtherPos 100, OtherLen 80 and Limit 25, the near edge leaves Len 30, OtherLen 60 and
// OtherPos 120; the far edge then leaves Len 25 and OtherLen 50.
void ClipScaledSpan(int32_t& Pos, int32_t& OtherPos, int32_t& Len, int32_t& OtherLen,
                    int32_t Limit) {
  if (Pos < 0) {
    const int64_t old = Len;
    const int64_t len = old + Pos;
    if (len > 0) {
      Len = static_cast<int32_t>(len);
      OtherLen = SaturateToInt(int64_t{OtherLen} * len / old);
      // Reads the shortened OtherLen over the shortened len, so it has to follow the line above.
      // Pos is still negative here, which moves OtherPos forward, and may be zeroed only
      // afterwards.
      OtherPos = SaturateToInt(OtherPos - int64_t{Pos} * OtherLen / len);
      Pos = 0;
    } else {
      // Nothing of the span is left. Len goes to zero or below and the rest stays as it was;
      // callers test the lengths before drawing.
      Len = SaturateToInt(len);
    }
  }
  if (int64_t{Pos} + Len > Limit) {
    const int64_t old = Len;
    Len = SaturateToInt(int64_t{Limit} - Pos);
    // An empty span that starts past Limit gets here with old at 0, hence the test before
    // dividing.
    OtherLen = old == 0 ? OtherLen : SaturateToInt(int64_t{OtherLen} * Len / old);
    // A strongly shrunk picture could round away entirely at the far edge; one pixel is kept.
    if (OtherLen == 0) OtherLen = 1;
  }
}

void ClipStretchBlit(int32_t& SrcX, int32_t& SrcY, int32_t& DestX, int32_t& DestY, int32_t& SrcW,
                     int32_t& SrcH, int32_t& DestW, int32_t& DestH, int32_t SheetWidth,
                     int32_t SheetHeight, int32_t BoardWidth, int32_t BoardHeight) {
  // The span named first is the one being cut and the other follows in proportion. The sheet
  // limits come first, then the board limits act on what is left.
  ClipScaledSpan(SrcX, DestX, SrcW, DestW, SheetWidth);
  ClipScaledSpan(SrcY, DestY, SrcH, DestH, SheetHeight);
  ClipScaledSpan(DestX, SrcX, DestW, SrcW, BoardWidth);
  ClipScaledSpan(DestY, SrcY, DestH, SrcH, BoardHeight);
}

// The same two cuts for a single axis. DrawWaved uses it for the rows alone, since its columns are
// cut separately for each shifted row.
void ClipScaledSpans(int32_t& SrcPos, int32_t& DestPos, int32_t& SrcLen, int32_t& DestLen,
                     int32_t SheetLimit, int32_t BoardLimit) {
  ClipScaledSpan(SrcPos, DestPos, SrcLen, DestLen, SheetLimit);
  ClipScaledSpan(DestPos, SrcPos, DestLen, SrcLen, BoardLimit);
}

void TCaldraBoard::SetWidth(int W) {
  FWidth = std::max(W, 0);
  // Any resize wipes the picture and may move the storage, so pointers taken earlier from Bits or
  // ScanLine no longer hold.
  FPixels.assign(static_cast<size_t>(FWidth) * FHeight, 0);
  FStride = FHeight < 2 ? 0 : FWidth * 2;
}

void TCaldraBoard::SetHeight(int H) {
  FHeight = std::max(H, 0);
  FPixels.assign(static_cast<size_t>(FWidth) * FHeight, 0);
  FStride = FHeight < 2 ? 0 : FWidth * 2;
}

void TCaldraBoard::SetSize(int Width, int Height) {
  if (Width != FWidth || Height != FHeight) {
    // With both sizes at 0, SetWidth allocates nothing and SetHeight makes the one real
    // allocation. Otherwise the new width would briefly be paired with the old height.
    FWidth = 0;
    FHeight = 0;
    SetWidth(Width);
    SetHeight(Height);
  }
  Clear();
}

void TCaldraBoard::Clear() {
  std::fill(FPixels.begin(), FPixels.end(), 0);
}

void TCaldraBoard::HandOverBrightness(TCaldraSheet& Sheet) const {
  // The sheet remembers the brightness its table was made for, so the table is rebuilt only on a
  // change. Boards of different brightness that take turns with one sheet rebuild it at each
  // switch.
  if (Sheet.FBrightness == FBrightness) return;
  Sheet.FBrightness = FBrightness;
  Sheet.UpdatePalette();
}

void TCaldraBoard::FillRect(const TRect& Rect, uint32_t Color) {
  const int32_t r = clampChannel(Color & 0xFF, FBrightness);
  const int32_t g = clampChannel((Color >> 8) & 0xFF, FBrightness);
  const int32_t b = clampChannel((Color >> 16) & 0xFF, FBrightness);
  // The low 3, 2 and 3 bits of red, green and blue are dropped to fit 5-6-5. Red 255, green 128,
  // blue 0 at normal brightness packs to 0xF800 | 0x0400 = 0xFC00.
  const auto pixel = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
  const int32_t left = std::max(Rect.Left, 0), right = std::min(Rect.Right, FWidth);
  const int32_t top = std::max(Rect.Top, 0), bottom = std::min(Rect.Bottom, FHeight);
  // The test of left against right keeps std::fill from getting a reversed range when the
  // rectangle is inverted or lies wholly beside the board.
  for (int32_t y = top; y < bottom && left < right; ++y) {
    std::fill(ScanLine(y) + left, ScanLine(y) + right, pixel);
  }
}

void TCaldraBoard::CopyFrom(int X, int Y, const TCaldraBoard& Source, const TRect& SrcRect) {
  int32_t srcX = SrcRect.Left, srcY = SrcRect.Top, destX = X, destY = Y;
  int32_t w = widthOf(SrcRect), h = heightOf(SrcRect);
  ClipBlit(srcX, srcY, destX, destY, w, h, Source.FWidth, Source.FHeight, FWidth, FHeight);
  if (w <= 0 || h <= 0) return;
  for (int k = 0; k < h; ++k) {
    // memmove allows the two ranges of a row to overlap, which can happen when Source is this same
    // board. Pixels take two bytes, hence w * 2.
    std::memmove(ScanLine(destY + k) + destX, Source.ScanLine(srcY + k) + srcX, w * 2);
  }
}

template <typename Spans>
void TCaldraBoard::Draw(int X, int Y, TCaldraSheet& Sheet, const TRect& SrcRect) {
  int32_t srcX = SrcRect.Left, srcY = SrcRect.Top, destX = X, destY = Y;
  int32_t w = widthOf(SrcRect), h = heightOf(SrcRect);
  ClipBlit(srcX, srcY, destX, destY, w, h, Sheet.FWidth, Sheet.FHeight, FWidth, FHeight);
  if (w <= 0 || h <= 0) return;
  // Comes after the clipping, so a picture that is off the board doesn't cause a palette rebuild.
  HandOverBrightness(Sheet);
  const std::optional<SpanPaint> paint = paintOf(Sheet);
  if (!paint) return;
  for (int k = 0; k < h; ++k) {
    Spans::paint(*paint, ScanLine(destY + k) + destX, w,
                 RowSource{Sheet.ScanLine(srcY + k) + srcX});
  }
}

template <typename Spans>
void TCaldraBoard::StretchDraw(const TRect& DestRect, TCaldraSheet& Sheet, const TRect& SrcRect) {
  if (widthOf(DestRect) == widthOf(SrcRect) && heightOf(DestRect) == heightOf(SrcRect)) {
    Draw<Spans>(DestRect.Left, DestRect.Top, Sheet, SrcRect);
    return;
  }
  // Besides skipping empty pictures, this keeps zero out of the divisions by the destination size
  // below.
  if (widthOf(DestRect) <= 0 || heightOf(DestRect) <= 0 || widthOf(SrcRect) <= 0 ||
      heightOf(SrcRect) <= 0) {
    return;
  }
  int32_t srcX = SrcRect.Left, srcY = SrcRect.Top, srcW = widthOf(SrcRect),
          srcH = heightOf(SrcRect);
  int32_t destX = DestRect.Left, destY = DestRect.Top, destW = widthOf(DestRect),
          destH = heightOf(DestRect);
  // The clipped destination is what the code below goes on with. The clipped source sizes serve
  // only the emptiness test, because the sampling starts again from SrcRect.
  ClipStretchBlit(srcX, srcY, destX, destY, srcW, srcH, destW, destH, Sheet.FWidth, Sheet.FHeight,
                  FWidth, FHeight);
  if (srcW <= 0 || srcH <= 0 || destW <= 0 || destH <= 0) return;
  HandOverBrightness(Sheet);
  // The grid comes from the unclipped rectangles, so clipping never shifts the sampling; the
  // tables hold sheet columns and rows, and samples outside the sheet are left out.
  std::vector<int32_t> cols(destW), rows(destH);
  // For a source 4 wide stretched to 8 from DestRect.Left -2, the first visible column is board
  // column 0, and it samples 2 * 4 / 8 = 1, just as it would without clipping.
  for (int32_t i = 0; i < destW; ++i) {
    cols[i] = SaturateToInt(SrcRect.Left + (int64_t{destX} + i - DestRect.Left) * widthOf(SrcRect) /
                                               widthOf(DestRect));
  }
  for (int32_t j = 0; j < destH; ++j) {
    rows[j] = SaturateToInt(SrcRect.Top + (int64_t{destY} + j - DestRect.Top) * heightOf(SrcRect) /
                                              heightOf(DestRect));
  }
  // Proportional clipping rounds, so the outermost columns or rows may still sample outside the
  // sheet; insideRun trims them. It can search the tables because offsets, and so samples, grow.
  const Run across = insideRun(cols, Sheet.FWidth), down = insideRun(rows, Sheet.FHeight);
  const std::optional<SpanPaint> paint = paintOf(Sheet);
  if (!paint) return;
  for (int32_t j = down.first; j < down.last; ++j) {
    Spans::paint(*paint, ScanLine(destY + j) + destX + across.first, across.last - across.first,
                 ColumnSource{Sheet.ScanLine(rows[j]), cols.data() + across.first});
  }
}

template <typename Spans>
void TCaldraBoard::DrawZoomed(int CX, int CY, TCaldraSheet& Sheet, const TRect& SrcRect,
                              int HalfWidth, int HalfHeight, double Zoom) {
  // CX, CY is the centre, and the half sizes are in sheet pixels. With CX 100, HalfWidth 16 and
  // Zoom 1.25 the picture runs from 80 to 120.
  const int32_t left = RoundToInt(CX - HalfWidth * Zoom);
  const int32_t top = RoundToInt(CY - HalfHeight * Zoom);
  // At normal size the width comes from SrcRect itself, so a picture 33 wide with HalfWidth 16
  // keeps its 33 columns instead of being squeezed into 32.
  if (Zoom == 1) {
    Draw<Spans>(left, top, Sheet, SrcRect);
    return;
  }
  StretchDraw<Spans>(
      {left, top, RoundToInt(CX + HalfWidth * Zoom), RoundToInt(CY + HalfHeight * Zoom)}, Sheet,
      SrcRect);
}

template <typename Spans>
void TCaldraBoard::DrawRotated(int CX, int CY, TCaldraSheet& Sheet, const TRect& SrcRect,
                               int HalfWidth, int HalfHeight, uint8_t Angle, double Zoom) {
  // Written as a negation so that a NaN zoom is refused along with zero and negative ones.
  if (!(Zoom > 0)) return;
  HandOverBrightness(Sheet);
  const double s = CaldraSin(Angle), c = CaldraCos(Angle);
  const double w = widthOf(SrcRect), h = heightOf(SrcRect);
  // The box around the turned picture comes from its unrounded corners: corners truncated one
  // after another can cut off a row or column of an eighth turn. With every pixel sampled at
  // its centre (below), the box then holds exactly the pixels whose samples lie inside.
  const double x0 = CX - (HalfWidth * c - HalfHeight * s) * Zoom;
  const double y0 = CY - (HalfWidth * s + HalfHeight * c) * Zoom;
  // From the turned top-left corner (x0, y0), the width runs along (c, s) and the height along
  // (-s, c), giving top-right, bottom-left and bottom-right in turn.
  const double x1 = x0 + w * c * Zoom, y1 = y0 + w * s * Zoom;
  const double x2 = x0 - h * s * Zoom, y2 = y0 + h * c * Zoom;
  const double x3 = x2 + w * c * Zoom, y3 = y2 + w * s * Zoom;
  const int32_t minX = std::max(TruncToInt(std::floor(std::min({x0, x1, x2, x3}))), 0);
  const int32_t minY = std::max(TruncToInt(std::floor(std::min({y0, y1, y2, y3}))), 0);
  const int32_t maxX = std::min(TruncToInt(std::ceil(std::max({x0, x1, x2, x3}))), FWidth);
  const int32_t maxY = std::min(TruncToInt(std::ceil(std::max({y0, y1, y2, y3}))), FHeight);
  // How far the sheet position moves per board column, in 16.16 fixed point. Unturned at Zoom 2,
  // dU is 32768, half a sheet pixel, and dV is 0.
  const int64_t dU = TruncToInt(65536 * c / Zoom);
  const int64_t dV = TruncToInt(-s * 65536 / Zoom);
  // Samples are taken only inside both the source rectangle and the sheet; on each row the
  // columns whose sample lies inside are found first, so the pixel loop needs no test.
  const int64_t left = std::max(SrcRect.Left, 0), right = std::min(SrcRect.Right, Sheet.FWidth);
  const int64_t top = std::max(SrcRect.Top, 0), bottom = std::min(SrcRect.Bottom, Sheet.FHeight);
  if (left >= right || top >= bottom || minX >= maxX) return;
  const std::optional<SpanPaint> paint = paintOf(Sheet);
  if (!paint) return;
  const typename Spans::Lines lines(*paint);
  for (int32_t y = minY; y < maxY; ++y) {
    // At pixel centres, quarter and half turns cover exactly the pixels they should.
    const double dx = minX + 0.5 - CX, dy = y + 0.5 - CY;
    // Turns the board pixel back by the angle to find its place in the sheet. Starting afresh on
    // each row confines the rounding error of dU and dV to a single row.
    const int64_t u0 = TruncToInt(((dx * c + dy * s) / Zoom + SrcRect.Left + HalfWidth) * 65536);
    const int64_t v0 = TruncToInt(((dx * -s + dy * c) / Zoom + SrcRect.Top + HalfHeight) * 65536);
    // The bounds are shifted to match the 16.16 samples. A pixel needs both coordinates inside, so
    // the two runs are intersected. With u0 -32768, dU 65536 and columns [0, 2), steps 1 and 2
    // qualify.
    const Run alongU = stepsInside(u0, dU, left << 16, right << 16, maxX - minX);
    const Run alongV = stepsInside(v0, dV, top << 16, bottom << 16, maxX - minX);
    const int32_t first = std::max(alongU.first, alongV.first);
    const int32_t last = std::min(alongU.last, alongV.last);
    if (first >= last) continue;
    lines.paint(ScanLine(y) + minX + first, last - first,
                LineSource{Sheet.FPixels.data(), Sheet.FWidth, Sheet.FHeight, u0 + first * dU,
                           v0 + first * dV, dU, dV});
  }
}

template <typename Spans>
void TCaldraBoard::DrawWaved(int CX, int CY, TCaldraSheet& Sheet, const TRect& SrcRect,
                             int HalfWidth, int HalfHeight, int Amplitude, int Wavelength,
                             uint8_t Phase, double Zoom) {
  const int64_t l = int64_t{CX} - TruncToInt(HalfWidth * Zoom);
  const int64_t r = int64_t{CX} + TruncToInt(HalfWidth * Zoom);
  const int64_t t = int64_t{CY} - TruncToInt(HalfHeight * Zoom);
  const int64_t b = int64_t{CY} + TruncToInt(HalfHeight * Zoom);
  const int32_t srcX = SrcRect.Left, srcW = widthOf(SrcRect);
  int32_t srcY = SrcRect.Top, srcH = heightOf(SrcRect);
  // destW comes from the full width, but l and r come from the truncated half width, so they can
  // differ. With srcW 33, HalfWidth 16 and Zoom 1, destW is 33 and r - l is 32.
  const int32_t destX = SaturateToInt(l), destW = TruncToInt(srcW * Zoom);
  int32_t destY = SaturateToInt(t), destH = TruncToInt(srcH * Zoom);
  ClipScaledSpans(srcY, destY, srcH, destH, Sheet.FHeight, FHeight);
  if (srcH <= 0 || destH <= 0 || r - l <= 0 || b - t <= 0 || srcW <= 0 || destW <= 0) return;
  HandOverBrightness(Sheet);
  std::vector<int32_t> rows(destH);
  for (int32_t j = 0; j < destH; ++j) {
    // The row is measured on the unclipped grid from t to b, then capped at the last row that
    // clipping left.
    rows[j] =
        srcY + static_cast<int32_t>(std::min<int64_t>(
                   srcH - 1, (destY + j - t) * heightOf(SrcRect) / (b - t) - (srcY - SrcRect.Top)));
  }
  // Has to stand before the division by Wavelength in the row loop.
  if (Wavelength <= 0) return;
  // Column i shows sheet column srcX + min(srcW - 1, (offset + i) * srcW div span).
  const int64_t span = r - l, offset = int64_t{destX} - l;
  // Offsets whose column lies inside the sheet.
  const int64_t low = std::clamp<int64_t>(-int64_t{srcX}, 0, srcW);
  const int64_t high = std::clamp<int64_t>(int64_t{Sheet.FWidth} - srcX, 0, srcW);
  if (low >= high) return;
  // The first offset whose column reaches low. With srcX -8, srcW 32, span 64 and offset 0, low is
  // 8 and the first offset is 16.
  const int64_t insideFirst = ceilDiv(low * span, srcW) - offset;
  // When the sheet holds the whole source width, the offsets past the end repeat the last column
  // through the cap, so they count as inside too.
  const int64_t insideLast = high == srcW ? destW : ceilDiv(high * span, srcW) - offset;
  const std::optional<SpanPaint> paint = paintOf(Sheet);
  if (!paint) return;
  // Each row's shift and the columns [first, last) it puts on the board.
  struct WaveRow {
    int64_t shift, first, last;
  };
  std::vector<WaveRow> waves(destH, WaveRow{0, 0, 0});
  int64_t drawnFirst = destW, drawnLast = 0;
  for (int32_t j = 0; j < destH; ++j) {
    if (rows[j] < 0 || rows[j] >= Sheet.FHeight) continue;
    // Board rows are scaled back to sheet rows, so the wave grows with the zoom. With srcH 64,
    // destH 128 and Wavelength 32, row 32 is sheet row 16 and gives step 128, half of the 256
    // after which the sine repeats.
    const int64_t step = (int64_t{j} * 256 * srcH / destH) / Wavelength + Phase;
    const int64_t shift =
        TruncToInt(CaldraSin(static_cast<uint8_t>(step & 255)) * Amplitude * Zoom);
    // The shift moves the row over the board, so the board's edges are expressed here as offsets
    // into the row. Rows left without columns keep their zero entry, and the drawing loop skips
    // them.
    const int64_t first = std::max<int64_t>({0, -int64_t{destX} - shift, insideFirst});
    const int64_t last = std::min<int64_t>({destW, int64_t{FWidth} - destX - shift, insideLast});
    if (first >= last) continue;
    waves[j] = {shift, first, last};
    drawnFirst = std::min(drawnFirst, first);
    drawnLast = std::max(drawnLast, last);
  }
  // The columns are tabled once for all rows. A large zoom can make the picture far wider than
  // the board and its rows' shifts far apart: then each row tables only its own columns.
  const bool oneTable = drawnLast - drawnFirst <= 4 * int64_t{FWidth};
  std::vector<int32_t> cols;
  int64_t tabledFirst = 0, tabledLast = 0;
  const auto tableColumns = [&](int64_t first, int64_t last) {
    cols.resize(static_cast<size_t>(last - first));
    // Start and step are both split into quotient and remainder of span, which spares a division
    // per column. With srcW 32 and span 48 the columns run 0, 0, 1, 2.
    const int64_t start = (offset + first) * srcW;
    ColumnWalk walk{start / span, start % span, srcW / span, srcW % span, span, srcW - 1};
    for (int32_t& col : cols) {
      col = static_cast<int32_t>(srcX + walk.column());
      walk.step();
    }
    tabledFirst = first, tabledLast = last;
  };
  for (int32_t j = 0; j < destH; ++j) {
    const auto [shift, first, last] = waves[j];
    if (first >= last) continue;
    uint16_t* to = ScanLine(destY + j) + (destX + shift + first);
    const auto count = static_cast<int32_t>(last - first);
    const uint8_t* row = Sheet.ScanLine(rows[j]);
    // One sheet column per board column, short of the cap: a plain run of the row.
    if (srcW == span && offset + last <= srcW) {
      Spans::paint(*paint, to, count, RowSource{row + (srcX + offset + first)});
      continue;
    }
    // The table starts out empty, so the first row that needs it fills it. A shared table covers
    // the columns of all rows and isn't built again.
    if (first < tabledFirst || last > tabledLast) {
      oneTable ? tableColumns(drawnFirst, drawnLast) : tableColumns(first, last);
    }
    Spans::paint(*paint, to, count, ColumnSource{row, cols.data() + (first - tabledFirst)});
  }
}

// The blits for both kinds of pixel loops.
#define INSTANTIATE_BLITS(Spans)                                                                  \
  template void TCaldraBoard::Draw<Spans>(int, int, TCaldraSheet&, const TRect&);                 \
  template void TCaldraBoard::StretchDraw<Spans>(const TRect&, TCaldraSheet&, const TRect&);      \
  template void TCaldraBoard::DrawZoomed<Spans>(int, int, TCaldraSheet&, const TRect&, int, int,  \
                                                double);                                          \
  template void TCaldraBoard::DrawRotated<Spans>(int, int, TCaldraSheet&, const TRect&, int, int, \
                                                 uint8_t, double);                                \
  template void TCaldraBoard::DrawWaved<Spans>(int, int, TCaldraSheet&, const TRect&, int, int,   \
                                               int, int, uint8_t, double)
// The template bodies live in this source file, so other files can link only to the painters
// listed here. A new kind of Spans needs its own line.
INSTANTIATE_BLITS(ScalarSpans);
INSTANTIATE_BLITS(VectorSpans);
