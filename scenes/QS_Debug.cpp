/*
 * Lets a tester browse and change the game's switches and variables while it runs. The left window
 * picks a block of ten IDs, the right window an entry in it, and a third window edits a variable
 * digit by digit; whichever window has the active cursor receives the buttons. The chosen list and
 * the places in it live in globals, so they survive Reset and the next visit opens where the last
 * one ended. Changes go straight into GameSystem, and leaving refreshes the map's event pages.
 */
#include "scenes/QS_Debug.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/GR_System.h"
#include "data/QD_Switch.h"
#include "media/CaldraDraw.h"
#include "media/MultiInput.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_Monster.h"
#include "state/world/QGD_Map.h"

int32_t DebugMode = 0;
int32_t DebugSwitchCursor = 0;
int32_t DebugVariableCursor = 0;
int32_t DebugRightIndex = 0;
TQelDebugScene* DebugScene = nullptr;

namespace {

constexpr int kRows = 10;
constexpr int kValueColumns = 7;
constexpr char kNarrow = TQelSystemGraphic::kHalfSpace;

// A position holds page and row in one number, page * 10 + row, and each list keeps its own.
// Position 23 is page 2, row 3, which stands for IDs 231 to 240.
int32_t& Position(int32_t Mode) {
  return Mode == 0 ? DebugSwitchCursor : DebugVariableCursor;
}

int32_t TableSize(int32_t Mode) {
  return Mode == 0 ? DbSwitch->Count() : DbVariable->Count();
}

// The list's last page of 100 IDs; an empty list has one page.
int32_t LastPage(int32_t Mode) {
  // 100 entries give page 0 and 101 give page 1. For an empty list -1 / 100 truncates to 0, not to
  // -1.
  return (TableSize(Mode) - 1) / 100;
}

// The ID on row Row of the right window.
int32_t RowId(int Row) {
  return Position(DebugMode) * 10 + Row + 1;
}

void Play(TQelSound& Sound) {
  GameSystem->PlaySound(Sound);
}

std::string Format(const char* Pattern, int32_t A, int32_t B = 0) {
  // Longer text is cut to 31 characters, so only numbers are formatted here and names are appended
  // outside.
  char text[32];
  std::snprintf(text, sizeof text, Pattern, A, B);
  return text;
}

}  // namespace

// ---- windows ----

void TQelDebugLeftWindow::Open() {
  OpenAt(0, 32, 96, 176, false);
  SetCursorActive(true);
  SetCursorIndex(Position(DebugMode) % kRows);
  Refresh();
}

void TQelDebugLeftWindow::DrawItem(int X, int Y, int Index) {
  // At position 23 the page starts at 200, so the row with index 3 reads 0231-0240, the same IDs
  // RowId gives for that position.
  const int32_t Base = Position(DebugMode) / 10 * 100 + 10 * Index;
  const std::string Text = std::string(DebugMode == 0 ? "S" : "V") + kNarrow + "[" + kNarrow +
                           Format("%.4d-%.4d", Base + 1, Base + 10) + kNarrow + "]";
  DrawText(X, Y, Text, 0, false);
}

void TQelDebugRightWindow::Open() {
  OpenAt(96, 32, 224, 176, false);
  SetCursorIndex(DebugRightIndex);
  Refresh();
}

void TQelDebugRightWindow::DrawItem(int X, int Y, int Index) {
  const int32_t Id = RowId(Index);
  // The last block may reach past the end of the list; those rows stay blank, and UpdateRight
  // ignores a decision on them.
  if (Id > TableSize(DebugMode)) return;
  const TCatalogItem* Record =
      DebugMode == 0 ? static_cast<TCatalogItem*>(DbSwitch->Find(Id)) : DbVariable->Find(Id);
  DrawText(X, Y, Format("%.4d:", Id) + (Record ? Record->FName : std::string()), 0, false);
  if (DebugMode == 0) {
    const std::string State = GameSystem->GetSwitch(Id)
                                  ? std::string("[ ON ]")
                                  : std::string("[") + kNarrow + "OFF" + kNarrow + "]";
    DrawText(X + 172, Y, State, 0, false);
  } else {
    DrawText(X + 160, Y, Format("%8d", GameSystem->GetVariable(Id)), 0, false);
  }
}

