/*
 * Puts the real party on a small built map and drives it frame by frame for the tests. The
 * constructor fills the database, tile set, terrains and map tree behind the global slots, while
 * the map itself is kept in file_ until enter writes it out, so tiles and events have to be placed
 * before enter. Input from hold and press goes into GameInput; frame then updates the characters
 * and drops the presses.
 */
#include "tests/state/PartyWorld.h"

#include "builder/GraphicsBuilder.h"
#include "builder/ImageWriter.h"
#include "builder/MapBuilder.h"
#include "builder/SampleDatabase.h"
#include "data/QD_ChipSet.h"
#include "data/QD_Ground.h"
#include "media/MultiInput.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/world/QGD_Party.h"
#include "tests/fixtures/MapPlay.h"

namespace partytest {

namespace {

void setUpTiles(TQelChipSetItem& tiles) {
  tiles.FImageName = builder::kBuilderChipSet;
  const auto lowerTile = [&](uint16_t tile, int32_t terrain, uint8_t pass) {
    // Lower tile numbers need TileIndex to find their slot in the terrain and pass tables. Upper
    // tiles count straight from kEmpty: kCounter is 10001, so its slot is 1.
    const int32_t index = TQelChipSetItem::TileIndex(tile);
    tiles.SetTerrain(index, terrain);
    tiles.FLowerPass[static_cast<size_t>(index)] = pass;
  };
  lowerTile(kShallows, kShallowsTerrain, 0);
  lowerTile(kSea, kSeaTerrain, 0);
  lowerTile(kHurtFloor, kHurtTerrain, 0x0F);
  lowerTile(kHealFloor, kHealTerrain, 0x0F);
  lowerTile(kNoLanding, kNoLandingTerrain, 0x0F);
  tiles.FUpperPass[kCounter - kEmpty] = 0x40;
  tiles.FUpperPass[kWall - kEmpty] = 0;
  tiles.FUpperPass[kRock - kEmpty] = 0x0F;
}

void setUpTerrains() {
  // No random battles unless a test asks for them.
  const auto terrain = [](int32_t id) -> TQelGroundItem& {
    TQelGroundItem& made = *DbGround->GetOrAdd(id);
    made.FEncounterRate = 0;
    return made;
  };
  TQelGroundItem& land = terrain(kLand);
  land.FAirshipPass = land.FAirshipLand = 1;
  land.FBackdropName = "Plain";
  TQelGroundItem& shallows = terrain(kShallowsTerrain);
  shallows.FBoatPass = shallows.FShipPass = shallows.FAirshipPass = 1;
  TQelGroundItem& sea = terrain(kSeaTerrain);
  sea.FShipPass = sea.FAirshipPass = 1;
  terrain(kHurtTerrain).FDamage = kHurt;
  // Healing is damage below zero: this floor carries -9 where the hurting floor carries 7.
  terrain(kHealTerrain).FDamage = -kHealing;
  terrain(kNoLandingTerrain).FAirshipLand = 0;
}

void setUpTree(TQelMapTree& tree) {
  TQelMapTreeItem& root = *tree.GetOrAdd(0);
  TQelMapTreeItem& map = *tree.GetOrAdd(kMapId);
  TQelMapTreeItem& area = *tree.GetOrAdd(kAreaId);
  area.FParent = kMapId;
  area.FNodeType = kNodeArea;
  area.SetAreaRect({10, 0, 20, 15});
  TQelMapTreeItem& other = *tree.GetOrAdd(kOtherMapId);
  other.FParent = kMapId;
  tree.FOrder = {&root, &map, &area, &other};
}

}  // namespace

PartyWorld::PartyWorld() : file_(std::make_unique<TQelMap>(kMapId)) {
  builder::writeBuilderPictures(game);
  game.writeFile("CharSet\\Walk.png", builder::encodePng(builder::makeCharSetPicture()));
  setUpTree(mapTree.create());
  // The sample database has to be in place before setUpTiles and setUpTerrains, because both edit
  // records in it. The state is reset only after that data is complete.
  builder::sampleBattleDatabase(state.database());
  setUpTiles(chipset());
  setUpTerrains();
  state.resetState();
  GamePartyInfo->Clear();
  file_->Clear();
  resize(20, 15);
}

PartyWorld::~PartyWorld() {
  // The map's events go before the globals they read.
  GameMap->FEvents.Clear();
}

void PartyWorld::resize(int32_t width, int32_t height, uint8_t scrollType) {
  file_->FWidth = width;
  file_->FHeight = height;
  file_->FScrollType = scrollType;
  file_->FLowerLayer.Resize(width, height);
  file_->FUpperLayer.Resize(width, height);
  file_->FUpperLayer.Fill();
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) lower(x, y, kGround);
}

TQelEventPageItem& PartyWorld::addEvent(int32_t x, int32_t y, uint8_t trigger, uint8_t layer) {
  TQelEventItem& event = builder::addEvent(*file_, x, y, builder::kBuilderCharSet);
  TQelEventPageItem& page = event.FPages.PageAt(0);
  page.FTrigger = trigger;
  page.FLayer = layer;
  // The command adds 1 to the variable that has the event's number: if event 2 runs three times,
  // variable 2 goes from 0 to 3.
  page.FScript = builder::Script({{10220, 0, {0, event.FID, 0, 1, 0, 1}}});
  return page;
}

void PartyWorld::enter(int32_t x, int32_t y) {
  builder::writeMap(game, kMapId, *file_);
  // From map 0 the move to kMapId counts as a change of map even if the party already stood there,
  // so the file just written is the one set up.
  GameParty->FMapId = 0;
  GameParty->SetPosition(kMapId, x, y);
}

void PartyWorld::hold(int32_t direction) {
  GameInput->FDirection = direction;
}

void PartyWorld::press(InputButtons buttons) {
  GameInput->FPressed |= buttons;
}

void PartyWorld::frame() {
  ++GameSystem->FFrameCounter;
  fixtures::updateMapCharacters();
  // Dropped only after the characters have read them. The held direction stays until hold changes
  // it.
  GameInput->FPressed = 0;
}

void PartyWorld::finishStep() {
  for (int32_t i = 0; i < 64 && GameParty->IsStepping(); ++i) frame();
}

}  // namespace partytest
