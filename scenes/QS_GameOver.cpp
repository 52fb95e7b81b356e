/*
 * Shows the game-over picture, loaded on the first update, until decision or cancel is pressed,
 * then restarts the whole game.
 */
#include "scenes/QS_GameOver.h"

#include "data/QD_System.h"
#include "data/ResourceFile.h"
#include "media/CaldraDraw.h"
#include "media/MultiInput.h"
#include "platform/Platform.h"

TQelGameOverScene* GameOverScene = nullptr;

// Reset frees the picture's image, so the sheet has to exist before the body runs.
TQelGameOverScene::TQelGameOverScene() : FPicture(std::make_unique<TCaldraSheet>()) {
  Reset();
}

void TQelGameOverScene::Reset() {
  TQelScene::Reset();
  FSetUp = false;
  FPicture->FreeImage();
}

void TQelGameOverScene::SetUp() {
  FPicture->SetSize(platform::kBoardWidth, platform::kBoardHeight);
  FPicture->LoadFromFile(FindResourceFile(DbSystem->FGameOverName, "GameOver", ImageExtensions),
                         true);
  FSetUp = true;
  FadeIn(1);
}

void TQelGameOverScene::Update() {
  if (!FSetUp) SetUp();
  if (GameInput->FPressed & (kButtonDecision | kButtonCancel)) Leave();
}

// Declared as never returning: the scene clears its own state first, because nothing after the
// last call runs.
void TQelGameOverScene::Leave() {
  FadeOut(1);
  Reset();
  GameDraw->Reset();
}

void TQelGameOverScene::Draw() {
  if (!FSetUp) return;
  TCaldraBoard& board = *GameDraw->FBoard;
  board.Clear();
  board.Draw(0, 0, *FPicture, FPicture->GetBounds());
}