void TQelDebugValueWindow::Open() {
  // A value loaded from a save may be longer than the editor's six digits.
  FValue = std::clamp(FValue, -kLimit, kLimit);
  OpenAt(120, 104, 94, 32, false);
  FColumns = kValueColumns;
  FColumnWidth = 12;
  FCursorWidth = 6;
  FItemCount = kValueColumns;
  // Column 0 is the sign and columns 1 to 6 are the digits, so editing starts at the ones.
  FCursorIndex = kValueColumns - 1;
  SetCursorActive(true);
  Refresh();
  DrawValue();
}

void TQelDebugValueWindow::Update() {
  TQelWindow::Update();
  if (!IsVisible()) return;
  const InputButtons Repeated = GameInput->FRepeated;
  const int Step = (Repeated & kButtonUp) ? 1 : (Repeated & kButtonDown) ? -1 : 0;
  if (Step != 0) {
    Play(GameSystem->GetCursorSound());
    if (FCursorIndex == 0) {
      // On the sign column up and down do the same. Zero has no negative, so it keeps its plus.
      FValue = -FValue;
    } else {
      EditDigit(FCursorIndex, Step);
    }
  }
  DrawValue();
}

void TQelDebugValueWindow::EditDigit(int Column, int Step) {
  std::string Digits = Format("%.6d", std::abs(FValue));
  char& Digit = Digits[static_cast<size_t>(Column - 1)];
  // A digit wraps by itself without carrying: 000129 with the last digit stepped up becomes
  // 000120. Adding 10 first keeps 0 - 1 from going negative and gives 9.
  Digit = static_cast<char>('0' + (Digit - '0' + 10 + Step) % 10);
  const int32_t Magnitude = std::stoi(Digits);
  // Steps work on the magnitude, so up turns -000120 into -000121. A magnitude of 0 loses the
  // minus sign.
  FValue = FValue < 0 ? -Magnitude : Magnitude;
}

void TQelDebugValueWindow::DrawValue() {
  const std::string Text = (FValue < 0 ? "-" : "+") + Format("%.6d", std::abs(FValue));
  for (int k = 0; k < kValueColumns; ++k) {
    TRect Box;
    ContentRect(k, Box);
    // The cell is cleared first, or the new character would be drawn over the old one.
    FContentSheet->FillRect(Box, 0);
    DrawText(8 + 12 * k, 8, Text.substr(static_cast<size_t>(k), 1), 0, false);
  }
  for (int k = 0; k < kValueColumns; ++k) RedrawItem(k, k == FCursorIndex);
}

// ---- scene ----

TQelDebugScene::TQelDebugScene()
    : FLeftWindow(std::make_unique<TQelDebugLeftWindow>()),
      FRightWindow(std::make_unique<TQelDebugRightWindow>()),
      FValueWindow(std::make_unique<TQelDebugValueWindow>()) {}

void TQelDebugScene::Reset() {
  TQelScene::Reset();
  // Makes the next Update open the windows again.
  FSetUp = false;
  FLeftWindow->Hide();
  FRightWindow->Hide();
  // An editor left open by a reset would otherwise still stand over the next visit.
  FValueWindow->Hide();
}

void TQelDebugScene::SetUp() {
  FSetUp = true;
  FLeftWindow->Open();
  FRightWindow->Open();
}

void TQelDebugScene::Update() {
  if (!FSetUp) SetUp();
  FLeftWindow->Update();
  FRightWindow->Update();
  FValueWindow->Update();
  // Only one handler runs per update, so a press that passes the cursor to another window is not
  // handled there a second time.
  if (FLeftWindow->FCursorActive) {
    UpdateLeft();
  } else if (FRightWindow->FCursorActive) {
    UpdateRight();
  } else if (FValueWindow->FCursorActive) {
    UpdateValue();
  }
}

