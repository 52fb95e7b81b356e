#pragma once

#include <memory>
#include <string>
#include <vector>

#include "builder/MapBuilder.h"
#include "data/GlobalSlot.h"
#include "media/CaldraBoard.h"
#include "scenes/QS_Field.h"
#include "scenes/QS_Name.h"
#include "scenes/QS_SaveLoad.h"
#include "scenes/SceneLink.h"
#include "scenes/battle/QS_Battle.h"
#include "scenes/windows/QS_MessageWindow.h"
#include "state/RunFlags.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/GameState.h"
#include "tests/fixtures/HeadlessHost.h"
#include "tests/fixtures/MapPlay.h"
#include "tests/fixtures/RecordingSonrel.h"
#include "tests/fixtures/ScopedGlobal.h"

namespace scenetest {

// The sounds the library was asked to play, by file name without folder and extension.
std::vector<std::string> soundsPlayed(const fixtures::RecordingSonrel& sonrel);

// What the windows draw and sound with: the headless device and input, the database with the
// builder's window skin and system sounds the recording library tells apart, the running
// state, the message window and queue, and the scene link installed as GameScenes.
struct WindowWorld {
  WindowWorld();

  // The screen board cleared, the window drawn onto it.
  template <class Window>
  const TCaldraBoard& drawn(Window& window) {
    GameDraw->FBoard->Clear();
    window.Draw();
    return *GameDraw->FBoard;
  }
  // The sample database of heroes, items and skills in place of the default one, with the
  // party at its start.
  void useSampleDatabase();
  // Puts the party on that tile of a map shown from its top-left corner.
  void placeParty(int x, int y);
  // Screen rows in which column x shows anything but black.
  static int paintedRows(const TCaldraBoard& board, int x);
  // The sounds played so far, by file name without folder and extension.
  std::vector<std::string> soundsPlayed() const { return scenetest::soundsPlayed(sonrel); }

  fixtures::GameBuilder game;
  fixtures::HeadlessHost host;
  fixtures::RecordingSonrel sonrel;
  fixtures::GameState state;
  GlobalSlot<TQelMessagePool> pool{MessagePool};
  GlobalSlot<TQelMessageWindow> window{MessageWindow};
  GlobalSlot<TQelFieldScene> field{FieldScene};
  GlobalSlot<TQelBattleScene> battle{BattleScene};
  GlobalSlot<TQelNameScene> nameScene{NameScene};
  GlobalSlot<TQelSaveFileScene> saveFileScene{SaveFileScene};
  TSceneLink link;
  GlobalLink<SceneServices> linkSlot{GameScenes, &link};
  fixtures::ScopedGlobal<bool> testPlay{TestPlayMode, false};
  std::unique_ptr<fixtures::StandInParty> party;

 private:
  // The world's skin, sounds and currency in the database, and the running state made afresh.
  void dressAndReset();
};

// Where the window stands on the screen.
inline TRect placeOf(const TQelWindow& window) {
  return Bounds(window.FX, window.FY, window.FWidth, window.FHeight);
}

// Nothing when the composed window shows Text in that colour at (x, y) as DrawText puts it, with
// the bare skin around the letters in the text's box; else where it differs. Blanks check that
// nothing is shown there.
std::string shownText(const TQelWindow& window, int x, int y, const std::string& text, int colour);

// The names the world gives the system sounds it can tell apart.
inline constexpr const char* kCursorSound = "Cursor";
inline constexpr const char* kDecisionSound = "Decide";
inline constexpr const char* kCancelSound = "Cancel";
inline constexpr const char* kBuzzerSound = "Buzzer";
inline constexpr const char* kItemSound = "Item";

}  // namespace scenetest
