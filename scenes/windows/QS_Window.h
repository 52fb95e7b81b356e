#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "media/CaldraSheet.h"
#include "media/Geometry.h"
#include "media/InputButtons.h"

// The base of every game window: a rectangle drawn with the window skin, a list of items in rows
// and columns, a blinking cursor that follows the direction keys, a smooth one-row scroll with
// blinking arrows, and an opening and closing animation about the window's middle line.
//
// The window is composed in three 8-bit sheets on the skin's palette: the bare skin (back), the
// items and texts (contents, transparent, one row taller than the window: a ring of the visible
// rows and one more), and the composed window, which is stretched onto the screen board.
class TQelWindow {
 public:
  static constexpr int kOpenSteps = 8;

  TQelWindow();
  virtual ~TQelWindow();
  TQelWindow(const TQelWindow&) = delete;
  TQelWindow& operator=(const TQelWindow&) = delete;

  virtual void CursorRect(int Index, TRect& Rect) const;
  virtual void ContentRect(int Index, TRect& Rect) const;
  // One item onto the contents sheet, its text starting at (X, Y).
  virtual void DrawItem(int X, int Y, int Index);
  virtual void ScrollDown();
  virtual void ScrollUp();
  virtual void MoveCursorByInput();
  virtual void ComposeScrolled();
  virtual void Refresh();
  virtual void Hide();
  virtual void Close();
  virtual void Update();
  virtual void Draw();
  virtual void DrawText(int X, int Y, const std::string& Text, int Colour, bool RefreshNow);

  void OpenAt(int X, int Y, int Width, int Height, bool Animate);
  void OpenAtAndRefresh(int X, int Y, int Width, int Height, bool Animate);
  bool IsVisible() const;
  bool IsOpen() const;
  bool IsOpenOpaque() const;
  void RedrawItem(int Index, bool WithCursor);
  void SetCursorIndex(int Index);
  void SetTopRow(int Row);
  void SetCursorShown(bool Value);
  void SetCursorActive(bool Value);

  int32_t FColumns = 1;
  std::unique_ptr<TCaldraSheet> FWindowSheet;
  std::unique_ptr<TCaldraSheet> FBackSheet;
  std::unique_ptr<TCaldraSheet> FContentSheet;
  int32_t FX = 0;
  int32_t FY = 0;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FColumnWidth = 0;
  int32_t FRowHeight = 16;
  int32_t FVisibleRows = 0;
  int32_t FContentLeft = 8;
  int32_t FContentTop = 8;
  int32_t FCursorWidth = 0;
  int32_t FCursorHeight = 16;
  int32_t FItemCount = 0;
  int32_t FCursorIndex = 0;
  int32_t FTopRow = 0;
  int32_t FScrollOffset = 0;
  bool FCursorShown = false;
  bool FCursorActive = false;
  int32_t FBlinkCounter = 0;
  int32_t FOpenState = 0;
  int32_t FCloseState = 0;
  int32_t FArrowCounter = 0;

 private:
  void RedrawScrolledRow(int Row);
  void AdvanceScroll();
  int InsetForAnimation() const;
};

// Input and sounds as the pages of the menu and the shop answer a key: the button newly pressed
// in this frame, and the system's decision, cancel and buzzer sounds.
bool NewlyPressed(InputButtons Buttons);
void PlayDecisionSound();
void PlayCancelSound();
void PlayBuzzerSound();
