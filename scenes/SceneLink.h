#pragma once

#include <cstdint>
#include <string>

#include "state/SceneServices.h"

// The one way into another scene: the message window is hidden and the scene number set. The
// scene reads the request it was handed; the frame loop runs it from the next frame.
void HandOverToScene(uint8_t Scene);

// What the running state asks of the scenes, answered by the scenes, the message window and
// the message queue. Scenes not built yet answer as a scene that refuses or is cancelled at
// once: the field then takes the scene number back. The shop takes its request into its own
// fields. The field's and the battle's services are their scenes'.
class TSceneLink : public SceneServices {
 public:
  bool MessageIsVisible() override;
  bool MessageIsClosing() override;
  bool MessageCloseJustBegun() override;
  bool MessageContinuing() override;
  void MessageOpen() override;
  void MessageAddLine(const std::string& Text) override;
  void MessageAddChoice(const std::string& Text) override;
  int32_t MessageLineCount() override;
  void MessageClose() override;
  void MessageHide() override;
  void MessageSetChoice(int32_t CancelValue, const TResultCell& Cell) override;
  void MessageSetNumberInput(int32_t Digits, int32_t Variable) override;
  void OfferInn(int32_t Price, const TResultCell& Cell) override;
  bool InnIsPending() override;
  TInnOffer TakeInnOffer() override;

  bool MessagePoolIsEmpty() override;
  std::string MessagePoolTake() override;
  void MessagePoolAdd(const std::string& Text) override;

  void StartBattle(const TBattleRequest& Request) override;
  void OpenShop(const TShopRequest& Request) override;
  void EnterHeroName(const TNameRequest& Request) override;
  void OpenSaveScene() override;
  void OpenMenu() override;
  void OpenGameOver() override;

  // The field's services, answered by the field scene.
  void RestAtInn() override;
  void CheckGameOver() override;
  void RequestTeleport(int32_t MapId, int32_t X, int32_t Y) override;
  void ProcessTeleport() override;
  void EraseScreen(int32_t Transition) override;
  void ShowScreen(int32_t Transition) override;
  // Played by the display, blocking; a movie that cannot be played raises.
  bool PlayMovie(const std::string& File, int32_t X, int32_t Y, int32_t Width,
                 int32_t Height) override;

  // The battle's services, answered by the battle scene.
  TResultCell BattleResultCell() override;
  void SetBattleBackdrop(const std::string& Name) override;
  void AbortBattle() override;

  // The requests last handed over, kept for their scenes.
  TNameRequest FName;
};
