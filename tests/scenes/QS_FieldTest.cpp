// The field scene: its frame, its layers, its services, and the scenes it cannot hand over to
// yet.
#include "scenes/QS_Field.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/GraphicsBuilder.h"
#include "builder/ImageWriter.h"
#include "builder/MapBuilder.h"
#include "builder/ScriptBuilder.h"
#include "data/QD_ChipSet.h"
#include "data/QD_Player.h"
#include "data/QD_System.h"
#include "media/CaldraDraw.h"
#include "scenes/battle/QS_Battle.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/RunFlags.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "state/script/QGD_Scripter.h"
#include "state/world/QGD_Map.h"
#include "state/world/QGD_Party.h"
#include "state/world/QGD_Picture.h"
#include "state/world/QGD_Screen.h"
#include "state/world/QGD_Ship.h"
#include "tests/fixtures/GoldenPicture.h"
#include "tests/fixtures/ScopedGlobal.h"
#include "tests/fixtures/ScriptRun.h"
#include "tests/scenes/FieldWorld.h"

namespace {

using builder::Script;
using testing::ElementsAre;

// Runs the field scene on two built maps and checks what teleports, drawing, the inn, game over
// and battle starts leave in the global game state. A test sets those globals, enters a map, then
// either calls the scene directly or starts a script and runs frames. A teleport takes two steps:
// RequestTeleport records it and ProcessTeleport carries it out. Transitions and waits are
// measured by how many frames were presented, and screen darkness by the board's brightness.
constexpr int32_t kHome = 1;
constexpr int32_t kAway = 2;

// The world is declared before the scene reference, so it is fully built by the time FieldScene is
// dereferenced. Tests that need special events, encounters or tiles put them on a map before they
// enter it.
class FieldTest : public ::testing::Test {
 protected:
  FieldTest() {
    world.addMap(kHome);
    world.addMap(kAway);
  }
  // The picture is noise made from the seed, so a given seed must keep giving the same pixels for
  // the golden picture to match.
  void writePicture(const std::string& gamePath, int width, int height, int seed) {
    world.game.writeFile(gamePath,
                         builder::encodePng(builder::makeNoisePicture(width, height, seed)));
  }
  // A running total: tests take it before an action and look at the difference.
  size_t presents() const { return world.host.backend.presentCount(); }

