/*
 * Exercises the three vehicles through the globals GameBoat, GameShip and GameAirship: where
 * clearing puts them, which tiles they may enter, how a graphic override lasts through refreshes
 * and saves, and how they animate and draw. Each test builds a PartyWorld first and only then
 * touches the globals, and it places tiles, events and the party through that world. FlyingAirship
 * adds a board and compares blocks of pixels between draws, so no stored reference picture is
 * needed.
 */
#include "state/world/QGD_Ship.h"

#include <gtest/gtest.h>

#include <vector>

#include "builder/DatabaseBuilder.h"
#include "builder/MapBuilder.h"
#include "builder/ScriptBuilder.h"
#include "media/CaldraBoard.h"
#include "state/QGD_System.h"
#include "state/script/QGD_Scripter.h"
#include "state/world/QGD_Party.h"
#include "tests/fixtures/RecordBytes.h"
#include "tests/state/PartyWorld.h"

namespace {

using namespace partytest;

// Whatever is neither the boat nor the ship constant yields the airship, so a mistyped kind in a
// case table tests the airship instead of failing.
TQelgShip& vehicle(int32_t kind) {
  return kind == kVehicleBoat ? *GameBoat : kind == kVehicleShip ? *GameShip : *GameAirship;
}

TEST(Vehicle, ClearPutsEachAtItsStartWithItsSpeedFacingLeft) {
  PartyWorld world;
  TQelMapStartPosition& start = *world.tree().FStartPosition;
  start.FBoatMap = 1, start.FBoatX = 2, start.FBoatY = 3;
  start.FShipMap = 3, start.FShipX = 4, start.FShipY = 5;
  start.FAirshipMap = 1, start.FAirshipX = 6, start.FAirshipY = 7;
  DbSystem->FShipName = builder::kBuilderCharSet;
  DbSystem->FShipIndex = 5;
  struct Case {
    int32_t kind, map, x, y, speed;
  };
  // Kinds are written as plain numbers in the case tables: 1 is the boat, 2 the ship and 3 the
  // airship.
  for (const Case& c : {Case{1, 1, 2, 3, 4}, Case{2, 3, 4, 5, 4}, Case{3, 1, 6, 7, 5}}) {
    TQelgShip& ship = vehicle(c.kind);
    // Turned away from left beforehand, so the facing checked below can only come from Clear.
    ship.FFacing = kDirUp;
    ship.Clear();
    EXPECT_EQ(ship.FMapId, c.map) << c.kind;
    EXPECT_EQ(ship.FX, c.x) << c.kind;
    EXPECT_EQ(ship.FY, c.y) << c.kind;
    EXPECT_EQ(ship.FSpeed, c.speed) << c.kind;
    EXPECT_EQ(ship.FFacing, kDirLeft) << c.kind;
  }
  EXPECT_EQ(GameShip->FSpriteName, builder::kBuilderCharSet);
  EXPECT_EQ(GameShip->FSpriteIndex, 5);
}

TEST(Vehicle, AVehicleOfMapZeroIsOnNoMap) {
  PartyWorld world;
  world.enter(3, 5);
  // Same tile both times; the map id alone decides whether the map finds the boat, which goes by
  // number 10002.
  GameBoat->SetPosition(0, 3, 5);
  EXPECT_EQ(GameMap->FindCharacterByNumber(10002), nullptr);
  GameBoat->SetPosition(kMapId, 3, 5);
  EXPECT_EQ(GameMap->FindCharacterByNumber(10002), GameBoat);
}

TEST(Vehicle, EachKindCrossesItsOwnGroundOnly) {
  PartyWorld world;
  // Row 5 then reads land at x 3, shallows at 4, sea at 5 and shallows under a rock at 6. The
  // party waits at (0, 0), away from the tiles tried.
  world.lower(4, 5, kShallows);
  world.lower(5, 5, kSea);
  world.lower(6, 5, kShallows);
  world.upper(6, 5, kRock);
  world.enter(0, 0);
  struct Case {
    int32_t kind, x, y;
    bool passes;
    const char* what;
  };
  const Case cases[] = {
      {1, 4, 5, true, "boat on shallows"},    {1, 5, 5, false, "boat on the open sea"},
      {1, 3, 5, false, "boat on land"},       {1, 6, 5, false, "boat on shallows under a rock"},
      {2, 4, 5, true, "ship on shallows"},    {2, 5, 5, true, "ship on the open sea"},
      {2, 3, 5, false, "ship on land"},       {3, 3, 5, true, "airship over land"},
      {3, 6, 5, true, "airship over a rock"}, {1, 4, -1, false, "outside the map"},
  };
  for (const Case& c : cases) {
    // The step goes one tile to the right, and the ground it starts from is not held against the
    // vehicle: the boat may enter the shallows at x 4 although x 3 is land.
    EXPECT_EQ(vehicle(c.kind).CanMove(c.x - 1, c.y, c.x, c.y), c.passes) << c.what;
  }
}

TEST(Vehicle, TheShipMeetsEventsOnItsLevelButNeverThePartyAndTheAirshipNothing) {
  PartyWorld world;
  // Both tiles are shallows, so the ground never stops the ship here and only the event's level, 1
  // or 0, makes the difference. The airship then enters the very tile that refused the ship.
  world.lower(4, 5, kShallows);
  world.lower(4, 6, kShallows);
  world.addEvent(4, 5, kTriggerActionKey, 1);
  world.addEvent(4, 6, kTriggerActionKey, 0);
  world.enter(8, 8);
  EXPECT_FALSE(GameShip->CanMove(3, 5, 4, 5)) << "an event on its level";
  EXPECT_TRUE(GameShip->CanMove(3, 6, 4, 6)) << "an event below";
  EXPECT_TRUE(GameAirship->CanMove(3, 5, 4, 5));
  GameParty->SetPosition(kMapId, 4, 6);
  EXPECT_TRUE(GameShip->CanMove(3, 6, 4, 6)) << "the party";
}

TEST(Vehicle, TheDatabasesOwnGraphicClearsTheOverride) {
  PartyWorld world;
  DbSystem->FBoatName = builder::kBuilderCharSet;
  DbSystem->FBoatIndex = 2;
  GameBoat->SetGraphicOverride("Walk", 4);
  EXPECT_EQ(GameBoat->GetGraphicName(), "Walk");
  EXPECT_EQ(GameBoat->GetGraphicIndex(), 4);
  // An override equal to the database's name and index is stored as unset (empty name, index 0),
  // so the getters fall through to the database. A kept copy of index 2 would hide the later
  // change to 3.
  GameBoat->SetGraphicOverride(builder::kBuilderCharSet, 2);
  EXPECT_EQ(GameBoat->FGraphicName, "");
  EXPECT_EQ(GameBoat->FGraphicIndex, 0);
  DbSystem->FBoatIndex = 3;
  EXPECT_EQ(GameBoat->GetGraphicIndex(), 3) << "a later database value shows";
}

TEST(Vehicle, TheGraphicCommandsChangeLastsAndIsSaved) {
  PartyWorld world;
  world.enter(3, 5);
  // The first argument, 1, picks the ship in this command, although the case tables above number
  // the ship 2. The second, 6, becomes the sprite index.
  GameScripter->StartScript(0, builder::Script({{10650, 0, {1, 6}, "Walk"}}));
  GameScripter->Step();
  EXPECT_EQ(GameShip->FSpriteName, "Walk");
  EXPECT_EQ(GameShip->FSpriteIndex, 6);
  GameShip->RefreshGraphic();
  EXPECT_EQ(GameShip->FSpriteName, "Walk") << "a refresh keeps it";
  const std::vector<uint8_t> saved = fixtures::recordBytes(*GameShip);
  // Clearing drops the override, so the name and index found after loading must have come from the
  // saved bytes.
  GameShip->Clear();
  EXPECT_EQ(GameShip->FSpriteName, "");
  fixtures::loadRecord(*GameShip, saved);
  EXPECT_EQ(GameShip->FSpriteName, "Walk");
  EXPECT_EQ(GameShip->FSpriteIndex, 6);
  EXPECT_EQ(fixtures::recordBytes(*GameShip), saved);
}

TEST(Vehicle, SaveRecordReadsBackEqual) {
  PartyWorld world;
  GameAirship->SetPosition(kMapId, 7, 8);
  // The two counters get different values so that a mix-up of the fields in the record would show.
  // Comparing the bytes again at the end covers the fields that are not checked one by one.
  GameAirship->FRiseCounter = 96;
  GameAirship->FLandCounter = 40;
  GameAirship->FFlying = 1;
  const std::vector<uint8_t> saved = fixtures::recordBytes(*GameAirship);
  GameAirship->Clear();
  fixtures::loadRecord(*GameAirship, saved);
  EXPECT_EQ(GameAirship->FRiseCounter, 96);
  EXPECT_EQ(GameAirship->FLandCounter, 40);
  EXPECT_EQ(GameAirship->FKind, kVehicleAirship);
  EXPECT_EQ(fixtures::recordBytes(*GameAirship), saved);
}

TEST(Vehicle, AParkedBoatAnimatesEverySixteenFramesAndAParkedAirshipNever) {
  PartyWorld world;
  world.lower(4, 5, kShallows);
  GameBoat->SetPosition(kMapId, 4, 5);
  GameAirship->SetPosition(kMapId, 6, 5);
  world.enter(3, 5);
  std::vector<int32_t> boatFrames, airshipFrames;
  for (int32_t i = 0; i < 48; ++i) {
    world.frame();
    boatFrames.push_back(GameBoat->FFrame);
    airshipFrames.push_back(GameAirship->FFrame);
  }
  const int32_t first = boatFrames.front();
  int32_t changes = 0;
  // Counts the changes between neighbouring frames. With one change every sixteen frames they fall
  // at indexes 15, 31 and 47, which makes 3 in 48 frames.
  for (size_t i = 1; i < boatFrames.size(); ++i) changes += boatFrames[i] != boatFrames[i - 1];
  EXPECT_EQ(changes, 3);
  EXPECT_NE(boatFrames[15], first);
  EXPECT_EQ(airshipFrames, std::vector<int32_t>(48, 1));
}

constexpr uint32_t kWhite = 0xFFFFFF;

// The airship over (10, 7) with the party, drawn on white at a rise or landing count: its
// feet are at screen (168, 128), so its cell spans rows 96 to 127 on the ground.
class FlyingAirship : public testing::Test {
 protected:
  // The database name has to be set before RefreshGraphic, which takes the sprite from there. The
  // party enters the airship's own tile, which fixes the screen position the pixel checks rely on.
  void SetUp() override {
    GameSystem->SetSystemGraphic(builder::kBuilderSystem, 0, 0);
    DbSystem->FAirshipName = builder::kBuilderCharSet;
    GameAirship->SetPosition(kMapId, 10, 7);
    GameAirship->RefreshGraphic();
    world.enter(10, 7);
    board.SetSize(320, 240);
  }

