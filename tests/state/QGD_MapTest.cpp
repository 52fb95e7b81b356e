/*
 * Checks the map state behind GameMap on small maps built in memory: passage, tile substitution,
 * the view and its scrolling, overrides of the map's defaults, set-up, the character list and the
 * save record. A test edits the map file and the chipset through a MapWorld, calls enter to set
 * GameMap up from them, then questions GameMap. The world also supplies the party and a panorama
 * whose recorded calls show what the map hands on. View positions count 256 units to a cell, and
 * the screen covers 5120 by 3840 of them, 20 by 15 cells.
 */
#include "state/world/QGD_Map.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "builder/DatabaseBuilder.h"
#include "builder/MapBuilder.h"
#include "platform/Stream.h"
#include "state/world/QGD_Screen.h"
#include "tests/fixtures/RecordBytes.h"
#include "tests/fixtures/ScopedGlobal.h"
#include "tests/state/MapWorld.h"

using maptest::MapWorld;
using testing::ElementsAre;

namespace {

// Tile numbers are written as a layer's base plus an index, so kLower + 3 is lower tile 5003 and
// kUpper + 3 is upper tile 10003. The autotiles used below have numbers under kLower.
constexpr int32_t kLower = 5000;
constexpr int32_t kUpper = 10000;

// Lower tile 5000 + i has chip index 18 + i.
void setLowerPass(MapWorld& world, int32_t tile, uint8_t bits) {
  // TileIndex folds the variants of an autotile block onto one entry, so setting the bits for 4072
  // sets them for its whole block. Two cases with different bits therefore need different blocks.
  world.chipset().FLowerPass[static_cast<size_t>(TQelChipSetItem::TileIndex(tile))] = bits;
}

// The upper table is indexed directly by tile - 10000, without a range check; the tile must lie
// inside the table.
void setUpperPass(MapWorld& world, int32_t tile, uint8_t bits) {
  world.chipset().FUpperPass[static_cast<size_t>(tile - kUpper)] = bits;
}

void setTiles(MapWorld& world, int32_t x, int32_t y, int32_t lower, int32_t upper) {
  world.file().FLowerLayer.SetTile(x, y, static_cast<uint16_t>(lower));
  world.file().FUpperLayer.SetTile(x, y, static_cast<uint16_t>(upper));
}

// An event showing the upper tile 10000 + index below the characters.
TQelEventItem& addTileEvent(MapWorld& world, int32_t x, int32_t y, int32_t index) {
  // Events get their ids in the order they are added, starting at 1, which is how the tests later
  // name them in event(1) or as the event to ignore.
  TQelEventItem& event = *world.file().FEvents.AddNew();
  event.FX = x;
  event.FY = y;
  TQelEventPageItem& page = event.FPages.PageAt(0);
  // With no sprite name on the page, this index selects an upper tile. The reference returned
  // below lets a test change the page before the world is entered.
  page.FCharSetIndex = index;
  page.FLayer = 0;
  return event;
}

struct PassCase {
  const char* what;
  int32_t lower;
  uint8_t lowerBits;
  int32_t upper;
  uint8_t upperBits;
  int32_t direction;
  bool passes;
};

}  // namespace

