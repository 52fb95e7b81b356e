#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/MapBuilder.h"
#include "data/QD_Ground.h"
#include "data/QD_MonGroup.h"
#include "media/MultiInput.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/script/QGD_Scripter.h"
#include "state/world/QGD_Panorama.h"
#include "state/world/QGD_Party.h"
#include "state/world/QGD_Ship.h"
#include "tests/fixtures/MapPlay.h"
#include "tests/state/PartyWorld.h"

// A walk on the builder's map under scripted keys: a touch event, a clerk behind a counter,
// the boat across the water, and the random battle that the grass beyond brings.

namespace {

using namespace partytest;
using platform::Key;

constexpr uint64_t kSeed = 5;
constexpr uint16_t kGrass = kNoLanding;
constexpr int32_t kGrassRate = 100;
constexpr int32_t kTouchEvent = 1;
constexpr int32_t kClerk = 2;

// Row 7: the party at 2, the touch event at 4, a counter at 7 with the clerk at 8. Column 6:
// the boat at row 10 on shallows from row 10 to 12, then grass in rows 13 and 14.
void buildVoyage(PartyWorld& world) {
  TQelEventPageItem& touch = world.addEvent(4, 7, kTriggerTouched, 1);
  touch.FScript = builder::Script({{10220, 0, {0, kTouchEvent, 0, 1, 0, 1}}, {12320, 0}});
  world.upper(7, 7, kCounter);
  world.addEvent(8, 7, kTriggerActionKey, 1);
  for (int32_t x = 0; x < 20; ++x) {
    for (int32_t y = 10; y <= 12; ++y) world.lower(x, y, kShallows);
    for (int32_t y = 13; y <= 14; ++y) world.lower(x, y, kGrass);
  }
  GameBoat->SetPosition(kMapId, 6, 10);
  DbGround->GetByID(kNoLandingTerrain).FEncounterRate = kGrassRate;
  DbMonGroup->GetOrAdd(1);
  world.treeItem(kMapId).FEncounters.GetOrAdd(1)->FMonGroup = 1;
}

// The field's frame as the keys drive it: input, the characters, the foreground interpreter
// and the panorama.
class Field {
 public:
  explicit Field(PartyWorld& world) : world_(world) {}

  void frame() {
    world_.host.draw.WaitFrame();
    GameInput->Update();
    ++GameSystem->FFrameCounter;
    fixtures::updateMapCharacters();
    GameScripter->UpdateForeground();
    GamePanorama->AutoScroll();
  }

  // Holds the key until the condition holds (at most 600 frames), then lets it go.
  template <class Done>
  void holdUntil(Key key, Done done) {
    world_.host.backend.press(world_.host.backend.ticks(), key);
    for (int32_t i = 0; i < 600 && !done(); ++i) frame();
    world_.host.backend.release(world_.host.backend.ticks(), key);
    frame();
  }

  void tap(Key key) {
    world_.host.backend.press(world_.host.backend.ticks(), key);
    frame();
    world_.host.backend.release(world_.host.backend.ticks(), key);
    frame();
  }

  void frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) frame();
  }

  void settle() {
    for (int32_t i = 0; i < 64 && (GameParty->IsStepping() || GameParty->IsChangingVehicle()); ++i)
      frame();
  }

 private:
  PartyWorld& world_;
};

std::string where(const char* what) {
  return std::string(what) + " at " + std::to_string(GameParty->FX) + "," +
         std::to_string(GameParty->FY);
}

// The step on the grass, counting from the first, on which the seeded rolls bring the battle,
// after the rolls of the steps taken before it.
int32_t expectedBattleStep(int32_t stepsBefore) {
  RandomSeed(kSeed);
  for (int32_t i = 0; i < stepsBefore; ++i) Random(1000);
  int64_t sum = 0;
  for (int32_t step = 1; step < 1000; ++step) {
    sum += kGrassRate;
    if (EncounterChance(kGrassRate, sum, 25) * 1000 > Random(1000)) return step;
  }
  return -1;
}

TEST(PartyEndToEnd, TouchCounterBoatAcrossTheWaterAndARandomBattle) {
  PartyWorld world;
  buildVoyage(world);
  world.enter(2, 7);
  RandomSeed(kSeed);
  Field field(world);
  std::vector<std::string> log;

  field.holdUntil(Key::Right, [] { return GameSystem->GetVariable(kTouchEvent) == 1; });
  log.push_back(where("touched"));
  field.holdUntil(Key::Right, [] { return GameParty->FX == 6 && !GameParty->IsStepping(); });
  field.frames(4);
  log.push_back(where("at the counter"));
  field.tap(Key::Return);
  field.frame();
  if (GameSystem->GetVariable(kClerk) == 1) log.push_back(where("talked across the counter"));

  field.holdUntil(Key::Down, [] { return GameParty->FY == 9 && !GameParty->IsStepping(); });
  field.frames(4);
  field.tap(Key::Return);
  field.settle();
  if (GameParty->FAboard) log.push_back(where("boarded"));
  field.holdUntil(Key::Down, [] { return GameParty->FY == 12 && !GameParty->IsStepping(); });
  field.frames(4);
  log.push_back(where("crossed"));
  field.tap(Key::Return);
  field.settle();
  if (!GameParty->FAboard && GameParty->FVehicle == kVehicleNone) log.push_back(where("landed"));

  const int32_t stepsBefore = GamePartyInfo->FSteps;
  const auto due = [] { return GameParty->FEncounterPending != 0; };
  for (int32_t lap = 0; lap < 20 && !due(); ++lap) {
    field.holdUntil(Key::Right, [&] { return due() || GameParty->FX == 18; });
    field.holdUntil(Key::Left, [&] { return due() || GameParty->FX == 2; });
  }
  ASSERT_TRUE(due());
  log.push_back(where(("battle due after " + std::to_string(GamePartyInfo->FSteps - stepsBefore) +
                       " steps on the grass")
                          .c_str()));
  EXPECT_TRUE(world.scenes.calls.empty()) << "the battle waits for the step to end";
  field.settle();
  field.frame();

  EXPECT_EQ(expectedBattleStep(stepsBefore), 36) << "the seed's rolls";
  EXPECT_EQ(log, std::vector<std::string>({
                     "touched at 3,7",
                     "at the counter at 6,7",
                     "talked across the counter at 6,7",
                     "boarded at 6,10",
                     "crossed at 6,12",
                     "landed at 6,13",
                     // Twelve steps right, sixteen back left and eight right again.
                     "battle due after 36 steps on the grass at 10,13",
                 }));
  EXPECT_EQ(world.scenes.calls, std::vector<std::string>({"StartBattle(1)"}));
  EXPECT_EQ(GameSystem->GetVariable(kTouchEvent), 1) << "the touch event erased itself";
  EXPECT_EQ(GameBoat->FX, 6);
  EXPECT_EQ(GameBoat->FY, 12);
  // Four steps to the counter, two down to the shore and two over the water: stepping on and
  // off the boat counts no step.
  EXPECT_EQ(stepsBefore, 4 + 2 + 2);
  EXPECT_EQ(world.scenes.battle.FMonsterGroupId, 1);
}

}  // namespace
