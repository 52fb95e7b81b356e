/*
 * Draws windows, cursors, small pictures and text out of one skin sheet, which LoadImage fills and
 * the drawing calls then read. Frames and cursors are pieced together from 8-pixel squares, with
 * the corners laid last. Text passes through one shared scratch board: DrawText clears it,
 * RenderCharacter puts one character on it, and CopyGlyph turns its ink into skin indices on the
 * target. The skin's opacity is shared as well, so DrawShadow, which changes it, sets it back.
 */
#include "data/GR_System.h"

#include <algorithm>

#include "data/CommonUtils.h"
#include "data/ResourceFile.h"
#include "platform/CodePage.h"

namespace {

constexpr int kPiece = 8;

// The source offset of edge piece k: odd pieces take 16, even ones 8.
int pieceOffset(int k) {
  // The two offsets take turns, so the middle 16 pixels of a 32-pixel frame side repeat along an
  // edge: pieces 1, 2, 3 read at 16, 8, 16.
  return k % 2 ? 16 : 8;
}

// Number of edge pieces between the corners of a side of that length.
int edgePieces(int length) {
  // Rounds up, so a length that is no multiple of 8 gets a last piece that runs under the far
  // corner. A length of 20 gives 27 / 8 - 2 = 1 piece at 8..15, and the corner covers 12..19. A
  // length of 8 gives -1, and the callers' loops do not run.
  return (length + 7) / kPiece - 2;
}

bool isClosingPunctuation(const std::string& text, size_t p) {
  // The length test comes first, so a lead byte at the very end of the text never has its missing
  // second byte read.
  return p + 1 < text.size() && static_cast<uint8_t>(text[p]) == 0x81 &&
         static_cast<uint8_t>(text[p + 1]) >= 0x41 && static_cast<uint8_t>(text[p + 1]) <= 0x44;
}

}  // namespace

TQelSystemGraphic::TQelSystemGraphic()
    : FSkin(std::make_unique<TCaldraSheet>()),
      FGlyphs(std::make_unique<TCaldraSheet>()),
      FGlyphBoard(std::make_unique<TCaldraBoard>()) {
  FSkin->SetSize(kSkinWidth, kSkinHeight);
  FSkin->FTransparent = true;
  // Thirteen columns by four rows give 52 cells, one for each capital and small letter that
  // RenderCharacter looks up.
  FGlyphs->SetSize(13 * kGlyphSize, 4 * kGlyphSize);
  FGlyphs->LoadFromResourceName("EXFONT", true);
  FGlyphBoard->SetSize(kGlyphSize, kGlyphSize);
}

void TQelSystemGraphic::LoadImage(const std::string& Name) {
  FSkin->LoadFromFile(FindResourceFile(Name, "System", ImageExtensions), true);
}

void TQelSystemGraphic::SetFont(int Selector) {
  FFontSelector = Selector;
  FFace = Selector != 0 ? platform::FontFace::Mincho : platform::FontFace::Gothic;
}

uint32_t TQelSystemGraphic::GetBackgroundColor() const {
  const TPaletteEntry& entry = FSkin->FPalette[FSkin->ScanLine(32)[0]];
  return CaldraRgb(entry.Red, entry.Green, entry.Blue);
}

void TQelSystemGraphic::DrawUpArrow(TCaldraBoard& Board, int X, int Y) {
  Board.Draw(X, Y, *FSkin, Bounds(40, 8, 16, 8));
}

void TQelSystemGraphic::DrawDownArrow(TCaldraBoard& Board, int X, int Y) {
  Board.Draw(X, Y, *FSkin, Bounds(40, 16, 16, 8));
}

void TQelSystemGraphic::DrawIcon(TCaldraBoard& Board, int X, int Y, int Row, int Column) {
  // Icons start at x 128, so columns 0 to 3 fit the skin's width and rows 0 to 3 end above the
  // shadow pictures at y 32. Row 2, column 3 reads from (152, 16).
  Board.Draw(X, Y, *FSkin, Bounds(128 + kPiece * Column, kPiece * Row, kPiece, kPiece));
}

void TQelSystemGraphic::DrawShadow(TCaldraBoard& Board, int X, int Y, int Strength) {
  // A quarter of the strength becomes the opacity: 512 gives 128, and 1020 or more gives 255. Both
  // shadow pictures are laid on the same spot with it.
  FSkin->FOpacity = std::clamp(Strength / 4, 0, 255);
  Board.Draw(X, Y, *FSkin, Bounds(128, 32, 16, 16));
  Board.Draw(X, Y, *FSkin, Bounds(144, 32, 16, 16));
  // The other drawing calls use this same sheet, so without the reset they would inherit the
  // shadow's opacity.
  FSkin->FOpacity = 255;
}

