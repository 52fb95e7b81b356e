/*
 * Drawing goes through two layers: items are drawn once onto the contents sheet, then copied over
 * the bare skin into the window sheet, which Draw stretches onto the board. Update runs the
 * animation counters, reads the keys and repaints only the items whose look changed. While
 * FScrollOffset is not 0 a row scroll is under way: input waits, and Draw recomposes the whole
 * window from the ring. A caller sets FColumns, calls OpenAt, sets FItemCount and then calls
 * Refresh, since OpenAt resets the list state and draws no items.
 */
#include "scenes/windows/QS_Window.h"

#include <algorithm>

#include "data/GR_System.h"
#include "media/CaldraDraw.h"
#include "media/MultiInput.h"
#include "state/QGD_System.h"

namespace {

// Looked up at each call instead of kept, so a replaced system graphic is used from the next
// drawing on.
TQelSystemGraphic& skin() {
  return *GameSystem->FSystemGraphic;
}

}  // namespace

TQelWindow::TQelWindow()
    : FWindowSheet(std::make_unique<TCaldraSheet>()),
      FBackSheet(std::make_unique<TCaldraSheet>()),
      FContentSheet(std::make_unique<TCaldraSheet>()) {}

TQelWindow::~TQelWindow() = default;

void TQelWindow::OpenAt(int X, int Y, int Width, int Height, bool Animate) {
  FX = X;
  FY = Y;
  FWidth = Width;
  FHeight = Height;
  FColumnWidth = FWidth / FColumns;
  FRowHeight = 16;
  // The frame takes 8 pixels above and below: a height of 80 leaves 64, which is four rows.
  FVisibleRows = (FHeight - 16) / 16;
  FContentLeft = 8;
  FContentTop = 8;
  FCursorWidth = FColumnWidth - 16;
  FCursorHeight = 16;
  // Only a preset of one item per visible row; a list puts its own count here after opening.
  FItemCount = FVisibleRows;
  FCursorIndex = 0;
  FTopRow = 0;
  FCursorShown = false;
  FCursorActive = false;
  FBlinkCounter = 0;
  FArrowCounter = 0;
  FWindowSheet->SetSize(Width, Height);
  FBackSheet->SetSize(Width, Height);
  // The extra 16 pixels hold the ring's spare row, where a row about to scroll in is drawn while
  // the old ones are still in view.
  FContentSheet->SetSize(Width, Height + 16);
  FWindowSheet->FPalette = skin().FSkin->FPalette;
  FWindowSheet->UpdatePalette();
  FWindowSheet->FTransparent = false;
  skin().DrawWindow(*FWindowSheet, 0, 0, Width, Height);
  // The bare skin is saved before anything is drawn on it; later repaints erase by copying from
  // here.
  FBackSheet->Draw(0, 0, *FWindowSheet, FWindowSheet->GetBounds());
  FContentSheet->Clear();
  FContentSheet->FTransparent = true;
  FOpenState = Animate ? 1 : kOpenSteps;
  // A close that has not advanced yet is called off; one further along runs on but no longer
  // hides the window.
  if (FCloseState == 1) FCloseState = 0;
}

void TQelWindow::OpenAtAndRefresh(int X, int Y, int Width, int Height, bool Animate) {
  OpenAt(X, Y, Width, Height, Animate);
  Refresh();
}

bool TQelWindow::IsVisible() const {
  return FWindowSheet->FWidth > 0 && FWindowSheet->FHeight > 0;
}

// False during either animation, which keeps Update from reading keys until the window stands
// still.
bool TQelWindow::IsOpen() const {
  return IsVisible() && FCloseState == 0 && FOpenState == kOpenSteps;
}

bool TQelWindow::IsOpenOpaque() const {
  return IsOpen() && !FWindowSheet->FTransparent;
}

