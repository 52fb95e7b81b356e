// The map events at work end to end: the builder's showcase map run for three hundred frames
// with a fixed random seed, each frame the characters and then the foreground interpreter, as
// the field runs them; the characters and the scripts' counts checked at chosen frames.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

#include "builder/MapBuilder.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/script/QGD_CommonEvent.h"
#include "state/script/QGD_Scripter.h"
#include "state/world/QGD_Event.h"
#include "state/world/QGD_Map.h"
#include "tests/state/MapWorld.h"

using maptest::MapWorld;

namespace {

// Ids of the events on the showcase map. runs() takes the same numbers, as each script counts its
// runs in the variable of its event's id, so a value changed here must change in the map too.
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

// The index counts from zero while runs() takes ten plus a number counted from one: index 0
// belongs to runs(11), index 1 to runs(12).
bool commonEventRunning(int32_t index) {
  return GameCommonEvent->GetByIndex(index).FScripter->IsRunning();
}

// How often the script of map event n (or common event n - 10) has run.
int32_t runs(int32_t n) {
  return GameSystem->GetVariable(n);
}

}  // namespace

TEST(MapShowcase, EventsWalkJumpMeetWallsAndStartByTheirTriggers) {
  MapWorld world;
  builder::buildEventShowcase(world.file(), world.chipset(), *DbCommonEvent);
  // Comes after the builder, which is handed the common event database to fill, and before the
  // first frame runs any of them.
  GameCommonEvent->Reset();
  // Fixes the rolls behind the random walker; another seed, or one more roll taken along the way,
  // would change the tiles expected at frames 100, 200 and 300.
  RandomSeed(20261219);
  world.enter(builder::kShowcasePartyX, builder::kShowcasePartyY);

  using Tile = std::pair<int32_t, int32_t>;
  // Keyed by frame number; each check runs after that frame's characters and foreground
  // interpreter have both been updated.
  const std::map<int32_t, std::function<void()>> checks{
      {1,
       [&] {
         EXPECT_EQ(runs(kParallel), 1);
         EXPECT_TRUE(world.event(kParallel).FScripter->IsRunning());
         EXPECT_EQ(tileOf(world, kJumper), Tile(3, 10));
         EXPECT_FALSE(GameCommonEvent->GetByIndex(1).IsAutorunReady());
         EXPECT_FALSE(commonEventRunning(0));
       }},
      {8, [&] { EXPECT_FALSE(world.event(kJumper).IsStepping()) << "eight frames a tile"; }},
      {9, [&] { EXPECT_EQ(tileOf(world, kJumper), Tile(4, 10)); }},
      {16,
       [&] {
         EXPECT_EQ(tileOf(world, kWalksIntoParty), Tile(10, 5));
         EXPECT_EQ(runs(kWalksIntoParty), 0);
       }},
      {17,
       [&] {
         // The script starts and finishes within frame 17, so neither the pending nor the
         // executing flag is left set.
         EXPECT_EQ(runs(kWalksIntoParty), 1) << "it bumped into the party and its script ran";
         EXPECT_FALSE(world.event(kWalksIntoParty).FStartPending);
         EXPECT_FALSE(world.event(kWalksIntoParty).FExecuting);
         EXPECT_EQ(world.event(kWalksIntoParty).FFacing, kDirLeft);
         EXPECT_TRUE(world.event(kJumper).FJumping);
         EXPECT_EQ(tileOf(world, kJumper), Tile(6, 10));
       }},
      {27,
       [&] {
         // The jump began in frame 17, and frames 17 to 27 make eleven.
         EXPECT_FALSE(world.event(kJumper).IsStepping()) << "eleven frames a jump";
         EXPECT_FALSE(GameSystem->GetSwitch(builder::kShowcaseSwitch));
       }},
      {28,
       [&] {
         EXPECT_TRUE(GameSystem->GetSwitch(builder::kShowcaseSwitch))
             << "the step into the wall was dropped";
         EXPECT_EQ(tileOf(world, kJumper), Tile(6, 11));
         // The switch changes the page at once, but this event had already had its turn in the
         // frame, so its script waits until frame 29.
         EXPECT_EQ(world.event(kAutostart).PageNumber(), 2);
         EXPECT_EQ(runs(kAutostart), 0) << "it updated before the switch";
         EXPECT_EQ(runs(11), 0);
       }},
      {29,
       [&] {
         EXPECT_EQ(runs(kAutostart), 1);
         EXPECT_FALSE(world.event(kAutostart).FActive) << "it erased itself";
         EXPECT_EQ(runs(12), 1) << "the autostart common event it handed on to";
         // With its switch off again, the autostart common event cannot start anew, which is why
         // runs(12) is still 1 at frame 300.
         EXPECT_FALSE(GameSystem->GetSwitch(builder::kShowcaseAutorunSwitch));
         EXPECT_EQ(runs(11), 1) << "the common events run before the characters";
         EXPECT_TRUE(commonEventRunning(0));
       }},
      // The random walker's tiles repeat with the seed.
      {100, [&] { EXPECT_EQ(tileOf(world, kRandomWalker), Tile(15, 2)); }},
      {200, [&] { EXPECT_EQ(tileOf(world, kRandomWalker), Tile(14, 2)); }},
      {300,
       [&] {
         EXPECT_EQ(tileOf(world, kRandomWalker), Tile(16, 2));
         EXPECT_EQ(tileOf(world, kWalksIntoParty), Tile(10, 5));
         // One run in each of the frames 17 to 300, that is 284.
         EXPECT_EQ(runs(kWalksIntoParty), 300 - 16) << "it bumps into the party every frame";
         EXPECT_EQ(tileOf(world, kJumper), Tile(6, 11)) << "its route has ended";
         EXPECT_EQ(runs(kParallel), 300);
         // The common event first ran in frame 29, so frames 29 to 300 give 272 runs.
         EXPECT_EQ(runs(11), 300 - 28);
         EXPECT_EQ(runs(kAutostart), 1);
         EXPECT_EQ(runs(12), 1);
         EXPECT_FALSE(GameScripter->IsRunning());
       }},
  };
  for (int32_t frame = 1; frame <= 300; ++frame) {
    // Characters go first, so a script they trigger runs in the same frame; the other order would
    // put it off by one and shift the expected counts.
    world.frame();
    GameScripter->UpdateForeground();
    const auto [x, y] = tileOf(world, kRandomWalker);
    // The walker's room is three tiles wide, x from 14 to 16 on row 2. It is checked every frame,
    // because the checks at chosen frames could miss a brief escape.
    ASSERT_TRUE(y == 2 && x >= 14 && x <= 16) << "out of its room at frame " << frame;
    // No key is pressed and the party never moves, so these two events must not start.
    ASSERT_EQ(runs(kActionKey), 0) << frame;
    ASSERT_EQ(runs(kTouched), 0) << frame;
    if (const auto check = checks.find(frame); check != checks.end()) {
      SCOPED_TRACE(testing::Message() << "frame " << frame);
      check->second();
    }
  }
}
