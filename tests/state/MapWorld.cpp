#include "tests/state/MapWorld.h"

#include "builder/MapBuilder.h"
#include "state/QGD_System.h"
#include "state/script/QGD_CommonEvent.h"
#include "state/script/QGD_Scripter.h"
#include "tests/fixtures/MapPlay.h"

namespace maptest {

namespace {

template <class T, class... Args>
T& own(std::vector<std::unique_ptr<OwnedGlobal>>& globals, T*& global, Args&&... args) {
  auto slot = std::make_unique<GlobalSlot<T>>(global);
  T& object = slot->create(std::forward<Args>(args)...);
  globals.push_back(std::move(slot));
  return object;
}

}  // namespace

MapWorld::MapWorld() : file_(std::make_unique<TQelMap>(kMapId)) {
  builder::writeBuilderPictures(game);
  chipset().FImageName = builder::kBuilderChipSet;

  TQelMapTree& tree = own(globals_, MapTree);
  TQelMapTreeItem& item = *tree.GetOrAdd(kMapId);
  item.FEncounterSteps = 25;
  tree.FOrder = {&item};
  GamePanoramaLink = &panorama;

  file_->Clear();
  resize(20, 15);
}

MapWorld::~MapWorld() {
  // The map's events go before the globals they read.
  GameMap->FEvents.Clear();
  GamePanoramaLink = nullptr;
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
  builder::writeMap(game, kMapId, *file_);
  party.SetPosition(kMapId, x, y);
  GameMap->Setup(true);
}

void MapWorld::frame() {
  ++GameSystem->FFrameCounter;
  fixtures::updateMapCharacters();
}

}  // namespace maptest
