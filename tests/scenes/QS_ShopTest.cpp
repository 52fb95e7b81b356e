// The shop scene: opened by the shop command, buying and selling through its states with keys on
// the headless device, the quantity and price rules, the refusals, the shopkeeper's lines, the
// party's sprites with their marks, the result the script reads, and a picture of the buy list.
#include "scenes/QS_Shop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/SampleDatabase.h"
#include "builder/ScriptBuilder.h"
#include "data/QD_Item.h"
#include "data/QD_Vocabulary.h"
#include "media/CaldraDraw.h"
#include "media/MultiInput.h"
#include "scenes/windows/QS_HelpWindow.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "state/script/QGD_Scripter.h"
#include "tests/fixtures/GoldenPicture.h"
#include "tests/fixtures/ScriptRun.h"
#include "tests/scenes/PlayWorld.h"
#include "tests/scenes/WindowWorld.h"

namespace {

using namespace builder::sample;
using builder::Script;
using platform::Key;
using scenetest::kBuzzerSound;
using scenetest::shopLine;
using scenetest::shownText;

// The script sets this variable to 1 in one branch and to 2 in the other, so its value tells which
// branch ran.
constexpr int32_t kTradeVariable = 1;

class ShopTest : public ::testing::Test {
 protected:
  // The amounts in the tests are worked out from these figures: potions at 10, 100 gold and two
  // potions held. The world member is built before this body runs, so the database and the party
  // exist by then.
  ShopTest() {
    DbItem->GetByID(kPotion).FPrice = 10;
    DbItem->GetByID(kPotion).FDescription = "Heals";
    DbItem->GetByID(kSword).FPrice = 60;
    DbItem->GetByID(kArmor).FPrice = 40;
    GamePartyInfo->AddGold(100);
    GamePartyInfo->AddItem(kPotion, 2);
  }
  TQelShopScene& shop() { return *ShopScene; }
  // The shop set up as the shop command leaves it, its result into the branch byte.
  void openShop(int32_t type, std::vector<int32_t> goods = {kPotion, kSword, kArmor}) {
    // The message set is left at its default here; a test that needs another one fills in a
    // request itself.
    TShopRequest request;
    request.FShopType = type;
    request.FGoods = std::move(goods);
    request.FResultFlag = anchor.CellAt(0);
    GameScenes->OpenShop(request);
    // The frame lets the shop set itself up, so that a test can read its state and windows right
    // after this call.
    world.runFrames(1);
  }
  // The talk window shows the line of the message set at y.
  std::string says(int line, int y = 8) {
    // The result is empty when the window shows the line as expected, which is why the tests
    // compare it with an empty string.
    return shownText(*shop().FTalkWindow, shop().FTextX, y, shopLine(line), 0);
  }

