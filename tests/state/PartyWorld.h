#pragma once

#include <cstdint>
#include <memory>

#include "builder/ScriptBuilder.h"
#include "data/GlobalSlot.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "media/InputButtons.h"
#include "state/world/QGD_Event.h"
#include "state/world/QGD_Map.h"
#include "tests/fixtures/FakeSceneServices.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/GameState.h"
#include "tests/fixtures/HeadlessHost.h"
#include "tests/fixtures/RecordingSonrel.h"

// The real party on a map of the tests: the sample heroes (Alex and Brin in the party), a tile
// set with ground, shallows, open sea, hurting and healing floors, counters and walls, and a
// map tree of a root, the map with an area on it, and a second map under it.

namespace partytest {

inline constexpr int32_t kMapId = 1;
inline constexpr int32_t kAreaId = 2;
inline constexpr int32_t kOtherMapId = 3;

// Lower tiles.
inline constexpr uint16_t kGround = 5000;
inline constexpr uint16_t kShallows = 5001;  // boat and ship, no walking
inline constexpr uint16_t kSea = 5002;       // the ship only
inline constexpr uint16_t kHurtFloor = 5003;
inline constexpr uint16_t kHealFloor = 5004;
inline constexpr uint16_t kNoLanding = 5005;  // walkable ground the airship cannot land on
// Upper tiles.
inline constexpr uint16_t kEmpty = 10000;
inline constexpr uint16_t kCounter = 10001;
inline constexpr uint16_t kWall = 10002;
inline constexpr uint16_t kRock = 10003;  // stands in the water: no boat passes

// Terrains.
inline constexpr int32_t kLand = 1;
inline constexpr int32_t kShallowsTerrain = 2;
inline constexpr int32_t kSeaTerrain = 3;
inline constexpr int32_t kHurtTerrain = 4;
inline constexpr int32_t kHealTerrain = 5;
inline constexpr int32_t kNoLandingTerrain = 6;
inline constexpr int32_t kHurt = 7;
inline constexpr int32_t kHealing = 9;

class PartyWorld {
 public:
  PartyWorld();
  ~PartyWorld();
  PartyWorld(const PartyWorld&) = delete;
  PartyWorld& operator=(const PartyWorld&) = delete;

  TQelMap& file() { return *file_; }
  TQelChipSetItem& chipset() { return DbChipSet->GetByID(1); }
  TQelMapTree& tree() { return *MapTree; }
  TQelMapTreeItem& treeItem(int32_t id) { return MapTree->Find(id); }

  // A map of that size, all ground with nothing above.
  void resize(int32_t width, int32_t height, uint8_t scrollType = 0);
  void lower(int32_t x, int32_t y, uint16_t tile) { file_->FLowerLayer.SetTile(x, y, tile); }
  void upper(int32_t x, int32_t y, uint16_t tile) { file_->FUpperLayer.SetTile(x, y, tile); }
  // An event whose one page has that trigger and layer and a script that counts its runs in
  // variable (event number).
  TQelEventPageItem& addEvent(int32_t x, int32_t y, uint8_t trigger, uint8_t layer);
  // Writes the map file and places the party there from nowhere: the map is set up.
  void enter(int32_t x, int32_t y);
  TQelgEventItem& event(int32_t id) { return GameMap->FEvents.FindById(id); }

  // The input of the coming frames as the sampler leaves it: a held direction (2, 4, 6, 8) and
  // new presses, which last one frame.
  void hold(int32_t direction);
  void press(InputButtons buttons);
  // One field frame of the characters, then the new presses are gone.
  void frame();
  void frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) frame();
  }
  // Frames until the party stands still, at most 64.
  void finishStep();

  fixtures::GameBuilder game;
  fixtures::RecordingSonrel sound;
  fixtures::HeadlessHost host;
  fixtures::FakeSceneServices scenes;
  // The map tree, which the game state does not make.
  GlobalSlot<TQelMapTree> mapTree{MapTree};
  fixtures::GameState state;

 private:
  std::unique_ptr<TQelMap> file_;
};

}  // namespace partytest
