/*
 * Sets up a small running map for tests: the constructor prepares pictures, a map tree and a blank
 * 20 by 15 map, enter() puts it into play, and frame() moves its characters on.
 */
#include "tests/state/MapWorld.h"

#include "builder/MapBuilder.h"
#include "state/QGD_System.h"
#include "state/script/QGD_CommonEvent.h"
#include "state/script/QGD_Scripter.h"
#include "tests/fixtures/MapPlay.h"

namespace maptest {

MapWorld::MapWorld() : file_(std::make_unique<TQelMap>(kMapId)) {
  builder::writeBuilderPictures(game);
  chipset().FImageName = builder::kBuilderChipSet;

  TQelMapTree& tree = globals_.own(MapTree);
  TQelMapTreeItem& item = *tree.GetOrAdd(kMapId);
  item.FEncounterSteps = 25;
  tree.FOrder = {&item};
  globals_.link(GamePanoramaLink, panorama);

  file_->Clear();
  resize(20, 15);
}

MapWorld::~MapWorld() {
  // The map's events go before the globals they read.
  GameMap->FEvents.Clear();
}

void MapWorld::resize(int32_t width, int32_t height, uint8_t scrollType) {
  file_->FWidth = width;
  file_->FHeight = height;
  file_->FScrollType = scrollType;
  file_->FLowerLayer.Resize(width, height);
  file_->FUpperLayer.Resize(width, height);
  file_->FLowerLayer.Fill();
  file_->FUpperLayer.Fill();
}

void MapWorld::enter(int32_t x, int32_t y) {
  // The file is written and the party placed before Setup runs, so it finds both ready.
  builder::writeMap(game, kMapId, *file_);
  party.SetPosition(kMapId, x, y);
  GameMap->Setup(true);
}

void MapWorld::frame() {
  // Counted up before the update, so the characters see the new frame's number.
  ++GameSystem->FFrameCounter;
  fixtures::updateMapCharacters();
}

}  // namespace maptest
