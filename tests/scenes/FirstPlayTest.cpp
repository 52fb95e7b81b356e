// The first real play: two of the builder's maps run in the field scene, headless, with keys
// pressed on the backend. The hero walks, talks to a villager (a message and a choice), walks
// onto a door that teleports it to the second map with a transition, and a parallel event
// there tints the screen. Frames at chosen points are checked against pictures checked by eye.
#include <gtest/gtest.h>

#include <functional>

#include "builder/MapBuilder.h"
#include "builder/ScriptBuilder.h"
#include "media/CaldraDraw.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/script/QGD_Scripter.h"
#include "state/world/QGD_Map.h"
#include "state/world/QGD_Party.h"
#include "state/world/QGD_Screen.h"
#include "tests/fixtures/GoldenPicture.h"
#include "tests/fixtures/ScriptRun.h"
#include "tests/scenes/FieldWorld.h"

namespace {

using builder::Script;
using platform::Key;

constexpr int32_t kVillage = 1;
constexpr int32_t kHouse = 2;
constexpr int32_t kAnswerVariable = 1;

class FirstPlayTest : public ::testing::Test {
 protected:
  FirstPlayTest() {
    TQelMap& village = world.addMap(kVillage);
    builder::fillWithEveryTileKind(village, 20, 15);
    // A villager south of the hero's start: talking shows a message and asks a question.
    TQelEventItem& villager = builder::addEvent(village, 5, 8, builder::kBuilderCharSet);
    villager.FPages.PageAt(0).FLayer = 1;
    villager.FPages.PageAt(0).FCharSetIndex = 2;
    villager.FPages.PageAt(0).FScript = Script({{10110, 0, {}, "Welcome, traveller!"},
                                                {20110, 0, {}, "Staying long?"},
                                                {10140, 0, {2}},
                                                {20140, 0, {0}, "Yes"},
                                                {10220, 1, {0, kAnswerVariable, 0, 0, 0, 1}},
                                                {fixtures::kBlockEndCode, 1},
                                                {20140, 0, {1}, "No"},
                                                {10220, 1, {0, kAnswerVariable, 0, 0, 0, 2}},
                                                {fixtures::kBlockEndCode, 1},
                                                {20141, 0}});
    // A door east of the villager, stepped on from above: to the house.
    TQelEventItem& door = builder::addEvent(village, 8, 7, "");
    door.FPages.PageAt(0).FLayer = 0;
    door.FPages.PageAt(0).FTrigger = 1;
    door.FPages.PageAt(0).FScript = Script({{10810, 0, {kHouse, 4, 6}}});

    TQelMap& house = world.addMap(kHouse, 12, 10);
    house.FUpperLayer.SetTile(2, 2, 10001);
    // Dusk falls in the house: a parallel event tints the screen and erases itself.
    TQelEventItem& dusk = builder::addEvent(house, 0, 0, "");
    dusk.FPages.PageAt(0).FTrigger = 4;
    dusk.FPages.PageAt(0).FScript = Script({{11030, 0, {100, 60, 40, 100, 5, 1}}, {12320, 0}});
    world.enter(kVillage, 5, 5);
    RandomSeed(7);
  }

  // Runs frames until the condition holds; fails after the limit.
  void runUntil(const std::function<bool()>& condition, int limit = 600) {
    for (int i = 0; i < limit && !condition(); ++i) world.runFrames(1);
    ASSERT_TRUE(condition()) << "at frame " << world.frame();
  }
  void expectScreen(const char* name) {
    EXPECT_EQ(fixtures::compareWithGolden(*GameDraw->FBoard, name,
                                          std::string("tests/scenes/golden/") + name + ".png"),
              "");
  }
  static bool partyAt(int32_t map, int32_t x, int32_t y) {
    return GameParty->FMapId == map && GameParty->FX == x && GameParty->FY == y &&
           !GameParty->IsStepping();
  }

  scenetest::FieldWorld world;
};

TEST_F(FirstPlayTest, TheHeroWalksTalksAndTeleportsAndDuskFalls) {
  // Walk two tiles down, up to the villager.
  world.holdAt(world.frame() + 1, world.frame() + 24, Key::Down);
  runUntil([] { return partyAt(kVillage, 5, 7); });
  world.runFrames(4);
  EXPECT_EQ(GameParty->FFacing, 2);

  // Talk: the message and its two choices share one window.
  world.tapAt(world.frame() + 1, Key::Z);
  runUntil([] {
    return MessageWindow->IsVisible() && MessageWindow->FLineIndex >= MessageWindow->LineCount();
  });
  world.runFrames(2);
  expectScreen("first-play-talk");

  // Pick "No".
  world.tapAt(world.frame() + 1, Key::Down);
  world.tapAt(world.frame() + 4, Key::Z);
  runUntil([] { return !MessageWindow->IsVisible() && !GameScripter->IsRunning(); });
  EXPECT_EQ(GameSystem->GetVariable(kAnswerVariable), 2);

  // Walk east onto the door: the teleport runs its transitions and the house's dusk begins.
  world.holdAt(world.frame() + 1, world.frame() + 60, Key::Right);
  runUntil([] { return GameParty->FMapId == kHouse; });
  EXPECT_TRUE(partyAt(kHouse, 4, 6));
  runUntil([] { return GameScreen->GetToneBlue() == 40; });
  EXPECT_EQ(GameScreen->GetToneGreen(), 60);
  world.runFrames(2);
  expectScreen("first-play-dusk");
}

}  // namespace
