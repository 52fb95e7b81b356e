/*
 * Passes what the running state asks on to the global scenes, the message window and the message
 * pool, keeping nothing itself but the last name request. A change of scene hands over its
 * request, if it has one, before HandOverToScene sets the scene number. The message and inn calls
 * read and write MessageWindow's fields directly, so the state of a message or an offer lives
 * there and not here.
 */
#include "scenes/SceneLink.h"

#include "media/CaldraDraw.h"
#include "scenes/QS_Field.h"
#include "scenes/QS_Name.h"
#include "scenes/QS_SaveLoad.h"
#include "scenes/QS_Shop.h"
#include "scenes/battle/QS_Battle.h"
#include "scenes/windows/QS_MessageWindow.h"
#include "state/QGD_System.h"

void HandOverToScene(uint8_t Scene) {
  MessageWindow->Hide();
  GameSystem->FScene = Scene;
}

bool TSceneLink::MessageIsVisible() {
  return MessageWindow->IsVisible();
}

bool TSceneLink::MessageIsClosing() {
  return MessageWindow->FCloseState > 0;
}

// State 1 is the first step of closing, so MessageIsClosing is true here as well.
bool TSceneLink::MessageCloseJustBegun() {
  return MessageWindow->FCloseState == 1;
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
  // The same cell serves OfferInn, so whichever of the two is called last decides where the answer
  // goes.
  MessageWindow->FResultCell = Cell;
}

void TSceneLink::MessageSetNumberInput(int32_t Digits, int32_t Variable) {
  MessageWindow->FNumberDigits = Digits;
  MessageWindow->FNumberVariable = Variable;
}

void TSceneLink::OfferInn(int32_t Price, const TResultCell& Cell) {
  MessageWindow->FInnPending = true;
  MessageWindow->FInnPrice = Price;
  MessageWindow->FResultCell = Cell;
}

bool TSceneLink::InnIsPending() {
  return MessageWindow->FInnPending;
}

TInnOffer TSceneLink::TakeInnOffer() {
  // Only the pending flag is cleared; price and cell stay in the window, so InnIsPending is what
  // tells a new offer from an old one. If no cell was set, a default one is returned.
  MessageWindow->FInnPending = false;
  return {MessageWindow->FInnPrice, MessageWindow->FResultCell.value_or(TResultCell())};
}

bool TSceneLink::MessagePoolIsEmpty() {
  return MessagePool->Count() == 0;
}

std::string TSceneLink::MessagePoolTake() {
  return MessagePool->Pop();
}

void TSceneLink::MessagePoolAdd(const std::string& Text) {
  // The battle scene uses this same pool and clears it when a battle begins, so lines still
  // waiting then are lost.
  MessagePool->Push(Text);
}

void TSceneLink::StartBattle(const TBattleRequest& Request) {
  // The request goes to the field scene, not straight to the battle scene.
  FieldScene->StartBattle(Request);
  HandOverToScene(kSceneBattle);
}

void TSceneLink::OpenShop(const TShopRequest& Request) {
  ShopScene->FShopType = Request.FShopType;
  ShopScene->FMessageSet = Request.FMessageSet;
  ShopScene->FGoods = Request.FGoods;
  ShopScene->FResultCell = Request.FResultFlag;
  HandOverToScene(kSceneShop);
}

void TSceneLink::EnterHeroName(const TNameRequest& Request) {
  FName = Request;
  NameScene->FActorId = Request.FActorId;
  NameScene->FCharPage = Request.FCharPage;
  NameScene->FShowCurrentName = Request.FShowCurrentName;
  HandOverToScene(kSceneName);
}

void TSceneLink::OpenSaveScene() {
  // The title sets this to false for loading; the scene is shared, so each way in has to write it.
  SaveFileScene->FSaveMode = true;
  SaveFileScene->FFromMenu = false;
  HandOverToScene(kSceneSaveLoad);
}

void TSceneLink::OpenMenu() {
  HandOverToScene(kSceneMenu);
}

void TSceneLink::OpenGameOver() {
  // Read before the handover below overwrites it: it tells which scene is on the screen and has to
  // fade.
  if (GameSystem->FScene == kSceneBattle) {
    BattleScene->FadeOut(3);
  } else {
    FieldScene->FadeOut(3);
  }
  HandOverToScene(kSceneGameOver);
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

bool TSceneLink::PlayMovie(const std::string& File, int32_t X, int32_t Y, int32_t Width,
                           int32_t Height) {
  GameDraw->PlayMovie(File, X, Y, Width, Height);
  return true;
}

TResultCell TSceneLink::BattleResultCell() {
  return BattleScene->FResultCell;
}

void TSceneLink::SetBattleBackdrop(const std::string& Name) {
  // LoadBackdrop reads the name from this field, so it has to be stored first.
  BattleScene->FBackdropName = Name;
  BattleScene->LoadBackdrop();
}

void TSceneLink::AbortBattle() {
  // During a battle this does not return: EndBattle throws EQelBattleEnd, which passes up through
  // the calling script to the battle's Update.
  BattleScene->Abort();
}