  scenetest::PlayWorld world;
  // Declared before the anchor, which is bound to it during initialisation. The byte starts at
  // 0xEE, so an answer found there later has been written by the shop.
  std::vector<uint8_t> branch = std::vector<uint8_t>(1, 0xEE);
  TResultCellAnchor anchor{branch};
};

TEST_F(ShopTest, ThreePotionsAreBoughtAndOneIsSoldBackAndTheScriptSeesATrade) {
  // The goods follow the first four parameters. The command's result picks one of the two
  // branches, and the variable they set is read at the end of the test.
  GameScripter->StartScript(0, Script({{10720, 0, {0, 0, 0, 0, kPotion, kSword, kArmor}},
                                       {20720, 0},
                                       {10220, 1, {0, kTradeVariable, 0, 0, 0, 1}},
                                       {fixtures::kBlockEndCode, 1},
                                       {20721, 0},
                                       {10220, 1, {0, kTradeVariable, 0, 0, 0, 2}},
                                       {fixtures::kBlockEndCode, 1},
                                       {20722, 0}}));
  world.runFrames(2);
  ASSERT_EQ(GameSystem->FScene, kSceneShop);
  EXPECT_EQ(shop().FState, TQelShopScene::kMain);
  // The cursor is hidden so that it does not mix with the text being compared.
  shop().FTalkWindow->SetCursorShown(false);
  EXPECT_EQ(says(TQelShopScene::kGreeting), "");
  EXPECT_EQ(shownText(*shop().FTalkWindow, 8, 24, "  " + shopLine(2), 0), "");

  world.tap({Key::Z});
  ASSERT_EQ(shop().FState, TQelShopScene::kBuyList);
  EXPECT_EQ(says(TQelShopScene::kBuyPrompt), "");
  EXPECT_EQ(shop().FHelpWindow->FText, "Heals");
  // The first key picks the potion with a quantity of 1, and each press to the right adds one,
  // giving 3.
  world.tap({Key::Z, Key::Right, Key::Right});
  ASSERT_EQ(shop().FState, TQelShopScene::kBuyNumber);
  EXPECT_EQ(shop().FNumberWindow->FQuantity, 3);
  // The gold sets the limit here: 100 / 10 = 10, while 99 - 2 = 97 more potions would fit.
  EXPECT_EQ(shop().FNumberWindow->FMaxQuantity, 10);
  world.tap({Key::Z});
  EXPECT_EQ(shop().FState, TQelShopScene::kBought);
  // Three potions at 10 each: 100 - 30 = 70, and the two held become five.
  EXPECT_EQ(GamePartyInfo->FGold, 70);
  EXPECT_EQ(GamePartyInfo->GetItemCount(kPotion), 5);
  // The bought message stays its frames, input or not.
  world.tap({Key::X});
  EXPECT_EQ(shop().FState, TQelShopScene::kBought);
  world.runFrames(TQelShopScene::kMessageFrames);
  EXPECT_EQ(shop().FState, TQelShopScene::kBuyList);

  // Back on the main menu the second greeting speaks.
  world.tap({Key::X});
  EXPECT_EQ(shop().FState, TQelShopScene::kMain);
  EXPECT_EQ(says(TQelShopScene::kSecondGreeting), "");
  world.tap({Key::Down, Key::Z});
  ASSERT_EQ(shop().FState, TQelShopScene::kSellList);
  // The first key picks the potion and the second confirms the quantity of 1. It pays half of 10,
  // so the gold goes from 70 to 75.
  world.tap({Key::Z, Key::Z});
  EXPECT_EQ(shop().FState, TQelShopScene::kSold);
  EXPECT_EQ(GamePartyInfo->FGold, 75);
  EXPECT_EQ(GamePartyInfo->GetItemCount(kPotion), 4);
  world.runFrames(TQelShopScene::kMessageFrames);
  // Cancel leaves the sell list for the main menu, then the menu for the field.
  world.tap({Key::X, Key::X});
  EXPECT_EQ(GameSystem->FScene, kSceneField);
  // The script waits at the shop command while the shop is open, and needs frames on the field to
  // read the result and run its branch.
  world.runFrames(2);
  EXPECT_EQ(GameSystem->GetVariable(kTradeVariable), 1);
}

TEST_F(ShopTest, LeavingWithoutATradeAnswersNothingTraded) {
  openShop(TQelShopScene::kBuyAndSell);
  // The answer is already there on opening, so a shop left at once still gives the script a valid
  // result. A trade replaces it.
  EXPECT_TRUE(anchor.CellAt(0).Holds(TShopResult::kNothingTraded));
  world.tap({Key::Down, Key::Down, Key::Z});
  EXPECT_EQ(GameSystem->FScene, kSceneField);
  EXPECT_TRUE(anchor.CellAt(0).Holds(TShopResult::kNothingTraded));
  EXPECT_FALSE(shop().FSetUp);
}

TEST_F(ShopTest, APurchaseTheGoldDoesNotCoverIsGreyedAndRefused) {
  // Leaves 5 gold, less than the 10 a potion costs.
  GamePartyInfo->RemoveGold(95);
  openShop(TQelShopScene::kBuyOnly);
  ASSERT_EQ(shop().FState, TQelShopScene::kBuyList);
  shop().FBuyWindow->SetCursorShown(false);
  EXPECT_EQ(shownText(*shop().FBuyWindow, 8, 8, "Potion", 3), "");
  EXPECT_EQ(shownText(*shop().FBuyWindow, 140, 8, "    10", 3), "");
  // Throws away the sounds made so far, so that the next list holds just what the key press
  // caused.
  world.takeSounds();
  world.tap({Key::Z});
  EXPECT_EQ(world.takeSounds(), std::vector<std::string>{kBuzzerSound});
  EXPECT_EQ(shop().FState, TQelShopScene::kBuyList);
  EXPECT_EQ(GamePartyInfo->FGold, 5);
  // A buy-only shop is left by cancel from its list.
  world.tap({Key::X});
  EXPECT_EQ(GameSystem->FScene, kSceneField);
}

// The most a purchase may take: what the gold pays for, and what fits beside the held count.
struct QuantityCase {
  int32_t price, gold, held;
  int32_t most;
};

TEST_F(ShopTest, TheQuantityBoughtIsLimitedByTheGoldAndByNinetyNineHeld) {
  // The limit is the smaller of gold / price and 99 - held. With 95 held, 100 / 30 = 3 is below
  // the 4 that fit; with 98 held, 1 fits. A price of 0 must not be divided by and leaves just the
  // room: 99 - 10 = 89.
  const QuantityCase cases[] = {
      {30, 100, 95, 3}, {30, 100, 98, 1}, {30, 100, 0, 3}, {0, 0, 10, 89}, {7, 999999, 0, 99},
  };
  openShop(TQelShopScene::kBuyOnly, {kPotion});
  for (const QuantityCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.price << " " << c.gold << " " << c.held);
    DbItem->GetByID(kPotion).FPrice = c.price;
    GamePartyInfo->FGold = c.gold;
    // Removing 99 empties the count whatever the last case left, so the next line gives exactly
    // the number held.
    GamePartyInfo->RemoveItem(kPotion, 99);
    GamePartyInfo->AddItem(kPotion, c.held);
    // Entered directly rather than by key, so the limit is worked out anew from the values just
    // set. The potion is the one item on the list and therefore the selected one.
    shop().EnterBuyNumber();
    EXPECT_EQ(shop().FNumberWindow->FMaxQuantity, c.most);
  }
}

