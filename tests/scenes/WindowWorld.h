#pragma once

#include <string>
#include <vector>

#include "data/GlobalSlot.h"
#include "media/CaldraBoard.h"
#include "scenes/QelMessageWindow.h"
#include "scenes/SceneLink.h"
#include "state/QGD_Map.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/GameState.h"
#include "tests/fixtures/HeadlessHost.h"
#include "tests/fixtures/RecordingSonrel.h"

namespace scenetest {

// The party's map character, standing in for the party until it exists.
class TestParty : public TQelgPartyLink {
 public:
  TQelgCharacter& PartyCharacter() override { return character; }
  void RefreshGraphic() override {}
  void LeaveVehicle() override {}
  void SetPanX(int32_t) override {}
  void SetPanY(int32_t) override {}
  int32_t GetMapSaveCount() const override { return 0; }
  int32_t GetDatabaseSaveCount() const override { return 0; }

  TQelgCharacter character{10001};
};

// What the windows draw and sound with: the headless device and input, the database with the
// builder's window skin and system sounds the recording library tells apart, the running
// state, the message window and queue, and the scene link installed as GameScenes.
struct WindowWorld {
  WindowWorld();
  ~WindowWorld();

  // The screen board cleared, the window drawn onto it.
  template <class Window>
  const TCaldraBoard& drawn(Window& window) {
    GameDraw->FBoard->Clear();
    window.Draw();
    return *GameDraw->FBoard;
  }
  // Puts the party on that tile of a map shown from its top-left corner.
  void placeParty(int x, int y);
  // Screen rows in which column x shows anything but black.
  static int paintedRows(const TCaldraBoard& board, int x);
  // The sounds played so far, by file name without folder and extension.
  std::vector<std::string> soundsPlayed() const;

  fixtures::GameBuilder game;
  fixtures::HeadlessHost host;
  fixtures::RecordingSonrel sonrel;
  fixtures::GameState state;
  GlobalSlot<TQelgPartyInfo> partyInfo{GamePartyInfo};
  GlobalSlot<TQelgPlayer> player{GamePlayer};
  GlobalSlot<TQelMessagePool> pool{MessagePool};
  GlobalSlot<TQelMessageWindow> window{MessageWindow};
  TSceneLink link;
  GlobalSlot<TQelgMap> map{GameMap};
  TestParty party;
};

// The names the world gives the system sounds it can tell apart.
inline constexpr const char* kCursorSound = "Cursor";
inline constexpr const char* kDecisionSound = "Decide";
inline constexpr const char* kCancelSound = "Cancel";
inline constexpr const char* kBuzzerSound = "Buzzer";

}  // namespace scenetest