  // The board is painted white first because pixels of an earlier draw would otherwise remain
  // around the sprite. The rise count runs downwards: 256 is ground level, 128 is 8 pixels up and
  // 0 is the full 16.
  void draw(int32_t rise, int32_t land) {
    GameAirship->FFlying = 1;
    GameAirship->FRiseCounter = rise;
    GameAirship->FLandCounter = land;
    board.FillRect({0, 0, 320, 240}, kWhite);
    GameAirship->Draw(board);
  }

  // Takes 32 columns, 152 to 183, centred on the feet at x 168, and joins the rows into one list.
  // Two blocks are equal only if the whole picture has moved by the difference of their tops.
  std::vector<uint16_t> rows(int32_t top, int32_t count) {
    std::vector<uint16_t> pixels;
    for (int32_t y = top; y < top + count; ++y)
      pixels.insert(pixels.end(), board.ScanLine(y) + 152, board.ScanLine(y) + 184);
    return pixels;
  }

  // The middle of the shadow, below the sprite however high it flies.
  uint16_t shadowPixel() { return board.ScanLine(123)[168]; }

  PartyWorld world;
  TCaldraBoard board;
};

TEST_F(FlyingAirship, TheShadowDarkensAndTheSpriteRisesSixteenPixelsOverTheRise) {
  draw(256, 0);
  const std::vector<uint16_t> grounded = rows(96, 32);
  // On an empty board the shifted blocks below would all be white and match, so this has to hold
  // before they prove anything.
  ASSERT_NE(grounded, std::vector<uint16_t>(grounded.size(), 0xFFFF)) << "the sprite shows";
  draw(128, 0);
  const uint16_t halfway = shadowPixel();
  EXPECT_EQ(rows(88, 32), grounded);
  draw(0, 0);
  const uint16_t full = shadowPixel();
  EXPECT_EQ(rows(80, 32), grounded);
  // The lowest five bits are one colour channel, 0x1F on white; a smaller value means a darker
  // shadow.
  EXPECT_LT(full & 0x1F, halfway & 0x1F);
  EXPECT_LT(halfway & 0x1F, 0x1F);
  // Landing comes down the same way.
  draw(0, 128);
  EXPECT_EQ(shadowPixel(), halfway);
  EXPECT_EQ(rows(88, 32), grounded);
}

TEST_F(FlyingAirship, OnTheGroundItIsAPlainSprite) {
  // At a rise count of 256 there is neither lift nor visible shadow, so the flying picture must
  // equal the parked one drawn next.
  draw(256, 0);
  const std::vector<uint16_t> flyingLow = rows(96, 32);
  GameAirship->FFlying = 0;
  board.FillRect({0, 0, 320, 240}, kWhite);
  GameAirship->Draw(board);
  EXPECT_EQ(rows(96, 32), flyingLow);
}

TEST(Vehicle, TheRiddenVehicleTakesThePartysPlaceOncePerFrame) {
  PartyWorld world;
  world.enter(3, 5);
  GameBoat->SetPosition(kMapId, 1, 1);
  GameParty->FStepProgress = 128;
  // Direction and facing differ on purpose, so copying one into both fields would be noticed. The
  // step progress must come along too, or the boat would sit on the tile while the party is
  // between two.
  GameParty->FDirection = kDirRight;
  GameParty->FFacing = kDirUp;
  GameBoat->PlaceAtParty(*GameParty);
  EXPECT_EQ(GameBoat->FX, 3);
  EXPECT_EQ(GameBoat->FY, 5);
  EXPECT_EQ(GameBoat->FStepProgress, 128);
  EXPECT_EQ(GameBoat->FDirection, kDirRight);
  EXPECT_EQ(GameBoat->FFacing, kDirUp);
  EXPECT_TRUE(GameBoat->FUpdated);
}

}  // namespace
