// The scene link answers the running state from the real message window and queue and the
// battle scene, and the scenes still to come answer as refused or cancelled ones.
#include "scenes/SceneLink.h"

#include <gtest/gtest.h>

#include <vector>

#include "scenes/battle/QS_Battle.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_PartyInfo.h"
#include "tests/scenes/WindowWorld.h"

namespace {

class SceneLinkTest : public ::testing::Test {
 protected:
  scenetest::WindowWorld world;
  SceneServices& scenes = *GameScenes;
  std::vector<uint8_t> branch = std::vector<uint8_t>(1, 0xEE);
  TResultCellAnchor anchor{branch};
};

TEST_F(SceneLinkTest, MessageCallsReachTheWindowAndTheQueue) {
  GameSystem->FScene = kSceneMenu;
  scenes.MessageOpen();
  scenes.MessageAddLine("Hello");
  scenes.MessageAddChoice("Yes");
  scenes.MessageSetChoice(2, anchor.CellAt(0));
  scenes.MessageSetNumberInput(3, 9);
  EXPECT_TRUE(scenes.MessageIsVisible());
  EXPECT_EQ(scenes.MessageLineCount(), 2);
  EXPECT_EQ(MessageWindow->FCancelValue, 2);
  ASSERT_TRUE(MessageWindow->FResultCell.has_value());
  MessageWindow->FResultCell->Set(4);
  EXPECT_EQ(branch[0], 4);
  EXPECT_EQ(MessageWindow->FNumberDigits, 3);
  EXPECT_EQ(MessageWindow->FNumberVariable, 9);
  EXPECT_EQ(&scenes.MessageInn(), &MessageWindow->FInn);
  scenes.MessageClose();
  EXPECT_EQ(scenes.MessageCloseState(), 1);
  scenes.MessageHide();
  EXPECT_FALSE(scenes.MessageIsVisible());

  scenes.MessagePoolAdd("a");
  EXPECT_FALSE(scenes.MessagePoolIsEmpty());
  EXPECT_EQ(scenes.MessagePoolTake(), "a");
  EXPECT_TRUE(scenes.MessagePoolIsEmpty());
}

TEST_F(SceneLinkTest, TheBattleServicesReachTheBattleScene) {
  BattleScene->FResultCell = anchor.CellAt(0);
  scenes.BattleResultCell().Set(4);
  EXPECT_EQ(branch[0], 4);
  BattleScene->FBackdropName = "Old";
  scenes.SetBattleBackdrop("");
  EXPECT_EQ(BattleScene->FBackdropName, "");
  EXPECT_EQ(BattleScene->FBackdrop->FWidth, 320);
  EXPECT_EQ(BattleScene->FBackdrop->FHeight, 160);
}

TEST_F(SceneLinkTest, TheEndBattleCommandOutsideABattleChangesNothing) {
  // The cell of a battle fought earlier is still held by the scene.
  BattleScene->FResultCell = anchor.CellAt(0);
  for (uint8_t scene : {kSceneField, kSceneBattle}) {
    GameSystem->FScene = scene;
    scenes.AbortBattle();
    EXPECT_EQ(branch[0], 0xEE) << int{scene};
    EXPECT_EQ(GameSystem->FScene, scene);
    EXPECT_EQ(GamePartyInfo->FBattles, 0);
  }
}

TEST_F(SceneLinkTest, AShopTradesNothingYet) {
  TShopRequest shop;
  shop.FResultFlag = anchor.CellAt(0);
  scenes.SetShopRequest(shop);
  EXPECT_EQ(branch[0], 1);
}

}  // namespace
