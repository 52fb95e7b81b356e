// The map events at work end to end: the builder's showcase map run for three hundred frames
// with a fixed random seed, the characters checked at chosen frames.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

#include "state/QGD_CommonEvent.h"
#include "state/QGD_Event.h"
#include "state/QGD_Map.h"
#include "state/QGD_Scripter.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "tests/fixtures/MapBuilder.h"
#include "tests/state/MapWorld.h"

using maptest::MapWorld;

namespace {

enum : int32_t {
  kActionKey = 1,
  kTouched = 2,
  kWalksIntoParty = 3,
  kAutostart = 4,
  kParallel = 5,
  kJumper = 6,
  kRandomWalker = 7,
};

std::pair<int32_t, int32_t> tileOf(MapWorld& world, int32_t id) {
  return {world.event(id).FX, world.event(id).FY};
}

bool commonEventRunning(int32_t index) {
  return GameCommonEvent->GetByIndex(index).FScripter->IsRunning();
}

}  // namespace

TEST(MapShowcase, EventsWalkJumpMeetWallsAndStartByTheirTriggers) {
  MapWorld world;
  fixtures::buildEventShowcase(world.file(), world.chipset(), *DbCommonEvent);
  GameCommonEvent->Reset();
  RandomSeed(20261219);
  world.enter(fixtures::kShowcasePartyX, fixtures::kShowcasePartyY);

  using Tile = std::pair<int32_t, int32_t>;
  const std::map<int32_t, std::function<void()>> checks{
      {1,
       [&] {
         EXPECT_TRUE(world.event(kParallel).FScripter->IsRunning());
         EXPECT_EQ(world.event(kParallel).FScripter->TopFrame().FEventId, kParallel);
         EXPECT_EQ(tileOf(world, kJumper), Tile(3, 10));
         EXPECT_TRUE(GameCommonEvent->GetByIndex(1).IsAutorunReady());
         EXPECT_FALSE(commonEventRunning(0));
       }},
      {8, [&] { EXPECT_FALSE(world.event(kJumper).IsStepping()) << "eight frames a tile"; }},
      {9, [&] { EXPECT_EQ(tileOf(world, kJumper), Tile(4, 10)); }},
      {16,
       [&] {
         EXPECT_EQ(tileOf(world, kWalksIntoParty), Tile(10, 5));
         EXPECT_FALSE(world.event(kWalksIntoParty).FStartPending);
       }},
      {17,
       [&] {
         EXPECT_TRUE(world.event(kWalksIntoParty).FStartPending) << "it bumped into the party";
         EXPECT_TRUE(world.event(kWalksIntoParty).FExecuting);
         EXPECT_TRUE(world.event(kJumper).FJumping);
         EXPECT_EQ(tileOf(world, kJumper), Tile(6, 10));
       }},
      {27,
       [&] {
         EXPECT_FALSE(world.event(kJumper).IsStepping()) << "eleven frames a jump";
         EXPECT_FALSE(GameSystem->GetSwitch(fixtures::kShowcaseSwitch));
       }},
      {28,
       [&] {
         EXPECT_TRUE(GameSystem->GetSwitch(fixtures::kShowcaseSwitch))
             << "the step into the wall was dropped";
         EXPECT_EQ(tileOf(world, kJumper), Tile(6, 11));
         EXPECT_EQ(world.event(kAutostart).PageNumber(), 2);
         EXPECT_FALSE(world.event(kAutostart).FStartPending) << "it updated before the switch";
         EXPECT_FALSE(commonEventRunning(0));
       }},
      {29,
       [&] {
         EXPECT_TRUE(world.event(kAutostart).FStartPending);
         EXPECT_TRUE(commonEventRunning(0)) << "the common events run before the characters";
       }},
      // The random walker's tiles repeat with the seed.
      {100, [&] { EXPECT_EQ(tileOf(world, kRandomWalker), Tile(15, 2)); }},
      {200, [&] { EXPECT_EQ(tileOf(world, kRandomWalker), Tile(14, 2)); }},
      {300,
       [&] {
         EXPECT_EQ(tileOf(world, kRandomWalker), Tile(16, 2));
         EXPECT_EQ(tileOf(world, kWalksIntoParty), Tile(10, 5)) << "it stands while it runs";
         EXPECT_EQ(tileOf(world, kJumper), Tile(6, 11)) << "its route has ended";
       }},
  };
  for (int32_t frame = 1; frame <= 300; ++frame) {
    world.frame();
    const auto [x, y] = tileOf(world, kRandomWalker);
    ASSERT_TRUE(y == 2 && x >= 14 && x <= 16) << "out of its room at frame " << frame;
    ASSERT_FALSE(world.event(kActionKey).FStartPending) << frame;
    ASSERT_FALSE(world.event(kTouched).FStartPending) << frame;
    if (const auto check = checks.find(frame); check != checks.end()) {
      SCOPED_TRACE(testing::Message() << "frame " << frame);
      check->second();
    }
  }
}
