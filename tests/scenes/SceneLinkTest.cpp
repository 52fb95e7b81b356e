// The scene link answers the running state from the real message window and queue, hands over
// to other scenes one way, and the scenes still to come answer as refused or cancelled ones.
#include "scenes/SceneLink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "media/CaldraDraw.h"
#include "scenes/QS_Shop.h"
#include "scenes/battle/QS_Battle.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_PartyInfo.h"
#include "tests/scenes/FieldWorld.h"
#include "tests/scenes/WindowWorld.h"

namespace {

using testing::ElementsAre;

// The single branch byte starts at 0xEE, a value no test here writes, so an untouched cell can be
// told from an answered one. The anchor is built from branch and hands out cells that write into
// it, so branch must be declared first.
class SceneLinkTest : public ::testing::Test {
 protected:
  scenetest::WindowWorld world;
  // Dereferences GameScenes while the fixture is being built. That pointer is set by a member of
  // world, so world has to stay declared above this line.
  SceneServices& scenes = *GameScenes;
  std::vector<uint8_t> branch = std::vector<uint8_t>(1, 0xEE);
  TResultCellAnchor anchor{branch};
};

TEST_F(SceneLinkTest, MessageCallsReachTheWindowAndTheQueue) {
  GameSystem->FScene = kSceneMenu;
  scenes.MessageOpen();
  scenes.MessageAddLine("Hello");
  scenes.MessageAddChoice("Yes");
  // The 2 is the value a cancel gives, and the cell is where the answer will go.
  scenes.MessageSetChoice(2, anchor.CellAt(0));
  scenes.MessageSetNumberInput(3, 9);
  EXPECT_TRUE(scenes.MessageIsVisible());
  EXPECT_FALSE(scenes.MessageIsClosing());
  // The plain line and the choice are counted together, hence two.
  EXPECT_EQ(scenes.MessageLineCount(), 2);
  EXPECT_EQ(MessageWindow->FCancelValue, 2);
  ASSERT_TRUE(MessageWindow->FResultCell.has_value());
  // Writing through the cell the window stored and reading the byte back shows that the link
  // passed on the very cell it was given.
  MessageWindow->FResultCell->Set(4);
  EXPECT_EQ(branch[0], 4);
  EXPECT_EQ(MessageWindow->FNumberDigits, 3);
  EXPECT_EQ(MessageWindow->FNumberVariable, 9);
  scenes.MessageHide();
  EXPECT_FALSE(scenes.MessageIsVisible());

  scenes.MessagePoolAdd("a");
  EXPECT_FALSE(scenes.MessagePoolIsEmpty());
  EXPECT_EQ(scenes.MessagePoolTake(), "a");
  EXPECT_TRUE(scenes.MessagePoolIsEmpty());
}

// Both calls are made through the services and checked on the scene object itself. The planted
// name "Old" makes sure the backdrop call really replaces it, and the sheet must measure 320 by
// 160 afterwards.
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

TEST_F(SceneLinkTest, AClosingWindowCanBeReopenedOnlyInItsFirstFrame) {
  GameSystem->FScene = kSceneMenu;
  scenes.MessageOpen();
  scenes.MessageAddLine("Hello");
  // Closing takes several updates: the window stays visible while it runs, and only before the
  // first Update does it count as just begun.
  scenes.MessageClose();
  EXPECT_TRUE(scenes.MessageIsClosing());
  EXPECT_TRUE(scenes.MessageCloseJustBegun());
  MessageWindow->Update();
  EXPECT_TRUE(scenes.MessageIsVisible());
  EXPECT_TRUE(scenes.MessageIsClosing());
  EXPECT_FALSE(scenes.MessageCloseJustBegun());
  while (MessageWindow->IsVisible()) MessageWindow->Update();
  // Once the window is hidden the closing state must be gone too, or a caller would wait on a
  // window that no longer exists on screen.
  EXPECT_FALSE(scenes.MessageIsClosing());
}

TEST_F(SceneLinkTest, AnInnOfferIsHeldUntilTakenAndANewMessageDropsIt) {
  GameSystem->FScene = kSceneMenu;
  scenes.MessageOpen();
  scenes.OfferInn(20, anchor.CellAt(0));
  EXPECT_TRUE(scenes.InnIsPending());
  EXPECT_TRUE(MessageWindow->FInnPending);
  EXPECT_EQ(MessageWindow->FInnPrice, 20);
  // The window answers the offer's choice into the cell the offer hands back.
  MessageWindow->FResultCell->Set(TInnResult::kCancel);
  // Taking the offer hands back price and cell and clears the pending mark in one step, so an
  // offer can be taken once.
  const TInnOffer offer = scenes.TakeInnOffer();
  EXPECT_FALSE(scenes.InnIsPending());
  EXPECT_EQ(offer.FInnPrice, 20);
  EXPECT_TRUE(offer.FResultCell.Holds(TInnResult::kCancel));

  // This second offer is left untaken on purpose; opening a new message has to drop it.
  scenes.OfferInn(0, anchor.CellAt(0));
  scenes.MessageOpen();
  EXPECT_FALSE(scenes.InnIsPending());
}

// Hand-overs start from a running field, so this fixture enters map 1 at tile (2, 2) and creates a
// shop scene. The link is held by its concrete type because the test reads the name request stored
// in it.
class SceneLinkHandOverTest : public ::testing::Test {
 protected:
  SceneLinkHandOverTest() {
    world.addMap(1);
    world.enter(1, 2, 2);
    shop.create();
  }

