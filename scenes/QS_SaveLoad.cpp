/*
 * Shows the save slots as a scrolling list, for writing the game to one or reading it back. The
 * first Update runs SetUp, which reads the slots' headers into their windows and picks the slot to
 * start on according to FSaveMode. Further updates move the selection and pass the buttons on to
 * Save, Load or Cancel. Headers arrive in the shared GameSaveHeader, so a slot is drawn before the
 * next one is read. Leave clears FSetUp but keeps the mode fields, because the choice of the next
 * scene still depends on them.
 */
#include "scenes/QS_SaveLoad.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "data/GR_System.h"
#include "data/QD_Vocabulary.h"
#include "media/CaldraDraw.h"
#include "media/MultiInput.h"
#include "platform/Platform.h"
#include "scenes/QS_Field.h"
#include "state/QGD_SaveData.h"
#include "state/QGD_System.h"
#include "state/world/QGD_Map.h"

namespace {

constexpr int32_t kSaveHelpTerm = 146;
constexpr int32_t kLoadHelpTerm = 147;
constexpr int32_t kFileTerm = 148;
constexpr int32_t kLevelTerm = 128;
constexpr int32_t kHpTerm = 129;
constexpr int kSlotHeight = 64;
constexpr int kFirstSlotTop = 40;
constexpr int kScrollStep = 8;
constexpr int kDisabledColour = 3;

std::string formatted(const char* format, int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

TQelSystemGraphic& skin() {
  return *GameSystem->FSystemGraphic;
}

}  // namespace

// TQelSaveFileWindow

TQelSaveFileWindow::TQelSaveFileWindow() {
  for (auto& face : FFaces) {
    face = std::make_unique<TCaldraSheet>();
    face->SetSize(TQelgSystem::kFaceSize, TQelgSystem::kFaceSize);
    face->FTransparent = true;
  }
}

void TQelSaveFileWindow::SetUpSlot(int32_t Slot, bool SaveMode) {
  OpenAt(0, 0, platform::kBoardWidth, kSlotHeight, false);
  const std::string& file = DbVocabulary->Term(kFileTerm);
  FItemCount = 1;
  FCursorWidth = 6 * static_cast<int>(file.size()) + 15;
  FSlot = Slot;
  // A slot whose file is missing or damaged reads as one without a save.
  GameSaveData->LoadHeader(Slot);
  // Kept in the window because the next slot's LoadHeader overwrites the shared header, while
  // NewestSlot and Load need the time later.
  FSaveTime = GameSaveHeader->FSaveTime;
  const bool saved = FSaveTime > 0;
  DrawText(8, 8, file + TQelSystemGraphic::kHalfSpace + formatted("%2d", Slot),
           saved || SaveMode ? 0 : kDisabledColour, true);
  // The windows are reused on a later visit, so faces from an earlier reading are wiped even when
  // the slot has no save.
  for (auto& face : FFaces) face->Clear();
  if (saved) DrawLeader();
}

void TQelSaveFileWindow::DrawLeader() {
  const TQelgSaveHeader& header = *GameSaveHeader;
  DrawText(8, 24, header.FLeaderName, 0, true);
  DrawText(8, 40, DbVocabulary->Term(kLevelTerm), 1, true);
  DrawText(20, 40, formatted("%2d", header.FLeaderLevel), 0, true);
  DrawText(50, 40, DbVocabulary->Term(kHpTerm), 1, true);
  DrawText(62, 40, formatted("%3d", header.FLeaderHp), 0, true);
  for (int i = 0; i < kFaces; ++i)
    LoadFaceSetFace(*FFaces[i], header.GetFaceName(i), header.GetFaceIndex(i), false);
}

void TQelSaveFileWindow::Draw() {
  TQelWindow::Draw();
  if (!IsVisible()) return;
  for (int i = 0; i < kFaces; ++i)
    GameDraw->FBoard->Draw(FX + 96 + 56 * i, FY + 8, *FFaces[i], FFaces[i]->GetBounds());
}

// TQelSaveFileScene

TQelSaveFileScene* SaveFileScene = nullptr;

TQelSaveFileScene::TQelSaveFileScene() : FHelpWindow(std::make_unique<TQelHelpWindow>()) {
  for (auto& window : FSlotWindows) window = std::make_unique<TQelSaveFileWindow>();
  Reset();
}

void TQelSaveFileScene::Reset() {
  TQelScene::Reset();
  FSetUp = false;
  FHelpWindow->Hide();
  FSaveMode = false;
  FFromMenu = false;
  FTopSlot = 1;
  FSelected = 1;
  FArrowCounter = 0;
  FScrollOffset = 0;
}

void TQelSaveFileScene::SetUp() {
  ClearScreen();
  FSetUp = true;
  FHelpWindow->OpenAt(0, 0, platform::kBoardWidth, 32, false);
  FHelpWindow->SetText(DbVocabulary->Term(FSaveMode ? kSaveHelpTerm : kLoadHelpTerm));
  for (int32_t i = 1; i <= kSlots; ++i) Slot(i).SetUpSlot(i, FSaveMode);
  // The last save slot comes from a save file, so it may be anything.
  FSelected = FSaveMode ? std::clamp(GameSystem->FLastSaveSlot, 1, kSlots) : NewestSlot();
  // Puts the selection third from the top where possible: slot 5 gives top slot 3, while slots 1
  // to 3 give 1.
  FTopSlot = std::max(1, FSelected - 2);
  Slot(FSelected).SetCursorActive(true);
  FArrowCounter = 0;
  FadeIn(20);
}

// Relies on the times SetUpSlot has stored. The strict comparison lets the lowest number win among
// equal times, so slot 1 is the answer when nothing is saved.
int32_t TQelSaveFileScene::NewestSlot() const {
  int32_t newest = 1;
  for (int32_t i = 2; i <= kSlots; ++i)
    if (Slot(i).FSaveTime > Slot(newest).FSaveTime) newest = i;
  return newest;
}

void TQelSaveFileScene::Update() {
  if (!FSetUp) SetUp();
  FHelpWindow->Update();
  for (auto& window : FSlotWindows) window->Update();
  ++FArrowCounter;
  // A scroll of 64 pixels runs out in 8 updates, and the selection cannot move until it has
  // reached 0.
  if (FScrollOffset > 0) FScrollOffset = std::max(0, FScrollOffset - kScrollStep);
  if (FScrollOffset < 0) FScrollOffset = std::min(0, FScrollOffset + kScrollStep);
  if (FScrollOffset == 0) {
    if (GameInput->FRepeated & kButtonDown && FSelected < kSlots)
      MoveSelection(1);
    else if (GameInput->FRepeated & kButtonUp && FSelected > 1)
      MoveSelection(-1);
  }
  if (GameInput->FPressed & kButtonDecision) {
    if (FSaveMode)
      Save();
    else
      Load();
  } else if (GameInput->FPressed & kButtonCancel) {
    Cancel();
  }
}

void TQelSaveFileScene::MoveSelection(int32_t Step) {
  GameSystem->PlaySound(GameSystem->GetCursorSound());
  Slot(FSelected).SetCursorShown(false);
  FSelected += Step;
  Slot(FSelected).SetCursorActive(true);
  // The offset starts a full slot height against the move, so the rows are first drawn where they
  // were. When the top goes from 1 to 2, slot 2 is at 40 + 0 + 64 = 104, its old place, and then
  // glides up to 40.
  if (FSelected - kShownSlots >= FTopSlot) {
    ++FTopSlot;
    FScrollOffset = -kSlotHeight;
  } else if (FSelected < FTopSlot) {
    --FTopSlot;
    FScrollOffset = kSlotHeight;
  }
}

void TQelSaveFileScene::Save() {
  const int32_t lastSlot = GameSystem->FLastSaveSlot;
  // Set before writing because the slot number is part of what a save file holds; a failed write
  // puts it and the count back.
  GameSystem->FLastSaveSlot = FSelected;
  ++GameSystem->FSaveCount;
  // A save that could not be written leaves the old one whole; the game goes on unsaved.
  if (!GameSaveData->SaveGame(FSelected)) {
    GameSystem->FLastSaveSlot = lastSlot;
    --GameSystem->FSaveCount;
    GameSystem->PlaySound(GameSystem->GetBuzzerSound());
    return;
  }
  GameSystem->PlaySound(GameSystem->GetDecisionSound());
  Leave();
  GameSystem->FScene = FFromMenu ? kSceneMenu : kSceneField;
}

void TQelSaveFileScene::Load() {
  if (Slot(FSelected).FSaveTime <= 0) {
    GameSystem->PlaySound(GameSystem->GetBuzzerSound());
    return;
  }
  LeaveWithMusicFaded([this] { Leave(); });
  // A save damaged beyond its header leaves the game as it was; the slots are read again.
  if (!GameSaveData->LoadGame(FSelected)) {
    // Leave has cleared FSetUp and FScene is unchanged, so the next Update sets this scene up
    // again.
    GameSystem->PlaySound(GameSystem->GetBuzzerSound());
    return;
  }
  EnterLoadedGame();
  FieldScene->FadeIn(3);
}

void EnterLoadedGame() {
  GameSystem->FScene = kSceneField;
  // The loaded music starts without the fade-in it was stored with.
  GameSystem->FCurrentMusic.FFadeIn = 0;
  GameSystem->PlayMusic(GameSystem->FCurrentMusic, true);
  if (GameMap) GameMap->FEvents.RefreshPages();
}

void TQelSaveFileScene::Cancel() {
  GameSystem->PlaySound(GameSystem->GetCancelSound());
  Leave();
  if (FSaveMode)
    GameSystem->FScene = FFromMenu ? kSceneMenu : kSceneField;
  else
    GameSystem->FScene = kSceneTitle;
}

void TQelSaveFileScene::Leave() {
  FadeOut(20);
  ClearScreen();
  FSetUp = false;
  FHelpWindow->Hide();
  FArrowCounter = 0;
  FScrollOffset = 0;
}

void TQelSaveFileScene::Draw() {
  if (!FSetUp) return;
  // Slots outside the list are drawn too and covered afterwards: at rest the one above the top
  // spans -24 to 40, hidden by the help window down to 32 and by the strip below it.
  for (int32_t i = 1; i <= kSlots; ++i) {
    TQelSaveFileWindow& window = Slot(i);
    window.FY = kFirstSlotTop + kSlotHeight * (i - FTopSlot) - FScrollOffset;
    window.Draw();
  }
  FHelpWindow->Draw();
  TCaldraBoard& board = *GameDraw->FBoard;
  const uint32_t background = skin().GetBackgroundColor();
  board.FillRect(Bounds(0, 32, platform::kBoardWidth, 8), background);
  board.FillRect(Bounds(0, 232, platform::kBoardWidth, 8), background);
  // The arrows show for 20 updates and vanish for 20: a counter of 45 gives 45 / 20 % 2 = 0, so
  // they are drawn.
  if (FArrowCounter / 20 % 2 != 0) return;
  if (FTopSlot > 1) skin().DrawUpArrow(board, 152, 32);
  if (FTopSlot < kLastTopSlot) skin().DrawDownArrow(board, 152, 232);
}
