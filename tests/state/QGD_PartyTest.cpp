/*
 * Checks the party on the map: random battles, walking and event triggers, the menu key, the
 * camera, vehicles, placing and the save record. Apart from the first, which calls EncounterChance
 * alone, the tests build a PartyWorld, lay out tiles, events or map tree entries, and call enter
 * to put the party on the map. They then press keys and run frames, or call a party method
 * directly, and read the outcome from shared globals such as GameParty, GameSystem and GameMap.
 * Battle requests end up in the world's scenes object. Random outcomes are predicted by seeding,
 * drawing the expected values and seeding again before the party draws.
 */
#include "state/RunFlags.h"
#include "state/world/QGD_Party.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "builder/DatabaseBuilder.h"
#include "builder/MapBuilder.h"
#include "builder/ScriptBuilder.h"
#include "data/QD_Ground.h"
#include "data/QD_MonGroup.h"
#include "media/CaldraBoard.h"
#include "media/MultiInput.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "state/script/QGD_Scripter.h"
#include "state/world/QGD_Event.h"
#include "state/world/QGD_Screen.h"
#include "state/world/QGD_Ship.h"
#include "tests/fixtures/RecordBytes.h"
#include "tests/fixtures/ScopedGlobal.h"
#include "tests/state/PartyWorld.h"

namespace {

using namespace partytest;

// Looks GameParty up at each call instead of keeping a reference, because some tests build a new
// PartyWorld on each pass of a loop.
TQelgParty& party() {
  return *GameParty;
}

// Gives the HP in party order, one entry per member, so that lists taken before and after a step
// can be compared element by element.
std::vector<int32_t> memberHp() {
  std::vector<int32_t> hp;
  for (int32_t slot = 0; slot < GamePartyInfo->GetMemberCount(); ++slot)
    hp.push_back(GamePartyInfo->GetMember(slot)->FHp);
  return hp;
}

// ---- Encounters ----

TEST(PartyEncounter, TheChanceGrowsWithTheStepsWithoutABattle) {
  // perMille is the expected chance in thousandths after that many steps without a battle.
  struct Case {
    int32_t step;
    double perMille;
  };
  // Encounter steps 25 on ground of rate 100: the sum after n steps is 100 n.
  const Case cases[] = {{1, 20},      {4, 20},  {5, 26.667}, {12, 26.667}, {13, 33.333},
                        {24, 33.333}, {25, 48}, {49, 48},    {50, 60},     {400, 60}};
  // The base chance is 1000 / 25 = 40 per mille, and the expected values are 40 times 1/2, 2/3,
  // 5/6, 6/5 and 3/2. The factor changes at steps 5, 13, 25 and 50, so the cases hold the last
  // step of one band next to the first step of the following one. Step 400 still gets the last
  // factor.
  for (const Case& c : cases) {
    EXPECT_NEAR(EncounterChance(100, 100 * c.step, 25) * 1000, c.perMille, 0.001) << c.step;
  }
  // Ground with rate 0 gives no battles, and encounter steps of 0 must give a chance of 0 rather
  // than a division by zero.
  EXPECT_EQ(EncounterChance(0, 100, 25), 0);
  EXPECT_EQ(EncounterChance(100, 100, 0), 0);
}

// Draws 300 rolls ahead, seeds the generator again and lets CheckEncounter draw the same ones.
// This works only while CheckEncounter takes exactly one Random(1000) per call; an extra draw
// would shift every later roll.
TEST(PartyEncounter, ARollUnderTheChanceMakesABattleDueAndStartsTheCountAgain) {
  PartyWorld world;
  DbGround->GetByID(kLand).FEncounterRate = 100;
  world.enter(3, 5);
  RandomSeed(11);
  std::vector<int32_t> rolls;
  for (int i = 0; i < 300; ++i) rolls.push_back(Random(1000));

  RandomSeed(11);
  int64_t sum = 0;
  int32_t battles = 0;
  for (int32_t roll : rolls) {
    // The ground's rate is added before the roll, so the first step already rolls against a sum of
    // 100. The local sum mirrors FEncounterSum and starts again at 0 with each battle.
    sum += 100;
    const bool due = EncounterChance(100, sum, 25) * 1000 > roll;
    party().CheckEncounter();
    // An assertion that stops the test, since after one mismatch the mirrored sum and the party's
    // own would differ for the remaining rolls.
    ASSERT_EQ(party().FEncounterPending != 0, due) << "after " << sum;
    if (due) {
      sum = 0;
      ++battles;
      EXPECT_EQ(party().FEncounterSum, 0);
      // No frame runs here to start the battle, so the flag is cleared by hand; otherwise it would
      // still be set when the next roll is checked.
      party().FEncounterPending = 0;
    }
  }
  // Makes sure the loop has gone through the restart of the count several times, and has not
  // merely compared rolls that failed.
  EXPECT_GT(battles, 3);
}

TEST(PartyEncounter, NoRollWithoutEncounterStepsWhileFlyingOrWithCtrlInATestPlay) {
  PartyWorld world;
  DbGround->GetByID(kLand).FEncounterRate = 100;
  world.enter(3, 5);
  // Finds out whether CheckEncounter used the generator: with the same seed, the next draw after
  // the call must still be the first number of the sequence. The step sum must stay at 0 as well.
  const auto rollsNothing = [&](const char* why) {
    RandomSeed(5);
    const int32_t first = Random(1000);
    RandomSeed(5);
    party().CheckEncounter();
    EXPECT_EQ(Random(1000), first) << why;
    EXPECT_EQ(party().FEncounterSum, 0) << why;
  };
  world.treeItem(kMapId).FEncounterSteps = 0;
  rollsNothing("no encounter steps");
  world.treeItem(kMapId).FEncounterSteps = 25;
  party().FFlying = 1;
  rollsNothing("flying");
  party().FFlying = 0;
  {
    // The block bounds the lifetime of testPlay, so the check after it is made without this object
    // and with the key released.
    const fixtures::ScopedGlobal testPlay(TestPlayMode, true);
    GameInput->FHeld = kButtonControl;
    rollsNothing("ctrl in a test play");
    GameInput->FHeld = 0;
  }
  // The counterpart to the three cases: on the same tile, with none of the conditions in force,
  // one call adds the ground's rate of 100.
  party().CheckEncounter();
  EXPECT_EQ(party().FEncounterSum, 100);
}

// Sets up four monster groups, of which the map offers 1 and an area offers 2. Groups 3 and 4 are
// decoys that no draw may return: 3 is ruled out by its terrain flag and 4 belongs to another map.
class RandomBattle : public testing::Test {
 protected:
  void SetUp() override {
    for (int32_t id : {1, 2, 3, 4}) DbMonGroup->GetOrAdd(id);
    world.treeItem(kMapId).FEncounters.GetOrAdd(1)->FMonGroup = 1;
    world.treeItem(kAreaId).FEncounters.GetOrAdd(1)->FMonGroup = 2;
    // Not on this ground, and not on this map.
    world.treeItem(kAreaId).FEncounters.GetOrAdd(2)->FMonGroup = 3;
    DbMonGroup->GetByID(3).FTerrain.SetCount(kLand);
    DbMonGroup->GetByID(3).FTerrain.Set(kLand, 0);
    world.treeItem(kOtherMapId).FEncounters.GetOrAdd(1)->FMonGroup = 4;
  }