  scenetest::FieldWorld world;
  GlobalSlot<TQelShopScene> shop{ShopScene};
  TSceneLink& link = world.link;
  std::vector<uint8_t> branch = std::vector<uint8_t>(1, 0xEE);
  TResultCellAnchor anchor{branch};
};

TEST_F(SceneLinkHandOverTest, EveryHandOverHidesTheMessageKeepsTheRequestAndSetsTheScene) {
  TBattleRequest battle;
  battle.FMonsterGroupId = 5;
  TShopRequest shop;
  shop.FGoods = {7, 8};
  TNameRequest name;
  name.FActorId = 3;
  struct Case {
    const char* name;
    std::function<void()> handOver;
    uint8_t scene;
  };
  // The order matters: the screen brightness is checked after the loop, so the game over, which
  // darkens it, stays last.
  const Case cases[] = {
      {"battle", [&] { link.StartBattle(battle); }, kSceneBattle},
      {"shop", [&] { link.OpenShop(shop); }, kSceneShop},
      {"name", [&] { link.EnterHeroName(name); }, kSceneName},
      {"save", [&] { link.OpenSaveScene(); }, kSceneSaveLoad},
      {"menu", [&] { link.OpenMenu(); }, kSceneMenu},
      {"game over", [&] { link.OpenGameOver(); }, kSceneGameOver},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each turn starts again from the field with a message showing. Without this, a hand-over that
    // forgot to hide the window or set the scene could pass on what the turn before it left.
    GameSystem->FScene = kSceneField;
    MessageWindow->Open();
    MessageWindow->AddLine("Still here");
    c.handOver();
    EXPECT_FALSE(MessageWindow->IsVisible());
    EXPECT_FALSE(MessageWindow->FContinuing);
    EXPECT_EQ(GameSystem->FScene, c.scene);
  }
  // Requests are checked after all six hand-overs, which also shows that the later ones leave the
  // earlier requests alone.
  EXPECT_EQ(BattleScene->FMonsterGroupId, 5);
  // The shop takes its request into its own fields.
  EXPECT_THAT(ShopScene->FGoods, ElementsAre(7, 8));
  EXPECT_EQ(link.FName.FActorId, 3);
  // The game over comes after the field has faded out.
  EXPECT_EQ(GameDraw->FBoard->FBrightness, 0);
}

TEST_F(SceneLinkTest, TheEndBattleCommandOutsideABattleChangesNothing) {
  // The cell of a battle fought earlier is still held by the scene.
  BattleScene->FResultCell = anchor.CellAt(0);
  // Being in the battle scene is not enough: no battle was started here, so the result byte, the
  // scene and the battle count must stay as they were in both turns.
  for (uint8_t scene : {kSceneField, kSceneBattle}) {
    GameSystem->FScene = scene;
    scenes.AbortBattle();
    // The braces turn the uint8_t into an int, which would otherwise be printed as a character.
    EXPECT_EQ(branch[0], 0xEE) << int{scene};
    EXPECT_EQ(GameSystem->FScene, scene);
    EXPECT_EQ(GamePartyInfo->FBattles, 0);
  }
}

}  // namespace