// The upper tile is asked first: without the step's bit it blocks, whatever lies below. Only if it
// has that bit and also 0x10 does the lower tile decide. So 0x11 blocks a step right over a lower
// tile of 0x0F, while 0x1F leaves a step down to the lower tile's 0x01. Autotile blocks with 0x20
// let variants 22 and 46 pass without any direction bit, but not variant 0.
TEST(GameMapPassability, FollowsTheTileBitsInEveryDirection) {
  // Each case has a lower tile of its own; autotile variants share their block's bits.
  const PassCase cases[] = {
      {"upper tile lacks the step's bit", kLower + 1, 0x0F, kUpper + 1, 0x09, kPassLeft, false},
      {"upper tile has the step's bit", kLower + 2, 0x0F, kUpper + 1, 0x09, kPassUp, true},
      {"deferring upper tile, lower blocks", kLower + 3, 0x00, kUpper + 2, 0x1F, kPassDown, false},
      {"deferring upper tile, lower passes", kLower + 4, 0x01, kUpper + 2, 0x1F, kPassDown, true},
      {"deferring upper tile, lower lacks the bit", kLower + 5, 0x01, kUpper + 2, 0x1F, kPassRight,
       false},
      {"deferring upper blocks the step itself", kLower + 6, 0x0F, kUpper + 3, 0x11, kPassRight,
       false},
      {"autotile variant 22 under a deferring tile", 4050 + 22, 0x20, kUpper + 2, 0x1F, kPassLeft,
       true},
      {"autotile variant 46 under a deferring tile", 4100 + 46, 0x20, kUpper + 2, 0x1F, kPassUp,
       true},
      {"autotile variant 0 under a deferring tile", 4150, 0x20, kUpper + 2, 0x1F, kPassLeft, false},
      {"variant 22 without bit 0x20", 4200 + 22, 0x00, kUpper + 2, 0x1F, kPassLeft, false},
      {"any direction: upper without direction bits", kLower + 7, 0x0F, kUpper + 4, 0x10, kPassAny,
       false},
      {"any direction: upper of its own", kLower + 8, 0x00, kUpper + 5, 0x04, kPassAny, true},
      {"any direction: deferring, lower has one bit", kLower + 9, 0x08, kUpper + 2, 0x1F, kPassAny,
       true},
      {"any direction: deferring, lower has none", kLower + 10, 0x00, kUpper + 2, 0x1F, kPassAny,
       false},
      {"direction beyond the bits", kLower + 11, 0x0F, kUpper + 6, 0x1F, 5, false},
  };
  MapWorld world;
  int32_t x = 0;
  // Case number n occupies column n of row 0. The bits for the whole table are written before the
  // first check, so cases sharing an upper tile must give it the same bits, as the kUpper + 2
  // cases do with 0x1F.
  for (const PassCase& c : cases) {
    setLowerPass(world, c.lower, c.lowerBits);
    setUpperPass(world, c.upper, c.upperBits);
    setTiles(world, x++, 0, c.lower, c.upper);
  }
  // The party enters on row 5, away from the cells checked on row 0.
  world.enter(0, 5);
  x = 0;
  for (const PassCase& c : cases) {
    EXPECT_EQ(GameMap->CanPass(x++, 0, c.direction, 0), c.passes) << c.what;
  }
  EXPECT_FALSE(GameMap->CanPass(-1, 0, kPassAny, 0)) << "outside the map";
  // Rows run from 0 to 14 on this map, so 15 is the first one outside.
  EXPECT_FALSE(GameMap->CanPass(0, 15, kPassAny, 0)) << "outside the map";
}

// The last argument of CanPass is the id of an event to leave out, with 0 leaving out none. Event
// 1 shows tile 10005, whose bits are 0x00, and blocks its cell; event 2 shows 10006 with 0x10, so
// the map's own tiles decide there.
TEST(GameMapPassability, ATileEventReplacesTheUpperTileUnlessItDefers) {
  MapWorld world;
  setUpperPass(world, kUpper + 5, 0x00);
  setUpperPass(world, kUpper + 6, 0x10);
  addTileEvent(world, 2, 2, 5);
  addTileEvent(world, 3, 2, 6);
  world.enter(0, 0);

  EXPECT_FALSE(GameMap->CanPass(2, 2, kPassDown, 0));
  // The answer is the number of the tile shown, 10005, not the event's id; 0 means that no tile
  // event is there.
  EXPECT_EQ(GameMap->GetTileEventAt(2, 2, 0), kUpper + 5);
  EXPECT_TRUE(GameMap->CanPass(2, 2, kPassDown, 1)) << "the event's own move ignores itself";
  EXPECT_TRUE(GameMap->CanPass(3, 2, kPassDown, 0)) << "a deferring tile event replaces nothing";

  // An erased event is gone from the map, also for the passage.
  world.event(1).Erase();
  EXPECT_TRUE(GameMap->CanPass(2, 2, kPassDown, 0));
  EXPECT_EQ(GameMap->GetTileEventAt(2, 2, 0), 0);
}