TEST_F(ShopTest, TheQuantityStepsByOneAndByTenAndStaysBetweenOneAndTheMost) {
  struct Step {
    InputButtons buttons;
    int32_t quantity;
  };
  // Right and left change the quantity by 1, up and down by 10. A step past the end stops on it:
  // 22 + 10 becomes 25, and 4 - 10 becomes 1.
  const Step steps[] = {{kButtonRight, 2}, {kButtonUp, 12},   {kButtonUp, 22},  {kButtonUp, 25},
                        {kButtonLeft, 24}, {kButtonDown, 14}, {kButtonDown, 4}, {kButtonDown, 1}};
  // The window is driven without the shop's states, so the item, the quantity and the limit that
  // the shop would hand over are set here.
  TQelShopItemNumberWindow& number = *shop().FNumberWindow;
  number.Open();
  number.FItemId = kPotion;
  number.FQuantity = 1;
  number.FMaxQuantity = 25;
  for (const Step& step : steps) {
    GameInput->FRepeated = step.buttons;
    number.Update();
    EXPECT_EQ(number.FQuantity, step.quantity);
  }
  GameInput->FRepeated = 0;
}

TEST_F(ShopTest, ASaleShowsAndPaysHalfThePriceForEachUnit) {
  // An odd price shows where the rounding happens: half of 5 is 2 for a unit, before multiplying.
  DbItem->GetByID(kPotion).FPrice = 5;
  GamePartyInfo->AddItem(kPotion, 1);
  openShop(TQelShopScene::kSellOnly);
  ASSERT_EQ(shop().FState, TQelShopScene::kSellList);
  world.tap({Key::Z, Key::Right, Key::Right});
  ASSERT_EQ(shop().FState, TQelShopScene::kSellNumber);
  // When selling, the limit is the number held: the two potions from the fixture and the one
  // added.
  EXPECT_EQ(shop().FNumberWindow->FMaxQuantity, 3);
  shop().FNumberWindow->SetCursorShown(false);
  EXPECT_EQ(shownText(*shop().FNumberWindow, 8, 40, "Potion", 0), "");
  EXPECT_EQ(shownText(*shop().FNumberWindow, 158, 40, " 3", 0), "");
  // 3 units at half of 5 each: 6, not half of 15.
  EXPECT_EQ(shownText(*shop().FNumberWindow, 134, 72, "     6", 0), "");
  EXPECT_EQ(shownText(*shop().FNumberWindow, 170, 72, "G", 1), "");
  world.tap({Key::Z});
  // 100 + 3 * 2 = 106, the same sum the window showed before the sale.
  EXPECT_EQ(GamePartyInfo->FGold, 106);
  EXPECT_EQ(GamePartyInfo->GetItemCount(kPotion), 0);
  EXPECT_TRUE(anchor.CellAt(0).Holds(TShopResult::kTraded));
}

