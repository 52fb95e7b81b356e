#include "scenes/QS_Debug.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "builder/MapBuilder.h"
#include "data/DataBaseObj.h"
#include "data/QD_Switch.h"
#include "media/CaldraDraw.h"
#include "media/MultiInput.h"
#include "state/QGD_System.h"
#include "state/RunFlags.h"
#include "state/actors/QGD_Monster.h"
#include "state/world/QGD_Map.h"
#include "tests/fixtures/GoldenPicture.h"
#include "tests/fixtures/ScopedGlobal.h"
#include "tests/scenes/BattleWorld.h"
#include "tests/scenes/FieldWorld.h"

namespace {

using platform::Key;

// The field of a test play with the debug scene beside it, run frame by frame as the frame
// loop runs them: the scene number picks which one updates and draws.
class DebugSceneTest : public testing::Test {
 protected:
  DebugSceneTest() {
    TestPlayMode = true;
    debug.create();
    DebugMode = DebugSwitchCursor = DebugVariableCursor = DebugRightIndex = 0;
    setTables(30, 30);
    world.addMap(1);
  }

  static void setTables(int32_t switches, int32_t variables) {
    TQelDataBase::ResetTable(*DbSwitch, switches);
    for (auto& entry : DbSwitch->FItems) entry->FName = "Flag" + std::to_string(entry->FID);
    TQelDataBase::ResetTable(*DbVariable, variables);
    for (auto& entry : DbVariable->FItems) entry->FName = "Count" + std::to_string(entry->FID);
  }

  // One frame with that key held at its poll.
  void frame(Key key = Key::None) {
    const uint32_t now = world.host.backend.ticks();
    if (held_ != Key::None) world.host.backend.release(now + 1, held_);
    if (key != Key::None) world.host.backend.press(now + 2, key);
    held_ = key;
    GameDraw->WaitFrame();
    ++GameSystem->FFrameCounter;
    GameInput->Update();
    if (GameSystem->FScene == kSceneDebug) {
      DebugScene->Update();
      DebugScene->Draw();
    } else {
      FieldScene->Update();
      FieldScene->Draw();
    }
    GameDraw->Present();
  }
  void keys(const std::vector<Key>& pressed) {
    for (const Key key : pressed) {
      frame(key);
      frame();
    }
  }
  // From the field into the debug scene by F9.
  void enterDebug() {
    world.enter(1, 3, 3);
    for (int i = 0; i < 5; ++i) frame();
    frame(Key::F9);
    frame();
    ASSERT_EQ(GameSystem->FScene, kSceneDebug);
    // The field is left as it stands, not faded out.
    EXPECT_EQ(GameDraw->FBoard->FBrightness, 100);
    EXPECT_TRUE(FieldScene->FEntered);
    frame();
  }
  // From the left list to the variable editor of row row of the right list, in mode 1.
  void openEditor(int row) {
    keys({Key::Return});
    while (DebugScene->FRightWindow->FCursorIndex < row) keys({Key::Down});
    while (DebugScene->FRightWindow->FCursorIndex > row) keys({Key::Up});
    keys({Key::Return});
    ASSERT_TRUE(DebugScene->FValueWindow->FCursorActive);
  }

