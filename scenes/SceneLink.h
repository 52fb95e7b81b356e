#pragma once

#include <cstdint>
#include <string>

#include "state/SceneServices.h"

// What the running state asks of the scenes, answered by the scenes, the message window and
// the message queue. Scenes not built yet answer as a scene that refuses or is cancelled at
// once: no shop trades (1). The field's and the battle's services are their scenes'.
class TSceneLink : public SceneServices {
 public:
  bool MessageIsVisible() override;
  int32_t MessageCloseState() override;
  bool MessageContinuing() override;
  void MessageOpen() override;
  void MessageAddLine(const std::string& Text) override;
  void MessageAddChoice(const std::string& Text) override;
  int32_t MessageLineCount() override;
  void MessageClose() override;
  void MessageHide() override;
  void MessageSetChoice(int32_t CancelValue, const TResultCell& Cell) override;
  void MessageSetNumberInput(int32_t Digits, int32_t Variable) override;
  TInnPayment& MessageInn() override;

  bool MessagePoolIsEmpty() override;
  std::string MessagePoolTake() override;
  void MessagePoolAdd(const std::string& Text) override;

  // The field's services, answered by the field scene.
  void StartBattle(const TBattleRequest& Request) override;
  void RestAtInn() override;
  void CheckGameOver() override;
  void RequestTeleport(int32_t MapId, int32_t X, int32_t Y) override;
  void ProcessTeleport() override;
  void EraseScreen(int32_t Transition) override;
  void ShowScreen(int32_t Transition) override;
  void FadeOut(int32_t Step) override;
  int32_t ScreenBrightness() override;
  // No movie player yet: nothing is played.
  bool PlayMovie(const std::string&, int32_t, int32_t, int32_t, int32_t) override { return false; }

  // The battle's services, answered by the battle scene.
  TResultCell BattleResultCell() override;
  void SetBattleBackdrop(const std::string& Name) override;
  void AbortBattle() override;

  void SetShopRequest(const TShopRequest& Request) override;
  void SetNameRequest(const TNameRequest&) override {}
  void SetSaveFromField() override {}
};