TEST(GameMapPassability, ATileEventOnTheCharactersLayerOrWithASpriteIsNoTile) {
  MapWorld world;
  setUpperPass(world, kUpper + 5, 0x00);
  addTileEvent(world, 2, 2, 5).FPages.PageAt(0).FLayer = 1;
  addTileEvent(world, 3, 2, 5).FPages.PageAt(0).FCharSetName = builder::kBuilderCharSet;
  world.enter(0, 0);
  EXPECT_EQ(GameMap->GetTileEventAt(2, 2, 0), 0);
  EXPECT_EQ(GameMap->GetTileEventAt(3, 2, 0), 0);
  // The event with a sprite is still found by its id, 2, although it does not count as a tile.
  EXPECT_EQ(GameMap->GetEventIdAt(3, 2), 2);
  EXPECT_EQ(GameMap->GetEventIdAt(4, 2), 0);
}

// A substitution changes the entries that currently show the old index, not just the entry of that
// number. After 3 to 7 and then 7 to 9, tile 5003 therefore shows 5009. The upper table ends at
// index 143, so 144 is refused as a target.
TEST(GameMapTiles, SubstitutionChainsInsideItsTablesOnly) {
  MapWorld world;
  setTiles(world, 0, 0, kLower + 3, kUpper);
  setTiles(world, 1, 0, 4000, kUpper + 143);
  setTiles(world, 3, 0, kLower, kUpper + 3);
  // Beyond the tables: left as they are, never read past them.
  setTiles(world, 2, 0, kLower + 200, kUpper + 300);
  // Only tile 5009 is made impassable, so the passage check after the second substitution can fail
  // only if CanPass uses the substituted tile rather than the stored 5003.
  setLowerPass(world, kLower + 9, 0x00);
  world.enter(0, 5);

  GameMap->SubstituteTile(0, 3, 7);
  EXPECT_EQ(GameMap->GetLowerTile(0, 0), kLower + 7);
  GameMap->SubstituteTile(0, 7, 9);
  EXPECT_EQ(GameMap->GetLowerTile(0, 0), kLower + 9);
  EXPECT_FALSE(GameMap->CanPass(0, 0, kPassDown, 0)) << "passes as the tile it shows";
  EXPECT_EQ(GameMap->GetUpperTile(3, 0), kUpper + 3) << "the upper table is its own";

  GameMap->SubstituteTile(1, 143, 0);
  EXPECT_EQ(GameMap->GetUpperTile(1, 0), kUpper);
  GameMap->SubstituteTile(0, 0, 3);
  EXPECT_EQ(GameMap->GetLowerTile(1, 0), 4000) << "tiles below 5000 are never substituted";
  GameMap->SubstituteTile(1, 3, 144);
  GameMap->SubstituteTile(2, 3, 1);
  EXPECT_EQ(GameMap->GetUpperTile(3, 0), kUpper + 3) << "no index beyond the table, no layer 2";

  EXPECT_EQ(GameMap->GetLowerTile(2, 0), kLower + 200);
  EXPECT_EQ(GameMap->GetUpperTile(2, 0), kUpper + 300);
  // A cell outside the map answers -1, which cannot be mistaken for a tile number.
  EXPECT_EQ(GameMap->GetLowerTile(0, 15), -1);
}

// On the fixed map the position stops at map size minus screen size: 30 * 256 - 5120 = 2560 across
// and 20 * 256 - 3840 = 1280 down. On the looping map it is reduced to 0 up to 7679 instead.
TEST(GameMapDisplay, ClampsOnAFixedMapAndWrapsOnALoopingOne) {
  MapWorld world;
  world.resize(30, 20);
  world.enter(0, 0);
  const struct {
    int32_t request, x;
  } fixedCases[] = {{-100, 0}, {0, 0}, {1000, 1000}, {2560, 2560}, {5000, 2560}};
  for (const auto& c : fixedCases) {
    GameMap->SetDisplayX(c.request);
    EXPECT_EQ(GameMap->FDisplayX, c.x) << c.request;
  }
  GameMap->SetDisplayY(99999);
  EXPECT_EQ(GameMap->FDisplayY, 20 * 256 - 3840);

  world.resize(30, 20, 3);
  world.enter(0, 0);
  const int32_t w = 30 * 256;
  const struct {
    // The result must be non-negative for negative requests too. INT32_MIN leaves a remainder of
    // -2048 when divided by 7680, and 7680 - 2048 = 5632; three whole turns plus 256 to the left
    // end at 7424, like a plain -256.
    int32_t request, x;
  } loopCases[] = {{-256, w - 256}, {w, 0}, {w + 5, 5}, {-3 * w - 256, w - 256}, {INT32_MIN, 5632}};
  for (const auto& c : loopCases) {
    GameMap->SetDisplayX(c.request);
    EXPECT_EQ(GameMap->FDisplayX, c.x) << c.request;
  }
}