  // The groups the battles of many seeds picked.
  std::vector<int32_t> pickedGroups(int32_t x, int32_t y) {
    // The party is placed once and stays there, so the seed is what changes between the 40
    // battles.
    world.enter(x, y);
    std::vector<int32_t> picked;
    for (uint64_t seed = 0; seed < 40; ++seed) {
      RandomSeed(seed);
      party().FEncounterPending = 1;
      // The recorded calls are emptied before each try, so an empty list afterwards means that
      // this seed started no battle. Without that, the group of an earlier battle would be counted
      // again.
      world.scenes.calls.clear();
      party().StartRandomBattle();
      // The due flag has to be gone whether or not a battle was started.
      EXPECT_FALSE(party().FEncounterPending);
      if (world.scenes.calls.empty()) continue;
      const int32_t group = world.scenes.battle.FMonsterGroupId;
      if (std::find(picked.begin(), picked.end(), group) == picked.end()) picked.push_back(group);
    }
    // The groups are collected in the order the seeds happen to pick them, so they are sorted to
    // compare with a fixed list.
    std::sort(picked.begin(), picked.end());
    return picked;
  }

  PartyWorld world;
};

TEST_F(RandomBattle, TheMapsGroupsAndThoseOfAnAreaAroundTheParty) {
  // The tile (3, 5) lies outside the area, which leaves the map's own group; (12, 5) lies inside
  // it and adds group 2.
  EXPECT_EQ(pickedGroups(3, 5), std::vector<int32_t>({1}));
  EXPECT_EQ(pickedGroups(12, 5), std::vector<int32_t>({1, 2}));
}

TEST_F(RandomBattle, EachDrawPicksFromTheListInTreeOrder) {
  world.enter(12, 5);
  for (uint64_t seed : {1, 2, 3, 4}) {
    RandomSeed(seed);
    // Repeats the two draws in the order StartRandomBattle makes them: first the place in the
    // list, where 0 is the map's group and 1 the area's, then the first strike with a chance of 1
    // in 32. Swapping the draws would change the result for a given seed.
    const int32_t expected = Random(2) == 0 ? 1 : 2;
    const bool firstStrike = Random(32) == 0;
    RandomSeed(seed);
    party().StartRandomBattle();
    EXPECT_EQ(world.scenes.battle.FMonsterGroupId, expected);
    EXPECT_EQ(world.scenes.battle.FFirstStrike != 0, firstStrike);
  }
}

TEST_F(RandomBattle, EscapeButNoDefeatOnTheGroundsBackdropUnlessTheMapSetsOne) {
  world.enter(3, 5);
  party().StartRandomBattle();
  const TBattleRequest& battle = world.scenes.battle;
  EXPECT_TRUE(battle.FEscapeAllowed);
  EXPECT_FALSE(battle.FDefeatAllowed);
  EXPECT_FALSE(battle.FResultCell.IsLive());
  EXPECT_EQ(battle.FBackdropName, "Plain");
  // A backdrop name in GameSystem takes the place of the one that came with the ground.
  GameSystem->FBattleBackdrop = "Castle";
  party().StartRandomBattle();
  EXPECT_EQ(world.scenes.battle.FBackdropName, "Castle");
}

TEST_F(RandomBattle, WithNoGroupForTheGroundTheBattleIsDropped) {
  // Emptying the map's list is enough, because the area's groups do not reach (3, 5).
  world.treeItem(kMapId).FEncounters.Clear();
  world.enter(3, 5);
  party().FEncounterPending = 1;
  party().StartRandomBattle();
  EXPECT_FALSE(party().FEncounterPending);
  EXPECT_TRUE(world.scenes.calls.empty());
}

TEST(PartyEncounter, ADueBattleStartsOnTheNextStandingFrame) {
  PartyWorld world;
  DbMonGroup->GetOrAdd(1);
  world.treeItem(kMapId).FEncounters.GetOrAdd(1)->FMonGroup = 1;
  world.enter(3, 5);
  party().FEncounterPending = 1;
  // The due flag must outlast the frame in which the message shows, as the second frame starts the
  // battle without setting it again.
  world.scenes.visible = true;
  world.frame();
  EXPECT_TRUE(world.scenes.calls.empty()) << "not while a message shows";
  world.scenes.visible = false;
  world.frame();
  EXPECT_EQ(world.scenes.calls, std::vector<std::string>({"StartBattle(1)"}));
}

// ---- Walking and triggers ----

TEST(PartyWalk, AHeldDirectionStepsCountsAndTouchesAtTheStepsEnd) {
  // The party's coordinates and the step count change in the frame that starts the step, while the
  // movement is still under way. The touch waits for the end of the step.
  PartyWorld world;
  world.addEvent(4, 5, kTriggerTouched, 0);
  world.enter(3, 5);
  world.hold(kDirectionRight);
  world.frame();
  EXPECT_EQ(party().FX, 4);
  EXPECT_TRUE(party().IsStepping());
  EXPECT_EQ(GamePartyInfo->FSteps, 1);
  EXPECT_FALSE(world.event(1).FStartPending) << "touched once the step ends";
  // Letting go of the direction before the step ends keeps the party from starting a second one.
  world.hold(kDirectionNone);
  world.finishStep();
  EXPECT_TRUE(world.event(1).FStartPending);
  EXPECT_FALSE(world.event(1).FStartedByActionKey);
  EXPECT_EQ(GamePartyInfo->FSteps, 1);
}

TEST(PartyWalk, ARefusedStepTouchesTheEventsAheadButNotTheActionKeysOnes) {
  PartyWorld world;
  // The last argument is the event's level: 1 is the party's own, where an event blocks the way,
  // and 0 is below it. Events are numbered from 1 in the order they are added.
  world.addEvent(4, 5, kTriggerTouched, 1);
  world.addEvent(4, 5, kTriggerTouchEither, 1);
  world.addEvent(4, 5, kTriggerActionKey, 1);
  world.enter(3, 5);
  world.hold(kDirectionRight);
  world.frame();
  EXPECT_EQ(party().FX, 3);
  EXPECT_TRUE(world.event(1).FStartPending);
  EXPECT_TRUE(world.event(2).FStartPending);
  EXPECT_FALSE(world.event(3).FStartPending);
  EXPECT_EQ(GamePartyInfo->FSteps, 0);
}

TEST(PartyWalk, TheDecisionKeyStartsTouchEventsAheadAndActionEventsHereAndAhead) {
  PartyWorld world;
  world.addEvent(4, 5, kTriggerTouched, 1);
  world.addEvent(4, 5, kTriggerActionKey, 1);
  world.addEvent(3, 5, kTriggerActionKey, 0);
  // Neither on the party's level ahead nor below it here.
  world.addEvent(3, 5, kTriggerActionKey, 1);
  world.addEvent(4, 5, kTriggerActionKey, 0);
  world.enter(3, 5);
  party().FDirection = party().FFacing = kDirRight;
  world.press(kButtonDecision);
  world.frame();
  // Indexed by id - 1: the touch and action events ahead on the party's level, and the action
  // event under the party, start; the two on the other levels do not.
  const bool expected[] = {true, true, true, false, false};
  for (int32_t id = 1; id <= 5; ++id) {
    EXPECT_EQ(world.event(id).FStartPending != 0, expected[id - 1]) << id;
    if (expected[id - 1]) {
      EXPECT_TRUE(world.event(id).FStartedByActionKey) << id;
    }
  }
}

TEST(PartyWalk, TheActionKeyReachesAcrossUpToThreeCounters) {
  for (int32_t counters = 0; counters <= 4; ++counters) {
    PartyWorld world;
    // The counters fill the tiles from column 4 on and the events stand just behind them. With 3
    // counters they are in column 7 and still in reach; with 4 they are in column 8 and out of it.
    for (int32_t i = 0; i < counters; ++i) world.upper(4 + i, 5, kCounter);
    world.addEvent(4 + counters, 5, kTriggerActionKey, 1);
    world.addEvent(4 + counters, 5, kTriggerTouched, 1);
    world.enter(3, 5);
    party().FDirection = kDirRight;
    EXPECT_EQ(party().TriggerEventsAhead(kTriggerActionKey, true), counters < 4) << counters;
    EXPECT_EQ(world.event(1).FStartPending != 0, counters < 4) << counters;
    // Touch events get no help from counters: they start only when they stand directly ahead.
    EXPECT_EQ(party().TriggerEventsAhead(kTriggerTouched, true), counters == 0) << counters;
  }
}

TEST(PartyWalk, NoEventStartsFromTheAirship) {
  PartyWorld world;
  world.addEvent(3, 5, kTriggerActionKey, 0);
  world.addEvent(4, 5, kTriggerActionKey, 1);
  world.enter(3, 5);
  party().FDirection = kDirRight;
  // The vehicle number alone is enough to hold both calls back; neither FAboard nor FFlying is set
  // here.
  party().FVehicle = kVehicleAirship;
  EXPECT_FALSE(party().TriggerEventsHere(kTriggerActionKey, true));
  EXPECT_FALSE(party().TriggerEventsAhead(kTriggerActionKey, true));
}

TEST(PartyWalk, StartingAnEventDropsADueBattle) {
  PartyWorld world;
  world.addEvent(4, 5, kTriggerActionKey, 1);
  world.enter(3, 5);
  party().FDirection = kDirRight;
  party().FEncounterPending = 1;
  party().TriggerEventsAhead(kTriggerActionKey, true);
  EXPECT_FALSE(party().FEncounterPending);
}

TEST(PartyWalk, CtrlWalksThroughWallsOnlyInATestPlay) {
  for (bool testPlay : {false, true}) {
    PartyWorld world;
    world.upper(4, 5, kWall);
    world.enter(3, 5);
    const fixtures::ScopedGlobal testPlayMode(TestPlayMode, testPlay);
    GameInput->FHeld = kButtonControl;
    world.hold(kDirectionRight);
    world.frame();
    EXPECT_EQ(party().FX, testPlay ? 4 : 3) << testPlay;
    // Walking through walls is settled anew for each step, so the flag must not stay set after the
    // frame, even when the step was made that way.
    EXPECT_FALSE(party().FThroughNow);
  }
}

TEST(PartyWalk, HurtingGroundWearsEveryMemberDownAndFlashesHealingGroundHeals) {
  PartyWorld world;
  world.lower(4, 5, kHurtFloor);
  world.lower(5, 5, kHealFloor);
  world.enter(3, 5);
  // Taken before the first step, these values also serve as the upper limit for the healing below.
  const std::vector<int32_t> full = memberHp();
  world.hold(kDirectionRight);
  world.frame();
  std::vector<int32_t> hurt = full;
  for (int32_t& hp : hurt) hp -= kHurt;
  // The loss is already there after one frame, so the ground acts when the step starts and not
  // when it ends.
  EXPECT_EQ(memberHp(), hurt);
  EXPECT_EQ(GameScreen->FFlashRed, 31);
  EXPECT_EQ(GameScreen->FFlashFrames, 6);
  // The direction is still held, so the frame after this step carries the party on to the healing
  // tile in column 5.
  world.finishStep();
  world.frame();
  EXPECT_EQ(party().FX, 5);
  std::vector<int32_t> healed = hurt;
  for (size_t i = 0; i < healed.size(); ++i) healed[i] = std::min(hurt[i] + kHealing, full[i]);
  EXPECT_EQ(memberHp(), healed);
}

TEST(PartyWalk, HurtingGroundLeavesOneHp) {
  PartyWorld world;
  world.lower(4, 5, kHurtFloor);
  world.enter(3, 5);
  // With 3 HP the loss would take the member to 0 or below, so it has to stop at 1 and leave the
  // member alive.
  GamePartyInfo->GetMember(0)->FHp = 3;
  world.hold(kDirectionRight);
  world.frame();
  EXPECT_EQ(GamePartyInfo->GetMember(0)->FHp, 1);
  EXPECT_TRUE(GamePartyInfo->GetMember(0)->IsAlive());
}

// ---- Menu ----

TEST(PartyMenu, TheCancelKeyOpensTheMenuOnTheNextFrame) {
  // The key press only leaves a request. The scene is still the field at the end of that frame and
  // changes in the next, which also clears the request.
  PartyWorld world;
  world.enter(3, 5);
  world.press(kButtonCancel);
  world.frame();
  EXPECT_TRUE(party().FMenuRequest);
  EXPECT_EQ(GameSystem->FScene, kSceneField);
  world.frame();
  EXPECT_FALSE(party().FMenuRequest);
  EXPECT_EQ(GameSystem->FScene, kSceneMenu);
}

TEST(PartyMenu, NoMenuWhileAMessageShowsOrTheMenuIsForbidden) {
  PartyWorld world;
  world.enter(3, 5);
  world.scenes.visible = true;
  world.press(kButtonCancel);
  world.frame();
  EXPECT_FALSE(party().FMenuRequest);
  // With the message gone, the ban on the menu is the one thing left that can refuse the second
  // key press.
  world.scenes.visible = false;
  GameSystem->FMenuAllowed = 0;
  world.press(kButtonCancel);
  world.frame();
  EXPECT_FALSE(party().FMenuRequest);
}

// ---- Camera ----

TEST(PartyCamera, APanOfTwoTilesUpAtSpeedThreeTakesThirtyTwoFrames) {
  PartyWorld world;
  // The map is enlarged so that the display has room to scroll; a tile is 256 units.
  world.resize(40, 30);
  world.enter(20, 15);
  const int32_t displayY = GameMap->FDisplayY;
  party().PanScreen(kDirUp, 2, 3);
  // Two tiles are 512 units, and at 16 units a frame for speed 3 that makes 32 frames.
  EXPECT_EQ(party().GetPanFramesLeft(), 32);
  world.frames(31);
  EXPECT_EQ(party().GetPanFramesLeft(), 1);
  world.frame();
  EXPECT_EQ(party().GetPanFramesLeft(), 0);
  EXPECT_EQ(GameMap->FDisplayY, displayY - 512);
  // Speed 6 moves 128 units a frame, so the way back of 512 units takes 4 frames.
  party().ResetPan(6);
  world.frames(4);
  EXPECT_EQ(GameMap->FDisplayY, displayY);
  EXPECT_EQ(party().FPanY, TQelgParty::kHomePanY);
}

TEST(PartyCamera, APanStopsWhereTheDisplayCannotScroll) {
  PartyWorld world;
  world.resize(40, 30);
  world.enter(20, 7);
  // The party stands so near the top edge that the display is already at 0 and cannot go further
  // up.
  ASSERT_EQ(GameMap->FDisplayY, 0);
  party().PanScreen(kDirUp, 2, 6);
  // The pan would need 512 / 128 = 4 frames, so 8 are more than enough. The offset must stay at
  // home too; if it ran on without the display, the two would no longer agree.
  world.frames(8);
  EXPECT_EQ(party().FPanY, TQelgParty::kHomePanY);
  EXPECT_EQ(GameMap->FDisplayY, 0);
}

TEST(PartyCamera, PanSpeedsOutsideTheTableTakeItsEndsAndNoSpeedDividesByZero) {
  PartyWorld world;
  world.enter(3, 5);
  party().PanScreen(kDirLeft, 1, 0);
  EXPECT_EQ(party().FPanSpeed, 4);
  party().PanScreen(kDirLeft, 1, 99);
  EXPECT_EQ(party().FPanSpeed, 128);
  party().PanScreen(kDirLeft, 1, -5);
  EXPECT_EQ(party().FPanSpeed, 4);
  // A damaged save may hold a speed of 0.
  party().FPanSpeed = 0;
  // The three pans of one tile add up to 768 units, as no frame has run in between. A speed of 0
  // counts as 16 units a frame, which gives 48 frames.
  EXPECT_EQ(party().GetPanFramesLeft(), 3 * 256 / 16);
  // A distance this long must not overflow into a negative number of frames.
  party().PanScreen(kDirLeft, INT32_MAX, 1);
  EXPECT_GT(party().GetPanFramesLeft(), 0);
}

TEST(PartyCamera, APartyBroughtUpToDateEarlyInTheFramePansOnce) {
  PartyWorld world;
  world.resize(40, 30);
  world.enter(20, 15);
  party().PanScreen(kDirUp, 2, 3);
  // Clearing the flag lets the next Update do its work; the one after it finds the flag set and
  // must leave the pan alone. One turn at speed 3 is 16 units, two would be 32.
  party().FUpdated = 0;
  party().Update();
  // As when a walker's move brings the party up to date before the party's own turn.
  party().Update();
  EXPECT_EQ(party().FPanY, TQelgParty::kHomePanY + 16);
}

TEST(PartyCamera, TheDisplayFollowsTheHeroOnlyWhileTheCameraFollows) {
  PartyWorld world;
  world.resize(40, 30);
  world.enter(20, 15);
  const int32_t displayX = GameMap->FDisplayX;
  world.hold(kDirectionRight);
  world.frame();
  world.hold(kDirectionNone);
  world.finishStep();
  EXPECT_EQ(GameMap->FDisplayX, displayX + 256);
  // From here on the party still walks, but the display has to stay where the first step left it.
  party().FCameraFollows = 0;
  world.hold(kDirectionLeft);
  world.frame();
  world.hold(kDirectionNone);
  world.finishStep();
  EXPECT_EQ(GameMap->FDisplayX, displayX + 256);
}

// ---- Vehicles ----

class PartyVehicles : public testing::Test {
 protected:
  // Shallows in columns 5 to 8 of row 5, open sea below them.
  void SetUp() override {
    for (int32_t x = 5; x <= 8; ++x) {
      world.lower(x, 5, kShallows);
      world.lower(x, 6, kSea);
    }
    GameBoat->SetPosition(kMapId, 5, 5);
    GameBoat->FSpeed = 6;
    DbSystem->FMusic[4]->FName = "Sail";
    GameSystem->FCurrentMusic.FName = "Town";
  }

