/*
 * Runs single data commands while a map is loaded and checks what the map side shows straight
 * afterwards. Events are added to the map file before enter, which brings them to life; run then
 * drives the shared interpreter to the end of a one-line script.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "builder/MapBuilder.h"
#include "builder/ScriptBuilder.h"
#include "data/QD_EventPage.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/script/QGD_Scripter.h"
#include "state/world/QGD_Event.h"
#include "tests/state/MapWorld.h"

// The data commands as the running map sees them: pages that react at once, the party sprite,
// and the characters a variable can read.

namespace {

using maptest::MapWorld;

// The step limit turns a script that never ends into a failure. A failed ASSERT leaves only this
// function, so the calling test goes on.
void run(const builder::ScriptLine& line) {
  GameScripter->StartScript(0, builder::Script({line}));
  for (int32_t step = 0; step < 100 && GameScripter->IsRunning(); ++step) GameScripter->Step();
  ASSERT_FALSE(GameScripter->IsRunning());
}

builder::ScriptLine cmd(int32_t code, std::vector<int32_t> params) {
  return {code, 0, std::move(params), {}};
}

TEST(ScriptDataOnMap, CommandsRefreshThePagesAtOnce) {
  struct Case {
    uint8_t flag;
    builder::ScriptLine line;
  };
  const Case cases[] = {
      {TQelEventCondition::kSwitchA, cmd(10210, {0, 1, 0, 0})},
      {TQelEventCondition::kVariable, cmd(10220, {0, 2, 0, 0, 0, 5})},
      {TQelEventCondition::kItem, cmd(10320, {0, 0, 1, 0, 1})},
      {TQelEventCondition::kHero, cmd(10330, {0, 0, 1})},
  };
  for (const Case& c : cases) {
    MapWorld world;
    // Has to come before resetState, so that hero 1 is not in the party yet and the hero case
    // starts on page 1.
    DbSystem->FPartyCount = 0;
    world.state.resetState();
    TQelEventItem& event = builder::addEvent(world.file(), 5, 5, builder::kBuilderCharSet);
    TQelEventPageItem& second = *event.FPages.GetOrAdd(2);
    // Only the flagged condition counts, so the fields below can be filled alike for every case.
    second.FCondition.FFlags = c.flag;
    second.FCondition.FSwitchA = 1;
    second.FCondition.FVariable = 2;
    second.FCondition.FValue = 5;
    second.FCondition.FItem = 1;
    second.FCondition.FHero = 1;
    world.enter(0, 0);
    ASSERT_EQ(world.event(1).PageNumber(), 1);
    run(c.line);
    EXPECT_EQ(world.event(1).PageNumber(), 2) << int{c.flag};
  }
}

TEST(ScriptDataOnMap, PartyAndSpriteChangesRefreshThePartyGraphic) {
  MapWorld world;
  world.enter(0, 0);
  // Taken after enter, so that only the two commands are counted.
  const int32_t before = world.party.refreshes;
  run(cmd(10330, {0, 0, 1}));
  run(builder::ScriptLine{10630, 0, {1, 2, 0}, "Other"});
  EXPECT_EQ(world.party.refreshes, before + 2);
}

TEST(ScriptDataOnMap, CharacterOperandReadsPositionFacingAndScreenPlace) {
  MapWorld world;
  builder::addEvent(world.file(), 6, 4, builder::kBuilderCharSet);
  world.enter(2, 3);
  TQelgEventItem& event = world.event(1);
  event.FFacing = 3;
  // Facing 3 is read as 4, which happens to equal the row, and kind 6 gives 0.
  const std::vector<std::pair<int32_t, int32_t>> cases = {
      {1, 6}, {2, 4}, {3, 4}, {4, event.GetScreenX()}, {5, event.GetScreenY()}, {6, 0},
  };
  for (const auto& [kind, expected] : cases) {
    run(cmd(10220, {0, 1, 0, 0, 6, 1, kind}));
    EXPECT_EQ(GameSystem->GetVariable(1), expected) << "kind " << kind;
  }
  world.party.FFacing = 0;
  world.party.FMapId = 7;
  // Kind 0 is the map, here the 7 written straight into the party. Kind 1 is the column given to
  // enter, and facing 0 is read as 8.
  run(cmd(10220, {0, 1, 0, 0, 6, kCharacterParty, 0}));
  EXPECT_EQ(GameSystem->GetVariable(1), 7);
  run(cmd(10220, {0, 1, 0, 0, 6, kCharacterParty, 1}));
  EXPECT_EQ(GameSystem->GetVariable(1), 2);
  run(cmd(10220, {0, 1, 0, 0, 6, kCharacterParty, 3}));
  EXPECT_EQ(GameSystem->GetVariable(1), 8);
}

}  // namespace