void TQelSystemGraphic::DrawTimer(TCaldraBoard& Board, int X, int Y, int Frames) {
  // Two digits of minutes hold at most 99:59.
  Frames = std::clamp(Frames, 0, 99 * 3600 + 3599);
  // A count of 5430 gives 1 minute and 90 % 60 = 30 seconds, drawn as 01:30. The remainder of 30
  // frames makes the colon show.
  const int minutes = Frames / 3600;
  const int seconds = (Frames / 60) % 60;
  const int digits[4] = {minutes / 10, minutes % 10, seconds / 10, seconds % 10};
  // The gap between 8 and 24 leaves the place at 16 free for the colon.
  const int offsets[4] = {0, 8, 24, 32};
  for (int n = 0; n < 4; ++n)
    Board.Draw(X + offsets[n], Y, *FSkin, Bounds(32 + 8 * digits[n], 32, 8, 16));
  if (Frames % 60 >= 30) Board.Draw(X + 16, Y, *FSkin, Bounds(112, 32, 8, 16));
}

void TQelSystemGraphic::DrawSkinPiece(TCaldraSheet& Target, int X, int Y, int SourceX,
                                      int SourceY) {
  Target.Draw(X, Y, *FSkin, Bounds(SourceX, SourceY, kPiece, kPiece));
}

void TQelSystemGraphic::DrawWindow(TCaldraSheet& Target, int X, int Y, int Width, int Height) {
  // The background, index for index (0 included), over the part of the window on the sheet.
  const int64_t left = std::max<int64_t>(0, -int64_t{X});
  // The bounds are counted from the window's own corner: at X = -10 the columns start at 10, so
  // the pattern stays fixed to the window when part of it is cut off. The 64-bit sums cannot
  // overflow for far-off positions.
  const int64_t right = std::min<int64_t>(Width, int64_t{Target.FWidth} - X);
  const int64_t top = std::max<int64_t>(0, -int64_t{Y});
  const int64_t bottom = std::min<int64_t>(Height, int64_t{Target.FHeight} - Y);
  for (int64_t i = top; i < bottom; ++i) {
    // Stretching maps the whole height onto skin rows 0..31, so row 40 of 80 reads skin row 16. A
    // height of 0 never gets here, as the loop is then empty.
    const int64_t sy = FTiling == 0 ? i * 32 / Height : i % 32;
    const uint8_t* source = FSkin->ScanLine(static_cast<int>(sy));
    uint8_t* row = Target.ScanLine(static_cast<int>(Y + i));
    for (int64_t j = left; j < right; ++j)
      row[X + j] = source[FTiling == 0 ? j * 32 / Width : j % 32];
  }
  // A window too small for one corner piece keeps its background but gets no frame.
  if (Width < kPiece || Height < kPiece) return;
  const int across = edgePieces(Width);
  for (int k = 1; k <= across; ++k) {
    DrawSkinPiece(Target, X + kPiece * k, Y, 32 + pieceOffset(k), 0);
    DrawSkinPiece(Target, X + kPiece * k, Y + Height - kPiece, 32 + pieceOffset(k), 24);
  }
  const int down = edgePieces(Height);
  for (int k = 1; k <= down; ++k) {
    DrawSkinPiece(Target, X, Y + kPiece * k, 32, pieceOffset(k));
    DrawSkinPiece(Target, X + Width - kPiece, Y + kPiece * k, 56, pieceOffset(k));
  }
  // Corners go last because the final edge pieces may reach into their squares.
  DrawSkinPiece(Target, X, Y, 32, 0);
  DrawSkinPiece(Target, X + Width - kPiece, Y, 56, 0);
  DrawSkinPiece(Target, X, Y + Height - kPiece, 32, 24);
  DrawSkinPiece(Target, X + Width - kPiece, Y + Height - kPiece, 56, 24);
}

void TQelSystemGraphic::DrawCursor(TCaldraSheet& Target, const TRect& Rect, int Frame) {
  const int width = Rect.Width(), height = Rect.Height();
  if (width < kPiece || height < kPiece) return;
  // The two cursor pictures lie side by side at x 64 and x 96; any non-zero Frame picks the
  // second.
  const int cx = 64 + 32 * (Frame != 0 ? 1 : 0);
  const int right = Rect.Left + width - kPiece, bottom = Rect.Top + height - kPiece;
  const int across = edgePieces(width), down = edgePieces(height);
  // The inside is filled first, since its last row and column may run under the edges drawn next,
  // and those under the corners.
  for (int k = 1; k <= down; ++k)
    for (int m = 1; m <= across; ++m)
      DrawSkinPiece(Target, Rect.Left + kPiece * m, Rect.Top + kPiece * k, cx + pieceOffset(m),
                    pieceOffset(k));
  for (int m = 1; m <= across; ++m) {
    DrawSkinPiece(Target, Rect.Left + kPiece * m, Rect.Top, cx + pieceOffset(m), 0);
    DrawSkinPiece(Target, Rect.Left + kPiece * m, bottom, cx + pieceOffset(m), 24);
  }
  for (int k = 1; k <= down; ++k) {
    DrawSkinPiece(Target, Rect.Left, Rect.Top + kPiece * k, cx, pieceOffset(k));
    DrawSkinPiece(Target, right, Rect.Top + kPiece * k, cx + 24, pieceOffset(k));
  }
  DrawSkinPiece(Target, Rect.Left, Rect.Top, cx, 0);
  DrawSkinPiece(Target, right, Rect.Top, cx + 24, 0);
  DrawSkinPiece(Target, Rect.Left, bottom, cx, 24);
  DrawSkinPiece(Target, right, bottom, cx + 24, 24);
}