TEST_F(ShopTest, WhatHasNoPriceIsNotBoughtBackAndAnEmptyInventoryHasNothingToSell) {
  struct Case {
    const char* name;
    int32_t price;
    bool sold;
  };
  const Case cases[] = {{"priced", 8, true}, {"free", 0, false}, {"below nothing", -6, false}};
  openShop(TQelShopScene::kSellOnly);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DbItem->GetByID(kPotion).FPrice = c.price;
    // Goes back to the list, which the priced case left for the quantity, and takes up the changed
    // price.
    shop().EnterSellList();
    world.takeSounds();
    world.tap({Key::Z});
    EXPECT_EQ(shop().FState, c.sold ? TQelShopScene::kSellNumber : TQelShopScene::kSellList);
    EXPECT_EQ(world.takeSounds().back(), c.sold ? scenetest::kDecisionSound : kBuzzerSound);
  }
  shop().EnterSellList();
  GamePartyInfo->RemoveItem(kPotion, 99);
  // Entered again after the potions are gone, so that the list is built from the empty inventory.
  shop().EnterSellList();
  world.takeSounds();
  world.tap({Key::Z});
  EXPECT_EQ(world.takeSounds(), std::vector<std::string>{kBuzzerSound});
  world.tap({Key::X});
  EXPECT_EQ(GameSystem->FScene, kSceneField);
  // The priced case got as far as choosing a quantity but was never confirmed, so no gold has been
  // paid.
  EXPECT_EQ(GamePartyInfo->FGold, 100);
}

TEST_F(ShopTest, AShopWithoutGoodsRefusesTheEmptyShelf) {
  openShop(TQelShopScene::kBuyAndSell, {});
  world.tap({Key::Z});
  ASSERT_EQ(shop().FState, TQelShopScene::kBuyList);
  // Without goods the list still has one row, an empty one for the cursor to rest on. Choosing it
  // must be refused rather than looked up as an item.
  EXPECT_EQ(shop().FBuyWindow->FItemCount, 1);
  world.takeSounds();
  world.tap({Key::Z});
  EXPECT_EQ(world.takeSounds(), std::vector<std::string>{kBuzzerSound});
  EXPECT_EQ(shop().FState, TQelShopScene::kBuyList);
  EXPECT_TRUE(anchor.CellAt(0).Holds(TShopResult::kNothingTraded));
}

TEST_F(ShopTest, AShopTypeOrMessageSetTheGameDoesNotHaveActsAsTheFirst) {
  // Both numbers are outside what the shop knows. The type falls back to buying and selling, and
  // the greeting to the first message set.
  TShopRequest request;
  request.FShopType = 7;
  request.FMessageSet = 5;
  request.FGoods = {kPotion};
  GameScenes->OpenShop(request);
  world.runFrames(1);
  EXPECT_EQ(shop().FState, TQelShopScene::kMain);
  EXPECT_EQ(shop().FShopType, TQelShopScene::kBuyAndSell);
  shop().FTalkWindow->SetCursorShown(false);
  EXPECT_EQ(says(TQelShopScene::kGreeting), "");
}