// Here map size minus screen size is negative, so there is no range to clamp to. Both axes settle
// at half the difference, (2560 - 5120) / 2 = -1280 across and (1280 - 3840) / 2 = -1280 down,
// whatever is requested.
TEST(GameMapDisplay, AMapSmallerThanTheScreenStandsStillInTheMiddle) {
  MapWorld world;
  world.resize(10, 5);
  world.enter(9, 4);
  for (int32_t request : {-5000, 0, 700, 99999}) {
    GameMap->SetDisplayX(request);
    GameMap->SetDisplayY(request);
    EXPECT_EQ(GameMap->FDisplayX, (10 * 256 - 5120) / 2);
    EXPECT_EQ(GameMap->FDisplayY, (5 * 256 - 3840) / 2);
  }
  EXPECT_FALSE(GameMap->ScrollRight(256));
}

TEST(GameMapDisplay, ALoopingAxisOfNoCellsNeverHangs) {
  MapWorld world;
  world.resize(20, 15, 3);
  world.enter(0, 0);
  // The sizes are zeroed only after enter, so the set-up itself still runs on a normal map. With
  // no cells a remainder would divide by zero and repeated adding of the width would never end;
  // the position becomes 0 and WrapX and WrapY return their argument.
  CurrentMapData->FWidth = 0;
  CurrentMapData->FHeight = 0;
  GameMap->SetDisplayX(-700);
  GameMap->SetDisplayY(700);
  EXPECT_EQ(GameMap->FDisplayX, 0);
  EXPECT_EQ(GameMap->FDisplayY, 0);
  EXPECT_EQ(GameMap->WrapX(-5), -5);
  EXPECT_EQ(GameMap->WrapY(7), 7);
}

TEST(GameMapDisplay, ScrollingHandsTheWholeAmountOnOnlyWhenTheViewMoved) {
  MapWorld world;
  world.resize(30, 20);
  world.enter(0, 0);
  GameScreen->FWeatherX = 100;
  GameMap->SetDisplayX(2560);
  // Entering and placing the view may record calls of their own; clearing the list leaves only
  // what the scrolling adds.
  world.panorama.calls.clear();
  EXPECT_FALSE(GameMap->ScrollRight(64));
  EXPECT_TRUE(world.panorama.calls.empty());
  EXPECT_EQ(GameScreen->FWeatherX, 100);

  // Only 32 units remain before the right edge at 2560. The view moves by those 32, yet the
  // panorama and the weather receive the full 64.
  GameMap->SetDisplayX(2560 - 32);
  EXPECT_TRUE(GameMap->ScrollRight(64));
  EXPECT_EQ(GameMap->FDisplayX, 2560);
  EXPECT_THAT(world.panorama.calls, ElementsAre("ScrollRight 64"));
  EXPECT_EQ(GameScreen->FWeatherX, 100 - 64);

  world.panorama.calls.clear();
  EXPECT_TRUE(GameMap->ScrollLeft(256));
  EXPECT_TRUE(GameMap->ScrollDown(16));
  EXPECT_TRUE(GameMap->ScrollUp(32)) << "moves by 16 to the top";
  EXPECT_EQ(GameMap->FDisplayY, 0);
  EXPECT_FALSE(GameMap->ScrollUp(32));
  // Three calls for four scrolls: the second ScrollUp found the view at the top already and handed
  // nothing on.
  EXPECT_THAT(world.panorama.calls, ElementsAre("ScrollLeft 256", "ScrollDown 16", "ScrollUp 32"));
  EXPECT_EQ(GameScreen->FWeatherX, 100 - 64 + 256);
}

TEST(GameMapOverrides, EncounterStepsFallBackToTheMapTree) {
  MapWorld world;
  world.enter(0, 0);
  EXPECT_EQ(GameMap->GetEncounterSteps(), 25);
  GameMap->SetEncounterSteps(10);
  EXPECT_EQ(GameMap->GetEncounterSteps(), 10);
  // -1 removes the override, so the map tree's 25 applies again.
  GameMap->SetEncounterSteps(-1);
  EXPECT_EQ(GameMap->GetEncounterSteps(), 25);
}

