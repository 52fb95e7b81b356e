/*
 * Runs the title from its logos to the chosen command. The first Update after a Reset calls SetUp,
 * which plays the logos while ShowLogos is set, looks for a save, loads the picture and opens the
 * command window. Later frames wait for a decision and hand the cursor's row to Choose. New Game
 * and Continue go through Leave, which resets the scene so that the next visit sets up again, but
 * clears FFresh so that this visit skips the logos and starts on Continue.
 */
#include "scenes/QS_Title.h"

#include <algorithm>
#include <array>
#include <string>

#include "data/QD_System.h"
#include "data/QD_Vocabulary.h"
#include "data/ResourceFile.h"
#include "media/CaldraDraw.h"
#include "media/MultiInput.h"
#include "platform/Platform.h"
#include "scenes/QS_Field.h"
#include "scenes/QS_SaveLoad.h"
#include "state/QGD_SaveData.h"
#include "state/QGD_System.h"
#include "state/RunFlags.h"

namespace {

constexpr std::array<const char*, 3> kLogos{"LOGO1", "LOGO2", "LOGO3"};
constexpr int kBlackFramesBeforeLogos = 10;
constexpr int kLogoFrames = 20;
constexpr int kLogoFramesSkippable = 60;
// Indexed by kNewGame, kContinue and kShutdown, so the order here must match those constants.
constexpr std::array<int32_t, 3> kCommandTerms{114, 115, 117};
constexpr int kCommandHeight = 64;
constexpr int kCommandTop = 148;
constexpr int kCommandTopWithoutTitle = 88;
constexpr int kDisabledColour = 3;

}  // namespace

TQelTitleScene* TitleScene = nullptr;

TQelTitleScene::TQelTitleScene()
    : FPicture(std::make_unique<TCaldraSheet>()), FCommandWindow(std::make_unique<TQelWindow>()) {
  Reset();
}

void TQelTitleScene::Reset() {
  TQelScene::Reset();
  FSetUp = false;
  FFresh = true;
  FPicture->FreeImage();
  FCommandWindow->Hide();
}

void TQelTitleScene::SetUp() {
  // Set before the logos and fades below, because Draw shows nothing while it is false.
  FSetUp = true;
  FPicture->SetSize(platform::kBoardWidth, platform::kBoardHeight);
  if (FFresh && ::ShowLogos) PlayLogos();
  FindAnySave();
  // A game started without its title never shows the picture, so it need not have one.
  if (ShowTitle) {
    FPicture->LoadFromFile(FindResourceFile(DbSystem->FTitleName, "Title", ImageExtensions), true);
    GameSystem->PlayMusic(GameSystem->GetTitleMusic(), false);
    if (FFresh) FadeIn(3);
  }
  OpenCommandWindow();
  FadeIn(20);
}

void TQelTitleScene::PlayLogos() {
  for (int i = 0; i < kBlackFramesBeforeLogos; ++i) PresentFrame();
  for (const char* logo : kLogos) {
    FPicture->LoadFromXyzResource(logo, true);
    ShowLogo();
  }
  ::ShowLogos = false;
}

void TQelTitleScene::ShowLogo() {
  FadeIn(10);
  GameDraw->ResetTiming();
  for (int i = 0; i < kLogoFrames; ++i) PresentFrame();
  // The first 20 frames cannot be cut short; these 60 end once decision is held, so a logo stands
  // for at most 80. The flush afterwards keeps that press from reaching the next logo or the
  // command window.
  for (int i = 0; i < kLogoFramesSkippable; ++i) {
    GameInput->Update();
    if (GameInput->FHeld & kButtonDecision) break;
    PresentFrame();
  }
  GameInput->Flush();
  FadeOut(10);
}

void TQelTitleScene::FindAnySave() {
  FAnySave = false;
  for (int32_t slot = TQelgSaveData::kFirstSlot; slot <= TQelgSaveData::kLastSlot; ++slot) {
    // LoadHeader puts its result in GameSaveHeader. A header that loads but has no save time does
    // not count as a save.
    if (GameSaveData->LoadHeader(slot) && GameSaveHeader->FSaveTime > 0) {
      FAnySave = true;
      return;
    }
  }
}

void TQelTitleScene::OpenCommandWindow() {
  size_t longest = 0;
  for (int32_t term : kCommandTerms) longest = std::max(longest, DbVocabulary->Term(term).size());
  // Six pixels a byte of the longest term plus 8 on either side: 8 bytes give a width of 64 and a
  // left edge of 128, centred on 160.
  const int w = 6 * static_cast<int>(longest) + 16;
  const int x = 160 - w / 2;
  if (ShowTitle)
    FCommandWindow->OpenAt(x, kCommandTop, w, kCommandHeight, FFresh);
  else
    FCommandWindow->OpenAt(x, kCommandTopWithoutTitle, w, kCommandHeight, false);
  FCommandWindow->DrawText(8, 8, DbVocabulary->Term(kCommandTerms[kNewGame]), 0, true);
  FCommandWindow->DrawText(8, 24, DbVocabulary->Term(kCommandTerms[kContinue]),
                           FAnySave ? 0 : kDisabledColour, true);
  FCommandWindow->DrawText(8, 40, DbVocabulary->Term(kCommandTerms[kShutdown]), 0, true);
  FCommandWindow->SetCursorActive(true);
  if (!FFresh) FCommandWindow->SetCursorIndex(kContinue);
}

void TQelTitleScene::Update() {
  if (!FSetUp) SetUp();
  FCommandWindow->Update();
  if (!FCommandWindow->IsOpen() || !(GameInput->FPressed & kButtonDecision)) return;
  Choose(FCommandWindow->FCursorIndex);
}

void TQelTitleScene::Choose(int Command) {
  switch (Command) {
    case kNewGame:
      LeaveWithMusicFaded([this] { Leave(); });
      GameSystem->FScene = kSceneField;
      GameSaveData->NewGame();
      FieldScene->FadeIn(3);
      return;
    case kContinue:
      if (!FAnySave) {
        GameSystem->PlaySound(GameSystem->GetBuzzerSound());
        return;
      }
      GameSystem->PlaySound(GameSystem->GetDecisionSound());
      Leave();
      GameSystem->FScene = kSceneSaveLoad;
      SaveFileScene->FSaveMode = false;
      return;
    case kShutdown:
      GameSystem->PlaySound(GameSystem->GetDecisionSound());
      GameSystem->FadeOutMusic(400);
      FadeOut(4);
      GameDraw->Close();
      return;
    default:
      return;
  }
}

void TQelTitleScene::Leave() {
  FadeOut(20);
  ClearScreen();
  Reset();
  // Must follow Reset, which sets it to true again.
  FFresh = false;
}

void TQelTitleScene::Draw() {
  if (!FSetUp) return;
  FillWithBackground();
  if (::ShowLogos || ShowTitle) GameDraw->FBoard->Draw(0, 0, *FPicture, FPicture->GetBounds());
  FCommandWindow->Draw();
}