void TQelDebugScene::UpdateLeft() {
  int32_t& P = Position(DebugMode);
  const int Row = FLeftWindow->FCursorIndex;
  if (Row != P % kRows) {
    // Replaces the row and keeps the page: position 23 with the cursor on row 5 becomes 25.
    P = P / 10 * 10 + Row;
    FRightWindow->Refresh();
  }
  const InputButtons Repeated = GameInput->FRepeated;
  const InputButtons Pressed = GameInput->FPressed;
  if (Repeated & kButtonRight) {
    TurnPage(true);
  } else if (Repeated & kButtonLeft) {
    TurnPage(false);
  } else if (Pressed & kButtonDecision) {
    Play(GameSystem->GetDecisionSound());
    FLeftWindow->SetCursorActive(false);
    FRightWindow->SetCursorActive(true);
  } else if (Pressed & kButtonCancel) {
    Play(GameSystem->GetCancelSound());
    Leave();
  }
}

// Past the last page of a list comes the other list's first, before the first its last.
void TQelDebugScene::TurnPage(bool Forward) {
  Play(GameSystem->GetCursorSound());
  int32_t& P = Position(DebugMode);
  const int Row = FLeftWindow->FCursorIndex;
  if (Forward && P / 10 < LastPage(DebugMode)) {
    P += 10;
  } else if (!Forward && P / 10 > 0) {
    P -= 10;
  } else {
    DebugMode = 1 - DebugMode;
    // P still refers to the list being left, so the position is looked up again after the switch.
    // Going back from the first page into a list of 150 entries gives page 1, position 10 + Row.
    Position(DebugMode) = (Forward ? 0 : LastPage(DebugMode) * 10) + Row;
  }
  FLeftWindow->Refresh();
  FRightWindow->Refresh();
  FLeftWindow->SetCursorActive(true);
}

void TQelDebugScene::UpdateRight() {
  const int32_t Id = RowId(FRightWindow->FCursorIndex);
  const InputButtons Pressed = GameInput->FPressed;
  if (Pressed & kButtonDecision) {
    if (Id > TableSize(DebugMode)) return;
    Play(GameSystem->GetDecisionSound());
    if (DebugMode == 0) {
      GameSystem->SetSwitch(Id, GameSystem->GetSwitch(Id) ? 0 : 1);
      FRightWindow->Refresh();
      FRightWindow->SetCursorActive(true);
    } else {
      FRightWindow->SetCursorActive(false);
      // The value must be in place before Open, which clamps and draws it.
      FValueWindow->FValue = GameSystem->GetVariable(Id);
      FValueWindow->Open();
    }
  } else if (Pressed & kButtonCancel) {
    Play(GameSystem->GetCancelSound());
    FLeftWindow->SetCursorActive(true);
    FRightWindow->SetCursorShown(false);
  }
}

void TQelDebugScene::UpdateValue() {
  const InputButtons Pressed = GameInput->FPressed;
  if (Pressed & kButtonDecision) {
    Play(GameSystem->GetDecisionSound());
    FValueWindow->Hide();
    // The right window's cursor still marks the row the editor was opened from, so it names the
    // variable to store.
    GameSystem->SetVariable(RowId(FRightWindow->FCursorIndex), FValueWindow->FValue);
    FRightWindow->Refresh();
    FRightWindow->SetCursorActive(true);
  } else if (Pressed & kButtonCancel) {
    Play(GameSystem->GetCancelSound());
    FValueWindow->Hide();
    FRightWindow->SetCursorActive(true);
  }
}

void TQelDebugScene::Leave() {
  // Saved before Reset hides the windows, for the right window's next Open.
  DebugRightIndex = FRightWindow->FCursorIndex;
  Reset();
  // Monsters still present mean the scene was entered with a battle under way, so control goes
  // back there.
  GameSystem->FScene = GameMonster && GameMonster->Count() > 0 ? kSceneBattle : kSceneField;
  // Changed switches and variables take effect on the map at once.
  if (GameMap) GameMap->FEvents.RefreshPages();
}

void TQelDebugScene::Draw() {
  if (!FSetUp) return;
  TCaldraBoard& Board = *GameDraw->FBoard;
  Board.FillRect({0, 0, Board.GetWidth(), Board.GetHeight()},
                 GameSystem->FSystemGraphic->GetBackgroundColor());
  FLeftWindow->Draw();
  FRightWindow->Draw();
  // Drawn last because the editor lies over the right window.
  FValueWindow->Draw();
}
