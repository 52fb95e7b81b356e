#include "scenes/SceneLink.h"

#include "scenes/QelMessageWindow.h"

bool TestPlayMode = false;

namespace {

constexpr uint8_t kBattleEnded = 3;
constexpr uint8_t kNothingTraded = 1;

}  // namespace

bool TSceneLink::TestPlayMode() {
  return ::TestPlayMode;
}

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
  MessageWindow->Close();
  FBattleResultCell = Request.FResultCell;
  FBattleResultCell.Set(kBattleEnded);
}

void TSceneLink::SetShopRequest(const TShopRequest& Request) {
  Request.FResultFlag.Set(kNothingTraded);
}