// Relative to the window and its current scroll. In a 320 wide window with two columns and FTopRow
// 1, index 7 is in column 1, row 3: left 164, top 40, right 316, bottom 56.
void TQelWindow::CursorRect(int Index, TRect& Rect) const {
  Rect.Left = Index % FColumns * FColumnWidth + FContentLeft - 4;
  Rect.Top = (Index / FColumns - FTopRow) * FRowHeight + FContentTop;
  Rect.Right = Rect.Left + FCursorWidth + 8;
  Rect.Bottom = Rect.Top + FCursorHeight;
}

// Differs from CursorRect only vertically: with four visible rows the ring has five, so row 5
// reuses the place of row 0 at top 8.
void TQelWindow::ContentRect(int Index, TRect& Rect) const {
  CursorRect(Index, Rect);
  // The contents sheet keeps the visible rows and one more in a ring.
  Rect.Top = Index / FColumns % (FVisibleRows + 1) * FRowHeight + FContentTop;
  Rect.Bottom = Rect.Top + FCursorHeight;
}

void TQelWindow::DrawItem(int, int, int) {}

void TQelWindow::Refresh() {
  FWindowSheet->Draw(0, 0, *FBackSheet, FBackSheet->GetBounds());
  FContentSheet->Clear();
  FContentSheet->FTransparent = true;
  for (int k = 0; k < FVisibleRows * FColumns; ++k) {
    const int n = FTopRow * FColumns + k;
    if (n >= FItemCount) continue;
    TRect r;
    ContentRect(n, r);
    // The 4 undoes the cursor's margin to the left, so the text of column 0 starts at 8.
    DrawItem(r.Left + 4, r.Top, n);
    RedrawItem(n, false);
  }
}

void TQelWindow::RedrawItem(int Index, bool WithCursor) {
  TRect r;
  CursorRect(Index, r);
  // The order matters: skin first to erase the old cursor, then the cursor, then the transparent
  // contents, so the text stays on top.
  FWindowSheet->Draw(r.Left, r.Top, *FBackSheet, r);
  if (FCursorShown && WithCursor)
    skin().DrawCursor(*FWindowSheet, r, FCursorActive ? FBlinkCounter / 10 % 2 : 1);
  TRect c;
  ContentRect(Index, c);
  FWindowSheet->Draw(r.Left, r.Top, *FContentSheet, c);
}

void TQelWindow::RedrawScrolledRow(int Row) {
  for (int k = 0; k < FColumns; ++k) {
    const int n = Row * FColumns + k;
    TRect r;
    ContentRect(n, r);
    // The place in the ring still holds a row that has left the view; it is cleared even when no
    // item takes it over.
    FContentSheet->FillRect(r, 0);
    if (n < FItemCount) DrawItem(r.Left + 4, r.Top, n);
  }
}

void TQelWindow::ScrollDown() {
  // Drawn before FTopRow moves, into the one ring row not in view: from top row 0 with four
  // visible, row 4 goes to place 4. The offset then starts a full row back, so the first picture
  // equals the old one.
  RedrawScrolledRow(FTopRow + FVisibleRows);
  ++FTopRow;
  FScrollOffset = -FRowHeight;
}

void TQelWindow::ScrollUp() {
  RedrawScrolledRow(FTopRow - 1);
  --FTopRow;
  FScrollOffset = FRowHeight;
}

void TQelWindow::ComposeScrolled() {
  FWindowSheet->Draw(0, 0, *FBackSheet, FBackSheet->GetBounds());
  const int d = FTopRow % (FVisibleRows + 1);
  const int o = FScrollOffset;
  // Where the view starts in the ring, in pixels. With four visible rows, top row 3 and offset 0,
  // this is 48: 32 pixels come from the ring's end and the other 32 from its start.
  const int a = d * FRowHeight + o;
  const int h = std::min((FVisibleRows + 1 - d) * FRowHeight - o, FVisibleRows * FRowHeight);
  FWindowSheet->Draw(0, FContentTop, *FContentSheet, Bounds(0, FContentTop + a, FWidth, h));
  // The rows that wrap round the ring come from its start.
  if (a - FRowHeight > 0)
    FWindowSheet->Draw(0, FContentTop + h, *FContentSheet,
                       Bounds(0, FContentTop, FWidth, a - FRowHeight));
}