// The override works as a whole and is in force while its name is not empty. Until then the map's
// own name, loops and speeds answer, and setting the name back to empty restores them together.
TEST(GameMapOverrides, APanoramaOverrideReloadsOnlyWhenTheNameChanges) {
  MapWorld world;
  world.file().FUsePanorama = 1;
  world.file().FPanoramaName = "Sky";
  world.file().FPanoramaHLoop = 1;
  world.enter(0, 0);
  EXPECT_TRUE(GameMap->HasPanorama());
  EXPECT_TRUE(GameMap->GetPanoramaHLoop());

  world.panorama.calls.clear();
  world.panorama.x = 70;
  world.panorama.y = 9;
  GameMap->SetPanoramaHLoop(false);
  GameMap->SetPanoramaVSpeed(-3);
  GameMap->SetPanoramaName("Sky");
  EXPECT_TRUE(world.panorama.calls.empty()) << "the name in force already";
  EXPECT_FALSE(GameMap->GetPanoramaHLoop()) << "but the override's fields count now";
  EXPECT_EQ(GameMap->GetPanoramaVSpeed(), -3);

  GameMap->SetPanoramaName("Sea");
  // The position is read before the reload and put back after it, so a new picture continues where
  // the old one stood.
  EXPECT_THAT(world.panorama.calls, ElementsAre("Reload", "SetX 70", "SetY 9"));
  EXPECT_EQ(GameMap->GetPanoramaName(), "Sea");
  GameMap->SetPanoramaName("");
  EXPECT_EQ(GameMap->GetPanoramaName(), "Sky");
  EXPECT_TRUE(GameMap->GetPanoramaHLoop());
}

TEST(GameMapSetup, PlacesTheViewAroundThePartyAndBuildsTheEvents) {
  MapWorld world;
  world.resize(40, 30);
  builder::addEvent(world.file(), 5, 6, builder::kBuilderCharSet);
  builder::addEvent(world.file(), 7, 8, "");
  world.enter(20, 3);
  // The party's screen position is 9 cells across and 7 down, 2304 and 1792 units. The view starts
  // at 5120 - 2304 = 2816; downwards 768 - 1792 is negative and is clamped to 0.
  EXPECT_EQ(world.party.panX, 2304);
  EXPECT_EQ(world.party.panY, 1792);
  EXPECT_EQ(world.party.refreshes, 1);
  EXPECT_EQ(GameMap->FDisplayX, 20 * 256 - 2304);
  EXPECT_EQ(GameMap->FDisplayY, 0);
  EXPECT_THAT(world.panorama.calls, ElementsAre("Reload", "SetX " + std::to_string(20 * 256 - 2304),
                                                "SetY 0", "FollowMap"));
  ASSERT_EQ(GameMap->FEvents.Count(), 2);
  EXPECT_EQ(world.event(2).FX, 7);
  EXPECT_EQ(world.event(2).FY, 8);
  EXPECT_EQ(GameMap->FChipset, &world.chipset());

  world.party.FMapId = 0;
  EXPECT_EQ(fixtures::raisedMessage([] { GameMap->Setup(true); }), "Invalid Map");
}

TEST(GameMapCharacters, TheVehiclesOnThePartysMapJoinAfterTheParty) {
  MapWorld world;
  builder::addEvent(world.file(), 1, 1, "");
  builder::addEvent(world.file(), 2, 1, "");
  world.enter(0, 0);
  TQelgCharacter boat(0), ship(0), airship(0);
  boat.FMapId = maptest::kMapId;
  ship.FMapId = 7;
  airship.FMapId = maptest::kMapId;
  // Declared after the three vehicles, so it is destroyed before them and the global links do not
  // outlive the objects they point to.
  const fixtures::ScopedGlobal vehicles(GameVehicleLinks, {&boat, &ship, &airship});
  // Positions in the list are dense: two events at 0 and 1, the party at 2, then the boat and the
  // airship. The ship is on map 7 and is skipped. The numbers starting at 10001 are fixed instead:
  // the airship keeps 10004, and the absent ship's 10003 finds nothing.
  EXPECT_EQ(GameMap->GetCharacterCount(), 2 + 3);
  EXPECT_EQ(GameMap->GetCharacter(1), &world.event(2));
  EXPECT_EQ(GameMap->GetCharacter(2), &world.party);
  EXPECT_EQ(GameMap->GetCharacter(3), &boat);
  EXPECT_EQ(GameMap->GetCharacter(4), &airship);
  EXPECT_EQ(GameMap->GetCharacter(5), nullptr);
  EXPECT_EQ(GameMap->FindCharacterByNumber(10003), nullptr);
  EXPECT_EQ(GameMap->FindCharacterByNumber(10004), &airship);
  EXPECT_EQ(GameMap->FindCharacterByNumber(10001), &world.party);
  EXPECT_EQ(GameMap->FindCharacterByNumber(2), &world.event(2));
  EXPECT_EQ(GameMap->FindCharacterByNumber(3), nullptr);
  ASSERT_NE(GameAnimationTargets, nullptr);
  EXPECT_TRUE(GameAnimationTargets->HasTarget(10002));
  EXPECT_FALSE(GameAnimationTargets->HasTarget(10003));
}