TQelSystemGraphic::Character TQelSystemGraphic::RenderCharacter(const std::string& Text, size_t P) {
  const uint8_t byte = static_cast<uint8_t>(Text[P]);
  const platform::GlyphTarget target{FGlyphBoard->Bits(), kGlyphSize, kGlyphSize, kGlyphSize};
  constexpr uint16_t kWhite = 0xFFFF;
  if (byte == '$' && P + 1 < Text.size()) {
    const uint8_t next = static_cast<uint8_t>(Text[P + 1]);
    if (IsLatinLetter(next)) {
      // Capitals take slots 0..25 and small letters 26..51. A 'c' is slot 28, which is column 2 of
      // row 2, read from (24, 24).
      const int slot = next <= 'Z' ? next - 'A' : 26 + next - 'a';
      FGlyphBoard->Draw(
          0, 0, *FGlyphs,
          Bounds(kGlyphSize * (slot % 13), kGlyphSize * (slot / 13), kGlyphSize, kGlyphSize));
      return {2, 2};
    }
    if (next == '$') {
      // The doubled sign shows one '$': it is one byte wide but uses up two bytes of text, which
      // is why width and advance are separate results.
      platform::renderCharacter(FFace, "$", target, kWhite);
      return {1, 2};
    }
  }
  // A lead byte cut off by the end of the text is a cell of its own that shows nothing.
  const int bytes = platform::isLeadByte(byte) && P + 1 < Text.size() ? 2 : 1;
  platform::renderCharacter(FFace, std::string_view(Text).substr(P, bytes), target, kWhite);
  return {bytes, bytes};
}

void TQelSystemGraphic::CopyGlyph(TCaldraSheet& Target, int X, int Y, int Color) {
  // Colour cells are 16 x 16, ten to a row from y 48. The inset of 2 and 4 keeps the 12-pixel
  // glyph inside its cell: colour 13 reads from (50, 68).
  const int sx = 16 * (Color % 10) + 2;
  const int sy = 48 + 16 * (Color / 10) + 4;
  const uint8_t shadow = FSkin->ScanLine(32)[16];
  const auto put = [&Target](int64_t x, int64_t y, uint8_t index) {
    if (x >= 0 && y >= 0 && x < Target.FWidth && y < Target.FHeight)
      Target.ScanLine(static_cast<int>(y))[x] = index;
  };
  for (int i = 0; i < kGlyphSize; ++i) {
    const uint16_t* ink = FGlyphBoard->ScanLine(i);
    for (int j = 0; j < kGlyphSize; ++j) {
      if (ink[j] == 0) continue;
      // The shadow falls one pixel right and down of the ink. The scan reaches that spot later, so
      // ink there overwrites the shadow. Index 0 means no shadow.
      if (shadow > 0) put(int64_t{X} + 1 + j, int64_t{Y} + 3 + i, shadow);
      put(int64_t{X} + j, int64_t{Y} + 2 + i, FSkin->ScanLine(sy + i)[sx + j]);
    }
  }
}

void TQelSystemGraphic::DrawText(TCaldraSheet& Target, int X, int Y, const std::string& Text,
                                 int Color) {
  // Colours repeat every twenty, negative ones too, so the cell always lies on the skin.
  Color = (Color % 20 + 20) % 20;
  int64_t x = X;
  size_t p = 0;
  while (p < Text.size()) {
    if (Text[p] == kHalfSpace) {
      ++p;
      x += kHalfSpaceWidth;
      continue;
    }
    // CopyGlyph takes any non-zero pixel as ink, so leftovers of the previous character would show
    // up in this one.
    FGlyphBoard->Clear();
    const Character c = RenderCharacter(Text, p);
    // On a sheet 160 wide a two-byte character must start before 160 - 12 - 6 = 142; closing
    // punctuation may also start at exactly 142. The pen moves on even when a character is
    // skipped.
    const int64_t limit = int64_t{Target.FWidth} - kCharWidth * c.Bytes - 6;
    if (x < limit || (x == limit && c.Bytes == 2 && isClosingPunctuation(Text, p)))
      CopyGlyph(Target, static_cast<int>(x), Y, Color);
    p += c.Advance;
    x += kCharWidth * c.Bytes;
  }
}