void TQelWindow::MoveCursorByInput() {
  const InputButtons repeated = GameInput->FRepeated;
  const int count = FItemCount;
  int c = FCursorIndex;
  if (FColumns == 1) {
    // A list longer than the window stops at its ends, since ScrollUp and ScrollDown move by a
    // single row. A shorter one wraps round: with three items, Down from 2 gives 0 and Up from 0
    // gives 2.
    if (count > FVisibleRows) {
      if (repeated & kButtonDown) c = std::min(count - 1, c + 1);
      if (repeated & kButtonUp) c = std::max(0, c - 1);
    } else if (count > 0) {
      if (repeated & kButtonDown) c = (c + 1) % count;
      if (repeated & kButtonUp) c = (c + count - 1) % count;
    }
  } else {
    // Down may land on a shorter last row only while rows remain below the view. With five items
    // in two columns and two visible rows, index 3 goes to 4; once the third row shows, it stays.
    if (repeated & kButtonDown &&
        (c < count - FColumns || FColumns * (FTopRow + FVisibleRows) < count))
      c = std::min(count - 1, c + FColumns);
    if (repeated & kButtonUp && c >= FColumns) c = std::max(0, c - FColumns);
    if (repeated & kButtonRight) c = std::min(count - 1, c + 1);
    if (repeated & kButtonLeft) c = std::max(0, c - 1);
  }
  // With no items the limit count - 1 is -1, which is brought back to 0.
  FCursorIndex = std::max(c, 0);
  const int row = FCursorIndex / FColumns;
  if (row < FTopRow)
    ScrollUp();
  else if (row >= FTopRow + FVisibleRows)
    ScrollDown();
}

// A 16 pixel row takes four updates. Draw composes the steps between, but not offset 0, so the
// resting picture is composed here. The blink counter at 0 makes the next Update paint the cursor
// again.
void TQelWindow::AdvanceScroll() {
  FScrollOffset =
      FScrollOffset > 0 ? std::max(FScrollOffset - 4, 0) : std::min(FScrollOffset + 4, 0);
  if (FScrollOffset != 0) return;
  ComposeScrolled();
  FBlinkCounter = 0;
  RedrawItem(FCursorIndex, false);
}

void TQelWindow::Update() {
  ++FArrowCounter;
  if (FCloseState == 0) {
    if (FOpenState >= 1 && FOpenState < kOpenSteps) ++FOpenState;
  } else {
    ++FCloseState;
  }
  if (FCloseState >= kOpenSteps) {
    if (FOpenState == 0) Hide();
    FCloseState = 0;
  }
  if (!IsOpen() || !FCursorShown) return;
  if (FScrollOffset == 0) {
    if (FCursorActive) {
      const int old = FCursorIndex;
      MoveCursorByInput();
      if (FCursorIndex != old) {
        GameSystem->PlaySound(GameSystem->GetCursorSound());
        RedrawItem(old, false);
        FBlinkCounter = 0;
      }
    }
    // The cursor picture changes every ten counts, so other frames need no repaint. Setting the
    // counter to 0 forces one at once.
    if (FBlinkCounter % 10 == 0) RedrawItem(FCursorIndex, true);
    ++FBlinkCounter;
  }
  if (FScrollOffset != 0) AdvanceScroll();
}

// Pixels cut from the top and again from the bottom. At height 80, open step 1 gives 40, so
// nothing shows; step 4 gives 22, leaving 36; step 8 gives 0. Closing runs the other way.
int TQelWindow::InsetForAnimation() const {
  if (FCloseState >= 1 && FCloseState < kOpenSteps) return FHeight * FCloseState / 14;
  if (FCloseState == 0 && FOpenState >= 1) return FHeight * (kOpenSteps - FOpenState) / 14;
  return FHeight / 2;
}

