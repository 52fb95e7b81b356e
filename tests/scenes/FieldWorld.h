#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/GlobalSlot.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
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
#include "tests/fixtures/RecordingSonrel.h"
#include "tests/fixtures/ScopedGlobal.h"

namespace scenetest {

// The field as the frame loop runs it, headless: the builder's pictures, hero 1 leading the
// party with the builder's people, a map tree of maps written by the test, the real party,
// vehicles and panorama, the message window, the field scene and the scene link. Each frame
// polls the input, updates the field, draws it, presents and waits.
class FieldWorld {
 public:
  FieldWorld();
  virtual ~FieldWorld();

  // A map file of that size, every lower cell tile 0 and no upper tile, with its tree entry.
  TQelMap& addMap(int32_t id, int32_t width = 20, int32_t height = 15);
  // Writes every map added and places the party on (x, y) of that map.
  void enter(int32_t mapId, int32_t x, int32_t y);
  // A key held at the poll of that frame (counted from 1) and let go before the next one; the
  // field's frames run up to frameNumber.
  void tapAt(int frameNumber, platform::Key key);
  // Held from the poll of that frame to the poll of frame untilFrame.
  void holdAt(int frameNumber, int untilFrame, platform::Key key);
  void runUntil(int frameNumber);
  void runFrames(int count) { runUntil(frame_ + count); }
  int frame() const { return frame_; }

  fixtures::GameBuilder game;
  fixtures::HeadlessHost host;
  fixtures::RecordingSonrel sonrel;
  fixtures::GameState state;
  GlobalSlot<TQelMapTree> tree{MapTree};
  GlobalSlot<TQelMessagePool> pool{MessagePool};
  GlobalSlot<TQelMessageWindow> window{MessageWindow};
  GlobalSlot<TQelFieldScene> field{FieldScene};
  GlobalSlot<TQelBattleScene> battle{BattleScene};
  GlobalSlot<TQelNameScene> nameScene{NameScene};
  GlobalSlot<TQelSaveFileScene> saveFileScene{SaveFileScene};
  TSceneLink link;
  GlobalLink<SceneServices> linkSlot{GameScenes, &link};
  fixtures::ScopedGlobal<bool> testPlay{TestPlayMode, false};
  std::map<int32_t, std::unique_ptr<TQelMap>> maps;

 protected:
  // The frame's update and draw, once the input is polled: the field's.
  virtual void runScene();

 private:
  void runFrame();

  int frame_ = 0;
  // Keys pressed and let go before the poll of a frame.
  std::map<int, std::vector<platform::Key>> presses_;
  std::map<int, std::vector<platform::Key>> releases_;
};

}  // namespace scenetest
