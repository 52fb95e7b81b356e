#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "builder/MapBuilder.h"
#include "data/DataBaseObj.h"
#include "data/GlobalSlot.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "state/world/QGD_Character.h"
#include "state/world/QGD_Map.h"
#include "tests/fixtures/FakeSceneServices.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/GameState.h"
#include "tests/fixtures/MapPlay.h"
#include "tests/fixtures/RecordingSonrel.h"

// The running map of the tests: a game folder with the builder's pictures, the game state with
// a map tree of one map, and stand-ins for the scenes, the party and the panorama.

namespace maptest {

inline constexpr int32_t kMapId = 1;

// Records the calls the map makes on the panorama, as "ScrollDown 64".
class TestPanorama : public TQelgPanoramaLink {
 public:
  void ScrollDown(int32_t N) override { record("ScrollDown", N); }
  void ScrollLeft(int32_t N) override { record("ScrollLeft", N); }
  void ScrollRight(int32_t N) override { record("ScrollRight", N); }
  void ScrollUp(int32_t N) override { record("ScrollUp", N); }
  void Reload() override { calls.push_back("Reload"); }
  int32_t GetX() const override { return x; }
  int32_t GetY() const override { return y; }
  void SetX(int32_t Value) override { record("SetX", x = Value); }
  void SetY(int32_t Value) override { record("SetY", y = Value); }
  void FollowMap() override { calls.push_back("FollowMap"); }

  std::vector<std::string> calls;
  int32_t x = 0, y = 0;

 private:
  void record(const char* name, int32_t n) {
    calls.push_back(std::string(name) + " " + std::to_string(n));
  }
};

class MapWorld {
 public:
  MapWorld();
  ~MapWorld();

  // The map file being built; enter() writes it and sets the map up.
  TQelMap& file() { return *file_; }
  TQelChipSetItem& chipset() { return DbChipSet->GetByID(1); }
  TQelMapTreeItem& treeItem() { return MapTree->Find(kMapId); }

  // A map of that size whose lower layer is lower tile 0 and upper layer empty.
  void resize(int32_t width, int32_t height, uint8_t scrollType = 0);
  // Writes the map file and places the party on it at (x, y): the map is set up.
  void enter(int32_t x, int32_t y);
  // One frame of the map characters as the field scene runs it.
  void frame();
  void frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) frame();
  }

  TQelgEventItem& event(int32_t id) { return GameMap->FEvents.FindById(id); }

  fixtures::GameBuilder game;
  fixtures::RecordingSonrel sound;
  fixtures::FakeSceneServices scenes;
  fixtures::GameState state;
  fixtures::StandInParty party;
  TestPanorama panorama;

 private:
  std::unique_ptr<TQelMap> file_;
  // The map tree, which the game state does not make, and the panorama's link.
  OwnedList globals_;
};

}  // namespace maptest