  scenetest::FieldWorld world;
  GlobalSlot<TQelDebugScene> debug{DebugScene};
  Key held_ = Key::None;
};

TEST_F(DebugSceneTest, ASwitchAndAVariableEditedByKeysTakeEffectOnTheFieldAtOnce) {
  TQelMap& map = *world.maps[1];
  TQelEventItem& byFlag = builder::addEvent(map, 1, 1, builder::kBuilderCharSet);
  TQelEventPageItem& flagPage = *byFlag.FPages.GetOrAdd(2);
  flagPage.FCondition.FFlags = TQelEventCondition::kSwitchA;
  flagPage.FCondition.FSwitchA = 3;
  TQelEventItem& byCount = builder::addEvent(map, 2, 1, builder::kBuilderCharSet);
  TQelEventPageItem& countPage = *byCount.FPages.GetOrAdd(2);
  countPage.FCondition.FFlags = TQelEventCondition::kVariable;
  countPage.FCondition.FVariable = 2;
  countPage.FCondition.FValue = 120;
  enterDebug();

  // Switch 3: into the right list, down twice, turn it on, back to the left list.
  keys({Key::Return, Key::Down, Key::Down, Key::Return, Key::Escape});
  EXPECT_TRUE(GameSystem->GetSwitch(3));
  EXPECT_EQ(GameMap->FEvents.GetItem(0).PageNumber(), 1) << "the field refreshes on leaving";
  // The last switch page leads on to the variables; variable 2 becomes +000123.
  keys({Key::Right});
  ASSERT_EQ(DebugMode, 1);
  openEditor(1);
  keys({Key::Up, Key::Up, Key::Up, Key::Left, Key::Up, Key::Up, Key::Left, Key::Up});
  EXPECT_EQ(DebugScene->FValueWindow->FValue, 123);
  keys({Key::Return, Key::Escape, Key::Escape});

  EXPECT_EQ(GameSystem->GetVariable(2), 123);
  EXPECT_EQ(GameSystem->FScene, kSceneField);
  EXPECT_EQ(GameMap->FEvents.GetItem(0).PageNumber(), 2);
  EXPECT_EQ(GameMap->FEvents.GetItem(1).PageNumber(), 2);

  // The next visit comes back to the same list, range and row.
  for (int i = 0; i < 30 && GameSystem->FScene != kSceneDebug; ++i)
    frame(i % 2 ? Key::F9 : Key::None);
  ASSERT_EQ(GameSystem->FScene, kSceneDebug);
  frame();
  EXPECT_EQ(DebugMode, 1);
  EXPECT_EQ(DebugScene->FRightWindow->FCursorIndex, 1);
  EXPECT_TRUE(DebugScene->FLeftWindow->FCursorActive);
}

TEST_F(DebugSceneTest, PagingRunsThroughBothListsAndWrapsFromOneToTheOther) {
  setTables(250, 30);
  enterDebug();
  keys({Key::Down, Key::Down, Key::Down});
  ASSERT_EQ(DebugSwitchCursor, 3);
  struct Step {
    Key key;
    int32_t mode;
    int32_t position;  // of the list shown
  };
  const Step steps[] = {{Key::Right, 0, 13}, {Key::Right, 0, 23}, {Key::Right, 1, 3},
                        {Key::Left, 0, 23},  {Key::Left, 0, 13},  {Key::Left, 0, 3},
                        {Key::Left, 1, 3},   {Key::Left, 0, 23}};
  for (const Step& step : steps) {
    keys({step.key});
    EXPECT_EQ(DebugMode, step.mode);
    EXPECT_EQ(DebugMode == 0 ? DebugSwitchCursor : DebugVariableCursor, step.position);
  }
  // With no switches at all the list has one page, and its right window lists nothing.
  setTables(0, 30);
  DebugMode = 0;
  DebugSwitchCursor = 5;
  keys({Key::Right});
  EXPECT_EQ(DebugMode, 1);
  keys({Key::Left});
  EXPECT_EQ(DebugMode, 0);
  keys({Key::Return, Key::Return});
  EXPECT_TRUE(DebugScene->FRightWindow->FCursorActive) << "no switch to turn";
}

TEST_F(DebugSceneTest, TheValueEditorTurnsEachDigitWithoutCarryAndStoresOnlyOnDecision) {
  const struct {
    int32_t start;
    std::vector<Key> moves;
    Key close;
    int32_t stored;
  } cases[] = {
      // Six times left reaches the sign.
      {-5,
       {Key::Left, Key::Left, Key::Left, Key::Left, Key::Left, Key::Left, Key::Up},
       Key::Return,
       5},
      {0, {Key::Down}, Key::Return, 9},
      {90, {Key::Left, Key::Up}, Key::Return, 0},
      {41, {Key::Up, Key::Up}, Key::Escape, 41},
      // A value longer than six digits is cut to the editor's range when it opens.
      {5'000'000, {}, Key::Return, 999999},
      {-5'000'000, {Key::Down}, Key::Return, -999998},
  };
  enterDebug();
  keys({Key::Right});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    GameSystem->SetVariable(1, c.start);
    openEditor(0);
    keys(c.moves);
    keys({c.close});
    EXPECT_EQ(GameSystem->GetVariable(1), c.stored);
    EXPECT_FALSE(DebugScene->FValueWindow->IsVisible());
    EXPECT_TRUE(DebugScene->FRightWindow->FCursorActive);
    keys({Key::Escape});
  }
}

TEST_F(DebugSceneTest, LeavingGoesBackToTheBattleWhileATroopStands) {
  enterDebug();
  GameMonster->AddNew();
  frame(Key::Escape);
  EXPECT_EQ(GameSystem->FScene, kSceneBattle);
  GameMonster->Clear();
}

TEST(DebugSceneInBattle, F9RunsTheDebugSceneOverTheBattleWhichThenGoesOnWhereItStood) {
  scenetest::BattleWorld world;
  GlobalSlot<TQelDebugScene> debug{DebugScene};
  debug.create();
  DebugMode = DebugSwitchCursor = DebugVariableCursor = DebugRightIndex = 0;
  world.setHero(1, "Ann", 50);
  world.addMonster(1, {"Slime", 20, 10});
  world.setGroup(1, {1});
  TQelDataBase::ResetTable(*DbSwitch, 10);
  world.prepare({1}, 1);
  world.fightUntilAsked();
  const fixtures::ScopedGlobal testPlay(TestPlayMode, true);
  platform::HeadlessBackend& backend = world.field.host.backend;
  const uint32_t now = backend.ticks();
  // F9 held for a moment, then: into the right list, switch 1 on, back, and out.
  backend.press(now + 2, Key::F9);
  backend.release(now + 40, Key::F9);
  const Key keys[] = {Key::Return, Key::Return, Key::Escape, Key::Escape};
  for (size_t i = 0; i < std::size(keys); ++i) {
    backend.press(now + 200 + 200 * uint32_t(i), keys[i]);
    backend.release(now + 250 + 200 * uint32_t(i), keys[i]);
  }
  world.fightUntilAsked();
  EXPECT_TRUE(GameSystem->GetSwitch(1));
  EXPECT_EQ(GameSystem->FScene, kSceneBattle);
  EXPECT_GT(backend.ticks(), now + 800) << "the last key left it";
  EXPECT_TRUE(world.asking()) << "the party command waits as before";
}

TEST_F(DebugSceneTest, BothPagesAsTheyAreShown) {
  GameSystem->SetSwitch(2, 1);
  GameSystem->SetVariable(3, -4567);
  enterDebug();
  keys({Key::Return});
  EXPECT_EQ(fixtures::compareWithGolden(*GameDraw->FBoard, "debug-switches",
                                        "tests/scenes/golden/debug-switches.png"),
            "");
  keys({Key::Escape, Key::Right});
  openEditor(2);
  keys({Key::Left, Key::Up});
  EXPECT_EQ(fixtures::compareWithGolden(*GameDraw->FBoard, "debug-variables",
                                        "tests/scenes/golden/debug-variables.png"),
            "");
}

}  // namespace
