#include "scenes/SceneLink.h"

#include "media/CaldraDraw.h"
#include "scenes/QS_Field.h"
#include "scenes/battle/QS_Battle.h"
#include "scenes/windows/QS_MessageWindow.h"
#include "state/QGD_System.h"

namespace {

constexpr uint8_t kNothingTraded = 1;

}  // namespace

bool TSceneLink::MessageIsVisible() {
  return MessageWindow->IsVisible();
}

int32_t TSceneLink::MessageCloseState() {
  return MessageWindow->FCloseState;
}

bool TSceneLink::MessageContinuing() {
  return MessageWindow->FContinuing;
}

void TSceneLink::MessageOpen() {
  MessageWindow->Open();
}

void TSceneLink::MessageAddLine(const std::string& Text) {
  MessageWindow->AddLine(Text);
}

void TSceneLink::MessageAddChoice(const std::string& Text) {
  MessageWindow->AddChoice(Text);
}

int32_t TSceneLink::MessageLineCount() {
  return MessageWindow->LineCount();
}

void TSceneLink::MessageClose() {
  MessageWindow->Close();
}

void TSceneLink::MessageHide() {
  MessageWindow->Hide();
}

void TSceneLink::MessageSetChoice(int32_t CancelValue, const TResultCell& Cell) {
  MessageWindow->FCancelValue = CancelValue;
  MessageWindow->FResultCell = Cell;
}

void TSceneLink::MessageSetNumberInput(int32_t Digits, int32_t Variable) {
  MessageWindow->FNumberDigits = Digits;
  MessageWindow->FNumberVariable = Variable;
}

TInnPayment& TSceneLink::MessageInn() {
  return MessageWindow->FInn;
}

bool TSceneLink::MessagePoolIsEmpty() {
  return MessagePool->Count() == 0;
}

std::string TSceneLink::MessagePoolTake() {
  return MessagePool->Pop();
}

void TSceneLink::MessagePoolAdd(const std::string& Text) {
  MessagePool->Push(Text);
}

void TSceneLink::StartBattle(const TBattleRequest& Request) {
  FieldScene->StartBattle(Request);
}

void TSceneLink::RestAtInn() {
  FieldScene->RestAtInn();
}

void TSceneLink::CheckGameOver() {
  FieldScene->CheckGameOver();
}

void TSceneLink::RequestTeleport(int32_t MapId, int32_t X, int32_t Y) {
  FieldScene->RequestTeleport(MapId, X, Y);
}

void TSceneLink::ProcessTeleport() {
  FieldScene->ProcessTeleport();
}

void TSceneLink::EraseScreen(int32_t Transition) {
  FieldScene->EraseScreen(static_cast<uint8_t>(Transition));
}

void TSceneLink::ShowScreen(int32_t Transition) {
  FieldScene->ShowScreen(static_cast<uint8_t>(Transition));
}

void TSceneLink::FadeOut(int32_t Step) {
  if (GameSystem->FScene == kSceneBattle) {
    BattleScene->FadeOut(Step);
  } else {
    FieldScene->FadeOut(Step);
  }
}

int32_t TSceneLink::ScreenBrightness() {
  return GameDraw->FBoard->FBrightness;
}

TResultCell TSceneLink::BattleResultCell() {
  return BattleScene->FResultCell;
}

void TSceneLink::SetBattleBackdrop(const std::string& Name) {
  BattleScene->FBackdropName = Name;
  BattleScene->LoadBackdrop();
}

void TSceneLink::AbortBattle() {
  BattleScene->Abort();
}

void TSceneLink::SetShopRequest(const TShopRequest& Request) {
  Request.FResultFlag.Set(kNothingTraded);
}