TEST(GameMapSaveRecord, ReadsBackEqualAndPutsTheTileSetOverrideInForce) {
  MapWorld world;
  DbChipSet->GetOrAdd(2)->FImageName = builder::kBuilderChipSet;
  builder::addEvent(world.file(), 4, 4, builder::kBuilderCharSet);
  world.enter(3, 3);
  GameMap->SetDisplayX(512);
  GameMap->SetEncounterSteps(9);
  GameMap->SubstituteTile(0, 1, 2);
  GameMap->SubstituteTile(1, 5, 6);
  GameMap->SetPanoramaHSpeed(4);
  GameMap->SetPanoramaName("Clouds");
  GameMap->SetChipset(2);
  world.event(1).FX = 9;
  const std::vector<uint8_t> saved = fixtures::recordBytes(*GameMap);

  // Entering again discards the changes made above, so what is found after the load can only come
  // from the record.
  world.enter(3, 3);
  EXPECT_EQ(GameMap->FChipset, &world.chipset());
  fixtures::loadRecord(*GameMap, saved);
  EXPECT_EQ(fixtures::recordBytes(*GameMap), saved);
  EXPECT_EQ(GameMap->GetChipsetId(), 2);
  // The record holds the tile set's id; loading must also renew the pointer and the graphic
  // derived from it, or the map would go on using the tile set of the set-up.
  EXPECT_EQ(GameMap->FChipset, &DbChipSet->GetByID(2));
  EXPECT_EQ(GameMap->GetChipsetGraphic().FChipSet, &DbChipSet->GetByID(2));
  EXPECT_EQ(world.event(1).FX, 9);
  EXPECT_EQ(GameMap->FLowerTileMap[1], 2);
}

TEST(GameMapSaveRecord, EventsOfAnotherMapRevisionStayAsTheSetUpPlacedThem) {
  MapWorld world;
  builder::addEvent(world.file(), 4, 4, builder::kBuilderCharSet);
  world.enter(3, 3);
  world.event(1).FX = 9;
  GameMap->SetEncounterSteps(9);
  const std::vector<uint8_t> saved = fixtures::recordBytes(*GameMap);

  world.enter(3, 3);
  // A map save count that differs from the map's own marks the event data as belonging to another
  // revision. Event 1 then keeps the x of 4 from the set-up instead of the saved 9.
  world.party.mapSaveCount = CurrentMapData->FSaveCount + 1;
  fixtures::loadRecord(*GameMap, saved);
  EXPECT_EQ(world.event(1).FX, 4);
  EXPECT_EQ(GameMap->GetEncounterSteps(), 9) << "the map's own fields load all the same";
}

TEST(GameMapSaveRecord, ADamagedDisplayPositionLoadsOntoTheMap) {
  MapWorld world;
  world.resize(30, 20);
  world.enter(0, 0);
  // The fields are written directly, because SetDisplayX and SetDisplayY would clamp the values
  // before they reached the record. Loading has to bring them back into range, here to 2560 and 0.
  GameMap->FDisplayX = INT32_MAX;
  GameMap->FDisplayY = INT32_MIN;
  fixtures::loadRecord(*GameMap, fixtures::recordBytes(*GameMap));
  EXPECT_EQ(GameMap->FDisplayX, 2560);
  EXPECT_EQ(GameMap->FDisplayY, 0);
  EXPECT_TRUE(GameMap->ScrollLeft(256));
}