void TQelWindow::Draw() {
  if (!IsVisible()) return;
  if (FScrollOffset != 0) ComposeScrolled();
  TCaldraBoard& board = *GameDraw->FBoard;
  const int inset = InsetForAnimation();
  const TRect dest{FX, FY + inset, FX + FWidth, FY + FHeight - inset};
  if (dest.Height() > 0) board.StretchDraw(dest, *FWindowSheet, FWindowSheet->GetBounds());
  // The arrows show for twenty updates and are off for the next twenty. They go straight onto the
  // board, so the window sheet never has to erase them.
  if (FArrowCounter / 20 % 2 != 0) return;
  if (FTopRow > 0) skin().DrawUpArrow(board, FX + FWidth / 2 - 8, FY);
  if ((FTopRow + FVisibleRows) * FColumns < FItemCount)
    skin().DrawDownArrow(board, FX + FWidth / 2 - 8, FY + FHeight - 8);
}

void TQelWindow::DrawText(int X, int Y, const std::string& Text, int Colour, bool RefreshNow) {
  skin().DrawText(*FContentSheet, X, Y, Text, Colour);
  // Only with the first row on top do positions on the contents sheet and in the window agree, so
  // only then can the text be copied across unchanged.
  if (RefreshNow && FTopRow == 0) {
    const TRect box =
        Bounds(X, Y + 2, static_cast<int>(Text.size()) * TQelSystemGraphic::kCharWidth + 1, 13);
    FWindowSheet->Draw(box.Left, box.Top, *FContentSheet, box);
  }
}

void TQelWindow::Hide() {
  SetCursorShown(false);
  FOpenState = 0;
  FCloseState = 0;
  // Empty sheets are what IsVisible tests, so this is what makes the window count as hidden.
  FWindowSheet->SetSize(0, 0);
  FBackSheet->SetSize(0, 0);
  FContentSheet->SetSize(0, 0);
}

// Only starts the animation; Update hides the window once its count reaches 8.
void TQelWindow::Close() {
  if (!IsVisible()) return;
  Refresh();
  SetCursorShown(false);
  FOpenState = 0;
  FCloseState = 1;
}

void TQelWindow::SetCursorIndex(int Index) {
  // The old place is repainted before the index changes, or the cursor would stay there.
  RedrawItem(FCursorIndex, false);
  FCursorIndex = std::min(Index, FItemCount - 1);
  // An empty list leaves the cursor at -1, which must not scroll above the first row.
  const int row = std::max(FCursorIndex, 0) / FColumns;
  // Moves the list no further than needed: with four visible rows, row 6 gives top row 3.
  if (row < FTopRow)
    SetTopRow(row);
  else if (row >= FTopRow + FVisibleRows)
    SetTopRow(row - FVisibleRows + 1);
}

void TQelWindow::SetTopRow(int Row) {
  FTopRow = Row;
  Refresh();
}

void TQelWindow::SetCursorShown(bool Value) {
  FCursorShown = Value;
  if (!Value) FCursorActive = false;
  FBlinkCounter = 0;
  RedrawItem(FCursorIndex, true);
}

void TQelWindow::SetCursorActive(bool Value) {
  FCursorActive = Value;
  // An active cursor is always a shown one; SetCursorShown keeps the same rule by deactivating a
  // cursor it hides.
  if (Value) FCursorShown = true;
  FBlinkCounter = 0;
  RedrawItem(FCursorIndex, true);
}

// Buttons may combine several flags, and one of them is enough.
bool NewlyPressed(InputButtons Buttons) {
  return (GameInput->FPressed & Buttons) != 0;
}

void PlayDecisionSound() {
  GameSystem->PlaySound(GameSystem->GetDecisionSound());
}

void PlayCancelSound() {
  GameSystem->PlaySound(GameSystem->GetCancelSound());
}

void PlayBuzzerSound() {
  GameSystem->PlaySound(GameSystem->GetBuzzerSound());
}
