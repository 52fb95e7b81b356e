/*
 * Runs the field scene headless one frame at a time. The constructor edits the database, resets
 * the running state, then creates the scenes and puts hero 1 in the party. A test adds maps and
 * shapes them, calls enter to write them to disk and place the party, then schedules keys by frame
 * number and runs frames. Each frame passes its scheduled keys to the backend before waiting and
 * polling the input, so a key has to be scheduled before its frame runs.
 */
#include "tests/scenes/FieldWorld.h"

#include "builder/MapBuilder.h"
#include "data/QD_ChipSet.h"
#include "data/QD_Player.h"
#include "data/QD_System.h"
#include "media/CaldraDraw.h"
#include "media/MultiInput.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/world/QGD_Map.h"
#include "state/world/QGD_Party.h"

namespace scenetest {

FieldWorld::FieldWorld() {
  builder::writeBuilderPictures(game);
  DbChipSet->GetByID(1).FImageName = builder::kBuilderChipSet;
  DbSystem->FSystemGraphicName = builder::kBuilderSystem;
  TQelPlayerItem& hero = *DbPlayer->GetOrAdd(1);
  hero.FCharSetName = builder::kBuilderCharSet;
  hero.FCharSetIndex = 0;
  DbSystem->FPartyCount = 1;
  DbSystem->FParty = {1, 0};
  state.resetState();
  // The root entry the maps take their settings from.
  TQelMapTreeItem& root = *tree.create().GetOrAdd(0);
  MapTree->FOrder = {&root};
  pool.create();
  window.create();
  field.create();
  battle.create();
  nameScene.create();
  saveFileScene.create();
  GameSystem->FScene = kSceneField;
  GamePartyInfo->AddMember(1);
}

FieldWorld::~FieldWorld() {
  // The map's events go before the globals they read.
  GameMap->FEvents.Clear();
}

// The returned map can still be edited, because nothing is written to disk until enter.
TQelMap& FieldWorld::addMap(int32_t id, int32_t width, int32_t height) {
  TQelMapTreeItem& item = *MapTree->GetOrAdd(id);
  item.FName = "Map" + std::to_string(id);
  MapTree->FOrder.push_back(&item);
  auto& map = maps[id];
  map = std::make_unique<TQelMap>(id);
  map->Clear();
  map->FChipSetId = 1;
  map->FWidth = width;
  map->FHeight = height;
  map->FLowerLayer.Resize(width, height);
  map->FUpperLayer.Resize(width, height);
  map->FLowerLayer.Fill();
  map->FUpperLayer.Fill();
  return *map;
}

void FieldWorld::enter(int32_t mapId, int32_t x, int32_t y) {
  for (auto& [id, map] : maps) builder::writeMap(game, id, *map);
  GameParty->SetPosition(mapId, x, y);
}

void FieldWorld::tapAt(int frameNumber, platform::Key key) {
  holdAt(frameNumber, frameNumber + 1, key);
}

// The release comes before the poll of untilFrame: holdAt(1, 24) is seen by polls 1 to 23. A frame
// number already run is never looked up again, so its key is not sent.
void FieldWorld::holdAt(int frameNumber, int untilFrame, platform::Key key) {
  presses_[frameNumber].push_back(key);
  releases_[untilFrame].push_back(key);
}

void FieldWorld::runUntil(int frameNumber) {
  while (frame_ < frameNumber) runFrame();
}

void FieldWorld::runFrame() {
  // What the next poll sees is scheduled just after the present frame's wait begins.
  const uint32_t now = host.backend.ticks();
  // Releases get the earlier time, so a key let go and pressed again for the same frame ends up
  // down.
  for (platform::Key key : releases_[frame_ + 1]) host.backend.release(now + 1, key);
  for (platform::Key key : presses_[frame_ + 1]) host.backend.press(now + 2, key);
  GameDraw->WaitFrame();
  ++frame_;
  ++GameSystem->FFrameCounter;
  GameInput->Update();
  runScene();
  GameDraw->Present();
}

void FieldWorld::runScene() {
  FieldScene->Update();
  FieldScene->Draw();
}

}  // namespace scenetest
