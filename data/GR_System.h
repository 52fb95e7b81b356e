#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "media/CaldraBoard.h"
#include "media/CaldraSheet.h"
#include "platform/FontRenderer.h"

// The window skin and everything drawn from it: window backgrounds and frames, the cursor,
// scroll arrows, icons, the timer, the vehicle shadow, and game text in the skin's twenty
// colours. Windows are 8-bit sheets that share the skin's palette, so text and frames are written
// as skin indices; arrows, icons, the timer and the shadow go straight onto a screen board.
class TQelSystemGraphic {
 public:
  static constexpr int kSkinWidth = 160;
  static constexpr int kSkinHeight = 80;
  static constexpr int kGlyphSize = 12;
  // Pixels a byte of text takes across.
  static constexpr int kCharWidth = 6;
  // A byte of text that draws nothing and moves the pen half a character on.
  static constexpr char kHalfSpace = '\x01';
  static constexpr int kHalfSpaceWidth = kCharWidth / 2;

  TQelSystemGraphic();
  TQelSystemGraphic(const TQelSystemGraphic&) = delete;
  TQelSystemGraphic& operator=(const TQelSystemGraphic&) = delete;

  // The skin of that name in the folder "System"; an empty name leaves an all-zero skin.
  void LoadImage(const std::string& Name);
  // Non-zero picks the second face, zero the first.
  void SetFont(int Selector);
  // The menu screens' background: the colour of skin pixel (0, 32), in the CaldraRgb layout.
  uint32_t GetBackgroundColor() const;

  void DrawUpArrow(TCaldraBoard& Board, int X, int Y);
  void DrawDownArrow(TCaldraBoard& Board, int X, int Y);
  void DrawIcon(TCaldraBoard& Board, int X, int Y, int Row, int Column);
  void DrawShadow(TCaldraBoard& Board, int X, int Y, int Strength);
  // Minutes and seconds of a count of frames at 60 a second; the colon blinks.
  void DrawTimer(TCaldraBoard& Board, int X, int Y, int Frames);

  void DrawWindow(TCaldraSheet& Target, int X, int Y, int Width, int Height);
  void DrawCursor(TCaldraSheet& Target, const TRect& Rect, int Frame);
  // One line of game text from (X, Y); a character that would reach into the last six pixels
  // of the sheet is skipped, not wrapped.
  void DrawText(TCaldraSheet& Target, int X, int Y, const std::string& Text, int Color);

  std::unique_ptr<TCaldraSheet> FSkin;
  std::unique_ptr<TCaldraSheet> FGlyphs;
  std::unique_ptr<TCaldraBoard> FGlyphBoard;
  int32_t FTiling = 0;  // 0 stretches the window background, any other value tiles it
  int32_t FFontSelector = 0;

 private:
  // Renders the character at Text[P] onto the glyph board; answers its width in bytes and how
  // far the text moves on.
  struct Character {
    int Bytes;
    int Advance;
  };
  Character RenderCharacter(const std::string& Text, size_t P);
  void CopyGlyph(TCaldraSheet& Target, int X, int Y, int Color);
  void DrawSkinPiece(TCaldraSheet& Target, int X, int Y, int SourceX, int SourceY);

  platform::FontFace FFace = platform::FontFace::Gothic;
};