TEST_F(ShopTest, WithAFaceOnTheLeftTheLinesMoveRightAndAreCutShorter) {
  // Set before the shop opens, as the greeting is shown on opening. It is 45 letters long, seven
  // more than fit beside a face.
  DbVocabulary->FShops[0]->FTerms[TQelShopScene::kGreeting] = std::string(45, 'a');
  GameSystem->FFaceName = "Faces";
  GameSystem->FShowFace = 1;
  GameSystem->LoadFaceGraphic();
  openShop(TQelShopScene::kBuyAndSell);
  EXPECT_EQ(shop().FTextX, 80);
  EXPECT_EQ(shop().FTextMax, 38);
  shop().FTalkWindow->SetCursorShown(false);
  // The seven spaces after the 38 letters check that the rest of the line is blank, not merely
  // that the first part is right.
  EXPECT_EQ(shownText(*shop().FTalkWindow, 80, 8, std::string(38, 'a') + "       ", 0), "");
  EXPECT_EQ(shop().FTalkWindow->FCursorWidth, 220);
  EXPECT_EQ(shop().FTalkWindow->FContentLeft, 86);
  // On the right the face leaves the lines where they were, but as short.
  world.tap({Key::X});
  GameSystem->FFaceRight = 1;
  // Opened a second time because the position of the lines follows the face settings when the shop
  // is set up.
  openShop(TQelShopScene::kBuyAndSell);
  EXPECT_EQ(shop().FTextX, 8);
  EXPECT_EQ(shop().FTextMax, 38);
}

// The mark over a member for an equipment item, by what the member wears and can hold.
struct MarkCase {
  const char* name;
  int32_t hero, item;
  // 0 means the parameters rise, 1 that they stay the same, 2 that they fall, and 3 that the
  // member already wears the item.
  int mark;
};

TEST_F(ShopTest, TheMarkTellsWhetherTheItemRaisesKeepsOrLowersTheParameters) {
  // A two-handed weapon is weighed against both items it displaces, so the axe has to beat sword
  // and shield together. For Brin the sword counts as a gain because of the second hand.
  const MarkCase cases[] = {
      {"worn already", kAlex, kSword, 3},
      {"shield worn already", kAlex, kShield, 3},
      {"a helmet where none is worn", kAlex, kHelmet, 0},
      {"a weaker weapon", kAlex, kDagger, 2},
      {"a two-handed axe for sword and shield", kAlex, kAxe, 0},
      {"better in the second hand", kBrin, kSword, 0},
      {"a ring that changes nothing", kAlex, kRing, 1},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    TQelgPlayerItem& hero = GamePlayer->GetHero(c.hero);
    std::vector<int32_t> worn;
    // The five slots are noted first because the hero is passed as a changeable reference: working
    // out the mark must leave the equipment exactly as it was.
    for (int slot = 0; slot < 5; ++slot) worn.push_back(hero.GetEquipment(slot));
    EXPECT_EQ(EquipmentMark(hero, DbItem->GetByID(c.item)), c.mark);
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(hero.GetEquipment(slot), worn[slot]);
  }
}

TEST_F(ShopTest, TheBuyListMatchesThePictureCheckedByEye) {
  GamePartyInfo->AddMember(kDax);
  openShop(TQelShopScene::kBuyAndSell);
  // Opens the buy list and moves to its second item. The check that follows stops the test if
  // another item is selected, since the counts and the picture depend on it.
  world.tap({Key::Z, Key::Down});
  ASSERT_EQ(shop().FBuyWindow->SelectedItem(), kSword);
  // The fixture puts potions in the inventory but no sword, so the first count is 0.
  EXPECT_EQ(shownText(*shop().FCountWindow, 116, 8, " 0", 0), "");
  EXPECT_EQ(shownText(*shop().FCountWindow, 116, 24, " 2", 0), "");
  EXPECT_EQ(fixtures::compareWithGolden(*GameDraw->FBoard, "shop-buy",
                                        "tests/scenes/golden/shop-buy.png"),
            "");
}

}  // namespace
