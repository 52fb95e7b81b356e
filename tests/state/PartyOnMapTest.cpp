#include <gtest/gtest.h>

#include "builder/DatabaseBuilder.h"
#include "builder/MapBuilder.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/world/QGD_Event.h"
#include "state/world/QGD_Map.h"
#include "state/world/QGD_Teleport.h"
#include "tests/fixtures/RecordBytes.h"
#include "tests/state/MapWorld.h"

// The party's timer, teleports and loading as the running map sees them.

namespace {

using maptest::MapWorld;

// An event at (5, 5) whose second page needs that condition.
TQelEventPageItem& secondPage(MapWorld& world, uint8_t flag) {
  TQelEventItem& event = builder::addEvent(world.file(), 5, 5, builder::kBuilderCharSet);
  // Page 1 has no condition set here, so it shows until page 2 qualifies.
  event.FPages.GetOrAdd(1);
  TQelEventPageItem& page = *event.FPages.GetOrAdd(2);
  page.FCondition.FFlags = flag;
  return page;
}

TEST(PartyOnMap, TheTimerRefreshesThePagesOnceASecond) {
  MapWorld world;
  secondPage(world, TQelEventCondition::kTimer).FCondition.FTimer = 1;
  GamePartyInfo->SetTimer(2);
  GamePartyInfo->StartTimer(true, false);
  world.enter(0, 0);
  ASSERT_EQ(world.event(1).PageNumber(), 1);
  // 60 ticks make a second: after 59 the timer still stands at 2 and page 1 stays, and the next
  // brings it to 1, which meets FTimer.
  for (int i = 0; i < 59; ++i) GamePartyInfo->TickTimer();
  EXPECT_EQ(world.event(1).PageNumber(), 1);
  GamePartyInfo->TickTimer();
  EXPECT_EQ(GamePartyInfo->GetTimerSeconds(), 1);
  EXPECT_EQ(world.event(1).PageNumber(), 2);
}

TEST(PartyOnMap, ATeleportTurnsItsSwitchOnAndRefreshesThePages) {
  MapWorld world;
  TQelEventPageItem& page = secondPage(world, TQelEventCondition::kSwitchA);
  page.FCondition.FSwitchA = 3;
  world.enter(0, 0);
  GameTeleport->AddTarget(maptest::kMapId, 2, 3, true, 3);
  GameTeleport->GetById(maptest::kMapId).TeleportParty();
  EXPECT_EQ(world.party.FX, 2);
  EXPECT_EQ(world.party.FY, 3);
  EXPECT_EQ(world.event(1).PageNumber(), 2);
}

TEST(PartyOnMap, LoadingThePartyRefreshesTheLeadersSprite) {
  MapWorld world;
  // Counted from here, so refreshes made during setup do not matter.
  const int32_t before = world.party.refreshes;
  fixtures::loadRecord(*GamePartyInfo, fixtures::recordBytes(*GamePartyInfo));
  EXPECT_EQ(world.party.refreshes, before + 1);
}

}  // namespace
