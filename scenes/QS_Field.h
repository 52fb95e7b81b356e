#pragma once

#include <cstdint>
#include <vector>

#include "scenes/QS_Scene.h"
#include "state/SceneServices.h"

class TQelgCharacter;

// The map: its update runs the whole field once a frame (characters, parallel common events,
// the message window, the timer, screen effects, pictures, the foreground interpreter, the
// panorama and the pending teleport); its draw composes the map in layers. It also answers the
// field's services to the game state: battles, the inn, the game-over check and the two-step
// teleport.
class TQelFieldScene : public TQelScene {
 public:
  void Reset() override;
  void Update();
  void Draw() override;

  // Hands the request to the battle scene, announces the battle and erases the field; the
  // caller then hands over to the battle.
  void StartBattle(const TBattleRequest& Request);
  void RestAtInn();
  void CheckGameOver();
  void RequestTeleport(int32_t MapId, int32_t X, int32_t Y);
  void ProcessTeleport();
  // Every map event's updated flag cleared, the parallel common events, then every map event.
  void UpdateEventsOnce();
  // Negative, zero or positive: layer, screen y, the party after others, screen x.
  static int CompareCharacterDrawOrder(TQelgCharacter& A, TQelgCharacter& B);

  bool FEntered = false;
  bool FTeleportPending = false;
  int32_t FTeleportMapId = 0;
  int32_t FTeleportX = 0;
  int32_t FTeleportY = 0;
  bool FForceDraw = false;

 private:
  void LeaveIfSceneChanged();
  void DrawTiles(bool AbovePass);
  void DrawCharacters();
  void DrawOverlays();
  void PlaceParty();
};

extern TQelFieldScene* FieldScene;