  scenetest::FieldWorld world;
  TQelFieldScene& field = *FieldScene;
};

// ---- Teleport ----

TEST_F(FieldTest, ATeleportToAnotherMapClearsPicturesAndFlashButNotOnTheSameMap) {
  writePicture("Picture\\Pic.png", 8, 8, 1);
  world.enter(kHome, 2, 2);
  const auto showPictureAndFlash = [] {
    GamePicture->GetItem(1).Show("Pic", 10, 10, false, 100, 0, false, 100, 100, 100, 100, 0, 0);
    GameScreen->Flash(31, 31, 31, 20, 60);
  };
  // Shown once for both halves of the test: the first teleport must leave them in place so that
  // the second has something to clear.
  showPictureAndFlash();
  // The same map with a new position, so only the party moves.
  field.RequestTeleport(kHome, 4, 5);
  field.ProcessTeleport();
  EXPECT_EQ(GameParty->FX, 4);
  EXPECT_EQ(GameParty->FY, 5);
  EXPECT_FALSE(GamePicture->GetItem(1).FImageName.empty());
  EXPECT_GT(GameScreen->GetFlashLevel(), 0);

  field.RequestTeleport(kAway, 6, 7);
  field.ProcessTeleport();
  EXPECT_EQ(GameParty->FMapId, kAway);
  EXPECT_FALSE(field.FTeleportPending);
  EXPECT_TRUE(GamePicture->GetItem(1).FImageName.empty());
  EXPECT_EQ(GameScreen->GetFlashLevel(), 0);
}

TEST_F(FieldTest, TransitionsRunAroundATeleportOnlyOnAVisibleScreen) {
  world.enter(kHome, 2, 2);
  // Erase is the number of the transition that hides the old map, and brightness is the screen's
  // level beforehand. The last two fields say whether frames are presented and how bright the
  // screen ends up.
  struct Case {
    const char* name;
    uint8_t erase;
    int brightness;
    bool presentsFrames;
    int brightnessAfter;
  };
  const Case cases[] = {
      {"fade", 0, 100, true, 100},
      {"no erase, still a show", 20, 100, true, 100},
      {"black screen", 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameSystem->SetTeleportEraseTransition(c.erase);
    // The show transition is 0 in each case, so in the second one, where the erase draws nothing,
    // the frames presented come from the show.
    GameSystem->SetTeleportShowTransition(0);
    GameDraw->FBoard->FBrightness = c.brightness;
    const size_t before = presents();
    field.RequestTeleport(kAway, 3, 3);
    field.ProcessTeleport();
    EXPECT_EQ(presents() > before, c.presentsFrames);
    // A screen that was black stays black, so a teleport does not reveal a map that was hidden on
    // purpose.
    EXPECT_EQ(GameDraw->FBoard->FBrightness, c.brightnessAfter);
    EXPECT_EQ(GameParty->FMapId, kAway);
    // The way back is made on a black screen, which skips the transitions and puts the party on
    // the home map for the next case.
    field.RequestTeleport(kHome, 2, 2);
    GameDraw->FBoard->FBrightness = 0;
    field.ProcessTeleport();
  }
}

TEST_F(FieldTest, ATeleportWaitsWhileThePartyStepsOffAVehicle) {
  world.enter(kHome, 2, 2);
  // While this is set, the request is kept instead of dropped, so the same request goes through
  // once it is cleared, without being made again.
  GameParty->FLeaving = 1;
  field.RequestTeleport(kAway, 1, 1);
  field.ProcessTeleport();
  EXPECT_EQ(GameParty->FMapId, kHome);
  EXPECT_TRUE(field.FTeleportPending);
  GameParty->FLeaving = 0;
  field.ProcessTeleport();
  EXPECT_EQ(GameParty->FMapId, kAway);
}

TEST_F(FieldTest, AParallelTeleportHappensAtTheEndOfTheFieldsUpdate) {
  TQelEventItem& event = builder::addEvent(*world.maps[kHome], 5, 5, "");
  event.FPages.PageAt(0).FTrigger = 4;  // parallel
  // The first command teleports to (7, 8) on the other map and the second sets variable 1 to 1,
  // which shows whether the script got past the teleport.
  event.FPages.PageAt(0).FScript =
      Script({{10810, 0, {kAway, 7, 8}}, {10220, 0, {0, 1, 0, 1, 0, 1}}, {12320, 0}});
  world.enter(kHome, 2, 2);
  world.runFrames(1);
  EXPECT_EQ(GameParty->FMapId, kAway);
  EXPECT_EQ(GameParty->FX, 7);
  // The script went on in the same frame, on the map it started on.
  EXPECT_EQ(GameSystem->GetVariable(1), 1);
}

// ---- Drawing ----

TEST_F(FieldTest, CharactersDrawByLayerThenRowThenOthersBeforeThePartyThenColumn) {
  world.enter(kHome, 5, 5);
  TQelgCharacter& party = *GameParty;
  TQelgCharacter a(1), b(2);
  // The party stands at (5, 5). A negative result draws A first, so that the party covers it. In
  // "smaller y first" A is at (9, 4): its row decides, although its column is larger.
  struct Case {
    const char* name;
    int aLayer, aX, aY;
    int expected;  // sign of A against the party
  };
  const Case cases[] = {
      {"lower layer first", 0, 5, 9, -1},
      {"higher layer last", 2, 5, 1, 1},
      {"smaller y first", 1, 9, 4, -1},
      {"larger y last", 1, 1, 6, 1},
      {"same place: the party after", 1, 5, 5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    a.FLayer = static_cast<uint8_t>(c.aLayer);
    a.FMapId = kHome;
    a.FX = c.aX;
    a.FY = c.aY;
    const int order = TQelFieldScene::CompareCharacterDrawOrder(a, party);
    // Reduces the result to -1, 0 or 1, so the test asks for the sign and not for a particular
    // size.
    EXPECT_EQ((order > 0) - (order < 0), c.expected);
    // With the arguments swapped the sign must flip too; a sort that used a one-sided comparison
    // would give no dependable order.
    EXPECT_EQ(-TQelFieldScene::CompareCharacterDrawOrder(party, a) > 0, c.expected > 0);
  }
  // Neither of these is the party, and layer and row are equal, so the column decides: 2 before 3.
  a.FLayer = b.FLayer = 1;
  a.FMapId = b.FMapId = kHome;
  a.FX = 2, b.FX = 3;
  a.FY = b.FY = 4;
  EXPECT_LT(TQelFieldScene::CompareCharacterDrawOrder(a, b), 0);
}

// Every layer at once: the panorama through the water, the ground, an event below, beside and
// above the characters, the party and the boat, tiles drawn over the characters, rain, a
// picture, the message window and the timer above it.
TEST_F(FieldTest, TheFieldDrawsEveryLayerInItsOrder) {
  writePicture("Panorama\\Sky.png", 64, 48, 3);
  writePicture("Picture\\Pic.png", 24, 24, 4);
  TQelMap& map = *world.maps[kHome];
  builder::fillWithEveryTileKind(map, 20, 15);
  map.FUsePanorama = 1;
  map.FPanoramaName = "Sky";
  TQelChipSetItem& chipset = DbChipSet->GetByID(1);
  // The 0x10 bit lifts a tile above the characters. It is set on the odd upper tiles and on each
  // seventh lower one, so both kinds appear in the picture, and the other bits are kept.
  for (size_t i = 1; i < chipset.FUpperPass.size(); i += 2) chipset.FUpperPass[i] |= 0x10;
  for (size_t i = 0; i < chipset.FLowerPass.size(); i += 7) chipset.FLowerPass[i] |= 0x10;
  // Below the hero's feet, beside it, and over its head.
  const int places[3][2] = {{8, 7}, {10, 6}, {9, 6}};
  // The loop index serves as the event's layer, and 1 + layer picks a different figure for each,
  // so a wrong order shows in the picture.
  for (int layer = 0; layer < 3; ++layer) {
    TQelEventItem& event =
        builder::addEvent(map, places[layer][0], places[layer][1], builder::kBuilderCharSet);
    event.FPages.PageAt(0).FLayer = static_cast<uint8_t>(layer);
    event.FPages.PageAt(0).FCharSetIndex = 1 + layer;
  }
  DbSystem->FBoatName = builder::kBuilderCharSet;
  DbSystem->FBoatIndex = 5;
  world.enter(kHome, 9, 7);
  GameBoat->Clear();
  GameBoat->SetPosition(kHome, 11, 8);
  GamePicture->GetItem(1).Show("Pic", 260, 60, false, 100, 0, false, 100, 100, 100, 100, 0, 0);
  GamePartyInfo->SetTimer(75);
  GamePartyInfo->StartTimer(true, false);
  // Set before the script starts, because the message opens during the frames that follow.
  GameSystem->FMessagePosition = 2;
  GameScripter->StartScript(0, Script({{10110, 0, {}, "Every layer"}}));
  world.runFrames(37);
  // The rain's drops come from the random source: placed afresh from a seed, they fall the same
  // every run.
  RandomSeed(7);
  // The weather starts again only after the seeding, so however many random numbers the 37 frames
  // used, the drops fall from the same places.
  GameScreen->Clear();
  GameScreen->SetWeather(TQelgScreen::kWeatherRain, 2);
  world.runFrames(3);
  EXPECT_EQ(fixtures::compareWithGolden(*GameDraw->FBoard, "field-layers",
                                        "tests/scenes/golden/field-layers.png"),
            "");
}

// ---- Services ----

TEST_F(FieldTest, TheInnRestsTheWholePartyWhileItsTunePlaysAtMostTenSeconds) {
  world.enter(kHome, 2, 2);
  // Hurt on purpose, so that the full health checked at the end can only come from the rest.
  GamePartyInfo->GetMember(0)->FHp = 1;
  // Playing and looping are the answers the sound library gives in turn, and frames is the
  // expected wait. The endless tune stops at 600 frames, ten seconds at 60 a second. With {1, 1,
  // 0} the third answer ends the wait, and a looping tune is not waited for.
  struct Case {
    const char* name;
    std::vector<int32_t> playing, looping;
    size_t frames;
  };
  const Case cases[] = {
      {"a tune that never ends", {1}, {0}, 600},
      {"a silent tune", {0}, {0}, 1},
      {"a looping tune", {1}, {1}, 1},
      {"a tune of three frames", {1, 1, 0}, {0}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.sonrel.script(fixtures::RecordingSonrel::Query::MusicPlaying, c.playing);
    world.sonrel.script(fixtures::RecordingSonrel::Query::MusicLooping, c.looping);
    GameDraw->FBoard->FBrightness = 0;
    const size_t before = presents();
    field.RestAtInn();
    // The fade-in at the end presents its own frames after the wait.
    EXPECT_GE(presents() - before, c.frames);
    EXPECT_LT(presents() - before, c.frames + 40);
  }
  EXPECT_EQ(GamePartyInfo->GetMember(0)->FHp, GamePartyInfo->GetMember(0)->GetMaxHp());
}

TEST_F(FieldTest, GameOverComesOnlyWhenTheWholePartyIsDown) {
  world.enter(kHome, 2, 2);
  field.CheckGameOver();
  EXPECT_EQ(GameSystem->FScene, kSceneField);
  GamePartyInfo->GetMember(0)->FHp = 0;
  field.CheckGameOver();
  EXPECT_EQ(GameSystem->FScene, kSceneGameOver);
  EXPECT_EQ(GameDraw->FBoard->FBrightness, 0);

  // The check before left the scene changed and the screen dark, so both are put back before the
  // second round.
  GameSystem->FScene = kSceneField;
  GameDraw->FBoard->FBrightness = 100;
  // Called from inside a script: the window closes on its own, no script line runs meanwhile.
  MessageWindow->Open();
  MessageWindow->AddLine("Ouch");
  // Would set variable 1 to 1 if it ran, so the 0 checked below shows that the script stood still
  // while the window closed.
  GameScripter->StartScript(0, Script({{10220, 0, {0, 1, 0, 1, 0, 1}}}));
  field.CheckGameOver();
  EXPECT_FALSE(MessageWindow->IsVisible());
  EXPECT_EQ(GameSystem->GetVariable(1), 0);
  EXPECT_EQ(GameSystem->FScene, kSceneGameOver);

  GameSystem->FScene = kSceneField;
  // A party without members does not count as defeated, so the scene stays.
  GamePartyInfo->RemoveMember(1);
  field.CheckGameOver();
  EXPECT_EQ(GameSystem->FScene, kSceneField);
}

TEST_F(FieldTest, TheBattleCommandHandsItsSettingsToTheBattleAndErasesTheField) {
  world.enter(kHome, 2, 2);
  GameSystem->FCurrentMusic.FName = "Village";
  // Group 3 against the backdrop "Cave", escape allowed, defeat allowed, first strike.
  GameScripter->StartScript(0, Script({{10710, 0, {0, 3, 1, 2, 1, 1}, "Cave"}}));
  // One frame runs in any case, then more until the scene changes. The limit of ten keeps a failed
  // hand-over from looping for ever, and the assertion after it stops the test.
  world.runFrames(1);
  while (GameSystem->FScene == kSceneField && world.frame() < 10) world.runFrames(1);
  ASSERT_EQ(GameSystem->FScene, kSceneBattle);
  EXPECT_EQ(BattleScene->FMonsterGroupId, 3);
  EXPECT_EQ(BattleScene->FBackdropName, "Cave");
  EXPECT_TRUE(BattleScene->FEscapeAllowed);
  EXPECT_TRUE(BattleScene->FDefeatAllowed);
  EXPECT_TRUE(BattleScene->FFirstStrike);
  // The battle was started by a script, so there is a live cell to carry the result back to it. A
  // random encounter, tested below, has none.
  EXPECT_TRUE(BattleScene->FResultCell.IsLive());
  EXPECT_FALSE(BattleScene->FStartedDark);
  // The name set at the start must have been saved before the battle took over the music.
  EXPECT_EQ(GameSystem->FMusicBeforeBattle.FName, "Village");
  EXPECT_EQ(GameDraw->FBoard->FBrightness, 0);
}

TEST_F(FieldTest, ARandomEncounterStartsTheBattleWithItsSettings) {
  // Added before the map is entered, and the only encounter this test sets up, so the group can be
  // checked exactly.
  MapTree->GetOrAdd(kHome)->FEncounters.GetOrAdd(1)->FMonGroup = 1;
  world.enter(kHome, 2, 2);
  world.runFrames(20);
  // Setting the flag directly replaces walking until chance brings an encounter, so a single frame
  // is enough.
  GameParty->FEncounterPending = 1;
  world.runFrames(1);
  ASSERT_EQ(GameSystem->FScene, kSceneBattle);
  EXPECT_EQ(BattleScene->FMonsterGroupId, 1);
  EXPECT_TRUE(BattleScene->FEscapeAllowed);
  EXPECT_FALSE(BattleScene->FDefeatAllowed);
  EXPECT_FALSE(BattleScene->FResultCell.IsLive());
}

TEST_F(FieldTest, ABattleStartedOnABlackScreenIsMarkedDark) {
  world.enter(kHome, 2, 2);
  world.runFrames(20);
  GameDraw->FBoard->FBrightness = 0;
  TBattleRequest request;
  request.FMonsterGroupId = 1;
  const size_t before = presents();
  // Goes through the link without a script, so the frames counted belong to the start of the
  // battle alone.
  world.link.StartBattle(request);
  EXPECT_TRUE(BattleScene->FStartedDark);
  // No double flash: the one frame before the battle music and the erase.
  EXPECT_LT(presents() - before, 5u);
  EXPECT_EQ(GameSystem->FScene, kSceneBattle);
}

TEST_F(FieldTest, TheRideCommandBoardsTheAirshipThePartyStandsOn) {
  world.enter(kHome, 2, 2);
  // The same tile as the party, since boarding the airship depends on standing on it.
  GameAirship->SetPosition(kHome, 2, 2);
  GameScripter->StartScript(0, Script({{10840, 0}}));
  world.runFrames(2);
  EXPECT_EQ(GameParty->GetVehicle(), GameAirship);
}

}  // namespace