  PartyWorld world;
};

TEST_F(PartyVehicles, BoardingStepsOntoTheWaterAndTakesTheBoatsSpeedAtTheStepsEnd) {
  world.enter(4, 5);
  party().FDirection = party().FFacing = kDirRight;
  world.press(kButtonDecision);
  world.frame();
  // While the party steps onto the boat, it already has the vehicle's number and music but keeps
  // its walking speed of 4. The flag that let it onto the water must be off again by the end of
  // the frame.
  EXPECT_TRUE(party().FBoarding);
  EXPECT_EQ(party().FVehicle, kVehicleBoat);
  EXPECT_EQ(party().FX, 5);
  EXPECT_EQ(party().FSpeed, 4);
  EXPECT_FALSE(party().FThroughNow);
  EXPECT_TRUE(party().IsChangingVehicle());
  EXPECT_EQ(GameSystem->FCurrentMusic.FName, "Sail");
  EXPECT_EQ(GameSystem->FMusicBeforeVehicle.FName, "Town");
  world.finishStep();
  // One frame beyond the step completes the change: the party is aboard, takes the boat's speed of
  // 6 and keeps its old speed in FWalkingSpeed for the way out.
  world.frame();
  EXPECT_FALSE(party().FBoarding);
  EXPECT_TRUE(party().FAboard);
  EXPECT_EQ(party().FSpeed, 6);
  EXPECT_EQ(party().FFacing, kDirLeft);
  EXPECT_EQ(party().FWalkingSpeed, 4);
  EXPECT_FALSE(party().IsChangingVehicle());
}

TEST_F(PartyVehicles, TheBoatCarriesThePartyOverItsWaterOnlyAndStaysWhereItIsLeft) {
  world.enter(4, 5);
  party().FDirection = kDirRight;
  party().BoardOrLeaveVehicle();
  world.finishStep();
  world.frame();
  world.hold(kDirectionDown);
  world.frame();
  EXPECT_EQ(party().FY, 5) << "the open sea is the ship's";
  world.hold(kDirectionRight);
  // Three steps lead from column 5 to 8. The frame after the loop tries column 9, which is land,
  // so party and boat stay in column 8.
  for (int32_t i = 0; i < 3; ++i) {
    world.frame();
    world.finishStep();
  }
  world.frame();
  EXPECT_EQ(party().FX, 8);
  EXPECT_EQ(GameBoat->FX, 8);
  // The three steps by boat count, but the step from the shore onto it does not.
  EXPECT_EQ(GamePartyInfo->FSteps, 3);
  world.hold(kDirectionNone);
  world.press(kButtonDecision);
  world.frame();
  EXPECT_TRUE(party().FLeaving);
  // The vehicle number, the walking speed and the old music are back as soon as the step ashore
  // starts; FLeaving stays set until that step is over.
  EXPECT_EQ(party().FVehicle, kVehicleNone);
  EXPECT_EQ(party().FX, 9);
  EXPECT_EQ(party().FSpeed, 4);
  EXPECT_EQ(GameSystem->FCurrentMusic.FName, "Town");
  world.finishStep();
  world.frame();
  EXPECT_FALSE(party().FLeaving);
  EXPECT_EQ(GameBoat->FX, 8);
  EXPECT_EQ(GameBoat->FFacing, kDirLeft);
}

TEST_F(PartyVehicles, LeavingNeedsAShoreThatLetsThePartyInAndHasNoEventOnItsLevel) {
  world.upper(9, 5, kWall);
  world.addEvent(4, 5, kTriggerActionKey, 1);
  world.enter(8, 5);
  // The ride is set up by hand, without the boarding step, so that the test can start at either
  // end of the water.
  party().FAboard = 1;
  party().FVehicle = kVehicleBoat;
  party().FDirection = kDirRight;
  EXPECT_FALSE(party().BoardOrLeaveVehicle()) << "a wall";
  GameBoat->SetPosition(kMapId, 5, 5);
  party().SetPosition(kMapId, 5, 5);
  party().FDirection = kDirLeft;
  EXPECT_FALSE(party().BoardOrLeaveVehicle()) << "an event";
  EXPECT_TRUE(party().FAboard);
}

TEST_F(PartyVehicles, TheShipWinsWhereBothStandAndNoVehicleMeansNoBoarding) {
  world.enter(4, 5);
  // No vehicle stands on the tile above, so the call must refuse and start nothing.
  party().FDirection = kDirUp;
  EXPECT_FALSE(party().BoardOrLeaveVehicle());
  GameShip->SetPosition(kMapId, 5, 5);
  party().FDirection = kDirRight;
  EXPECT_TRUE(party().BoardOrLeaveVehicle());
  EXPECT_EQ(party().FVehicle, kVehicleShip);
}

TEST_F(PartyVehicles, TheAirshipRisesLandsAndClimbsBackOverAnEvent) {
  world.addEvent(3, 8, kTriggerActionKey, 0);
  world.enter(3, 5);
  GameAirship->SetPosition(kMapId, 3, 5);
  // A walking speed other than the usual 4, so that the check after landing shows the speed was
  // kept and not merely reset.
  party().FSpeed = 5;
  EXPECT_TRUE(party().BoardOrLeaveVehicle());
  EXPECT_TRUE(party().FFlying);
  EXPECT_TRUE(GameAirship->FFlying);
  EXPECT_EQ(GameAirship->FRiseCounter, 256);
  // The counter falls by 8 a frame, so 256 takes 32 frames; after 31 the party is still changing
  // vehicle.
  world.frames(31);
  EXPECT_TRUE(party().IsChangingVehicle());
  world.frame();
  EXPECT_EQ(GameAirship->FRiseCounter, 0);
  EXPECT_FALSE(party().IsChangingVehicle());
  EXPECT_EQ(party().FSpeed, GameAirship->FSpeed);

  // Over the event's tile the airship cannot come down.
  party().SetPosition(kMapId, 3, 8);
  // The call succeeds although landing is impossible here, because it just starts the descent. The
  // ground is judged when the counter runs out, and the airship then begins to climb again from
  // 256.
  EXPECT_TRUE(party().BoardOrLeaveVehicle());
  EXPECT_EQ(GameAirship->FLandCounter, 256);
  EXPECT_FALSE(party().BoardOrLeaveVehicle()) << "not while landing";
  world.frames(32);
  EXPECT_TRUE(party().FAboard);
  EXPECT_EQ(GameAirship->FRiseCounter, 256);
  world.frames(33);

  party().SetPosition(kMapId, 3, 9);
  party().BoardOrLeaveVehicle();
  world.frames(32);
  EXPECT_FALSE(party().FAboard);
  EXPECT_FALSE(party().FFlying);
  EXPECT_FALSE(GameAirship->FFlying);
  EXPECT_EQ(party().FVehicle, kVehicleNone);
  EXPECT_EQ(party().FFacing, kDirDown);
  EXPECT_EQ(party().FSpeed, 5) << "the speed it walked with";
  EXPECT_EQ(GameAirship->FX, 3);
  EXPECT_EQ(GameAirship->FY, 9);
}

TEST_F(PartyVehicles, TheAirshipLandsOnlyOnLandingGroundFreeOfBoats) {
  world.lower(2, 2, kNoLanding);
  world.enter(3, 5);
  party().FFlying = 1;
  EXPECT_TRUE(party().CanLandAirship());
  party().SetPosition(kMapId, 2, 2);
  EXPECT_FALSE(party().CanLandAirship()) << "ground without landing";
  party().SetPosition(kMapId, 5, 5);
  EXPECT_FALSE(party().CanLandAirship()) << "the boat is there";
}

TEST_F(PartyVehicles, AForcedLeaveEndsTheRideAtOnce) {
  world.enter(3, 5);
  GameAirship->SetPosition(kMapId, 3, 5);
  party().BoardOrLeaveVehicle();
  // More than the 32 frames the climb takes, so the airship is fully up before a landing is faked
  // halfway.
  world.frames(40);
  GameAirship->FLandCounter = 100;
  party().LeaveVehicle();
  EXPECT_FALSE(party().FAboard);
  EXPECT_FALSE(party().FFlying);
  EXPECT_EQ(GameAirship->FLandCounter, 0);
  // LeaveVehicle must also clear the landing counter, or the vehicle change would still count as
  // under way.
  EXPECT_EQ(GameAirship->FFacing, kDirLeft);
  EXPECT_EQ(party().FSpeed, 4);
  EXPECT_FALSE(party().IsChangingVehicle());
}

TEST_F(PartyVehicles, TheRiddenVehicleMovesWithThePartyToAnotherPlace) {
  world.enter(4, 5);
  party().FDirection = kDirRight;
  party().BoardOrLeaveVehicle();
  world.finishStep();
  world.frame();
  party().SetPosition(kMapId, 7, 5);
  EXPECT_EQ(GameBoat->FX, 7);
  EXPECT_EQ(GameBoat->FY, 5);
}

TEST_F(PartyVehicles, TheAirshipNeverBlocksThePartyNorTheBoatTheParty) {
  world.enter(3, 5);
  GameAirship->SetPosition(kMapId, 4, 5);
  world.hold(kDirectionRight);
  world.frame();
  EXPECT_EQ(party().FX, 4);
  EXPECT_FALSE(GameBoat->CollidesWith(party(), true));
}

TEST_F(PartyVehicles, ScriptsWaitWhileThePartyStepsOntoTheBoat) {
  world.enter(4, 5);
  // The script's one command leaves variable 30 at 1, so the variable tells whether the script has
  // run.
  GameScripter->StartScript(0, builder::Script({{10220, 0, {0, 30, 0, 1, 0, 1}}}));
  party().FDirection = kDirRight;
  party().BoardOrLeaveVehicle();
  GameScripter->UpdateForeground();
  EXPECT_EQ(GameSystem->GetVariable(30), 0);
  world.finishStep();
  GameScripter->UpdateForeground();
  EXPECT_EQ(GameSystem->GetVariable(30), 1);
}

TEST_F(PartyVehicles, AboardANewLookGoesToTheVehicleAndThePartyIsNotDrawn) {
  world.enter(4, 5);
  party().FDirection = kDirRight;
  party().BoardOrLeaveVehicle();
  world.finishStep();
  party().SetGraphic("Walk", 7);
  EXPECT_EQ(GameBoat->FSpriteName, "Walk");
  EXPECT_EQ(GameBoat->FSpriteIndex, 7);
  EXPECT_EQ(party().FSpriteName, "Walk");
  // The name is "Walk" with or without the change, so the index is what proves that the party's
  // own look was left alone.
  EXPECT_NE(party().FSpriteIndex, 7);
  TCaldraBoard board;
  board.SetSize(320, 240);
  board.Clear();
  party().Draw(board);
  // The board was cleared to 0, so a single drawn pixel would lower the count.
  EXPECT_EQ(std::count(board.Bits(), board.Bits() + 320 * 240, 0), 320 * 240);
}

// ---- Placing ----

TEST(PartyPlace, TheSameMapRecentresTheDisplay) {
  PartyWorld world;
  world.resize(40, 30);
  world.enter(20, 15);
  party().FEncounterSum = 50;
  party().SetPosition(kMapId, 25, 18);
  // The display's corner is the party's position less the home offset, which holds here because
  // the map is large enough not to limit it.
  EXPECT_EQ(GameMap->FDisplayX, 25 * 256 - TQelgParty::kHomePanX);
  EXPECT_EQ(GameMap->FDisplayY, 18 * 256 - TQelgParty::kHomePanY);
  EXPECT_EQ(party().FEncounterSum, 0);
}

TEST(PartyPlace, AnotherMapTakesItsMusicPermissionsAndBackdropUpTheTree) {
  PartyWorld world;
  // The other map needs a file of its own, because placing the party there loads it.
  builder::writeMap(world.game, kOtherMapId, world.file());
  TQelMapTreeItem& root = world.treeItem(0);
  root.FMusicMode = 2;
  root.FMusic.FName = "Root";
  TQelMapTreeItem& map = world.treeItem(kMapId);
  // The map the party starts on is the parent of the other one. Settings with mode 0 pass the
  // question up to it, and for the music on to the root.
  map.FTeleportMode = 2;
  map.FBackdropMode = 2;
  map.FBackdropName = "Cave";
  root.FSaveMode = 2;
  world.enter(3, 5);
  GameSystem->FEscapeAllowed = 0;
  GameSystem->FCurrentMusic.FName = "Town";

  party().SetPosition(kOtherMapId, 2, 2);
  EXPECT_EQ(GameSystem->FCurrentMusic.FName, "Root") << "every mode 0 up to the root";
  EXPECT_FALSE(GameSystem->FTeleportAllowed);
  EXPECT_FALSE(GameSystem->FEscapeAllowed) << "no entry decides: the flag stays";
  EXPECT_TRUE(GameSystem->FSaveAllowed) << "the root does not decide";
  EXPECT_EQ(GameSystem->FBattleBackdrop, "Cave");
  EXPECT_EQ(party().FSpriteName, "Walk");

  // Aboard, the map's music waits for the party to leave the vehicle.
  world.treeItem(kOtherMapId).FMusicMode = 2;
  world.treeItem(kOtherMapId).FMusic.FName = "Harbour";
  party().FAboard = 1;
  // The party goes back first because the settings are taken when the map changes; a placing on
  // the same map would not bring in the new music.
  party().SetPosition(kMapId, 3, 5);
  party().SetPosition(kOtherMapId, 2, 2);
  EXPECT_EQ(GameSystem->FMusicBeforeVehicle.FName, "Harbour");
  EXPECT_EQ(GameSystem->FCurrentMusic.FName, "Root");
}

TEST(PartyPlace, AMapTreeWhoseParentsRunInACircleEndsTheWalk) {
  PartyWorld world;
  // Each of the two maps now has the other as its parent, so a walk up the tree that waited for
  // the root would not return. Reaching the check is the main result.
  world.treeItem(kMapId).FParent = kOtherMapId;
  builder::writeMap(world.game, kOtherMapId, world.file());
  world.enter(3, 5);
  party().SetPosition(kOtherMapId, 2, 2);
  EXPECT_EQ(party().FMapId, kOtherMapId);
}

TEST(PartyPlace, TheSpriteIsTheLeadersAndEmptyWithoutMembers) {
  PartyWorld world;
  world.enter(3, 5);
  EXPECT_EQ(party().FSpriteName, "Walk");
  EXPECT_EQ(party().FSpriteIndex, GamePartyInfo->GetMember(0)->GetGraphicIndex());
  while (GamePartyInfo->GetMemberCount() > 0)
    GamePartyInfo->RemoveMember(GamePartyInfo->GetMemberId(0));
  party().RefreshGraphic();
  EXPECT_EQ(party().FSpriteName, "");
  EXPECT_EQ(party().FSpriteIndex, 0);
}

// ---- Save record ----

TEST(PartyRecord, ADamagedVehicleNumberOrFacingRidesNothing) {
  PartyWorld world;
  world.enter(3, 5);
  party().FAboard = 1;
  party().FVehicle = 9;
  // With a number that stands for no vehicle, the lookup gives null, and the methods that depend
  // on it must refuse the move instead of using the pointer.
  EXPECT_EQ(party().GetVehicle(), nullptr);
  EXPECT_FALSE(party().CanMove(3, 5, 4, 5));
  world.hold(kDirectionRight);
  world.frame();
  EXPECT_EQ(party().FX, 3);
  // 200 is no direction, so there is no tile ahead on which to look for a vehicle.
  party().FDirection = party().FFacing = 200;
  EXPECT_FALSE(party().BoardOrLeaveVehicle());
}

TEST(PartyRecord, ReadsBackEqualWithAPanUnderWay) {
  PartyWorld world;
  world.resize(40, 30);
  world.enter(20, 15);
  party().PanScreen(kDirUp, 3, 2);
  // Five frames are too few to finish a pan of three tiles, so the record is written with the
  // offset still short of its target.
  world.frames(5);
  party().FEncounterSum = 140;
  party().FWalkingSpeed = 5;
  party().FCameraFollows = 0;
  const std::vector<uint8_t> saved = fixtures::recordBytes(party());
  EXPECT_EQ(party().FMapSaveCount, CurrentMapData->FSaveCount);
  EXPECT_EQ(party().FDatabaseSaveCount, DbSystem->FSaveCount);

  TQelgParty& reloaded = party();
  fixtures::loadRecord(reloaded, saved);
  EXPECT_EQ(fixtures::recordBytes(reloaded), saved);
  EXPECT_NE(reloaded.FPanY, reloaded.FPanTargetY) << "the pan goes on";
  EXPECT_EQ(reloaded.FEncounterSum, 140);
}

}  // namespace
