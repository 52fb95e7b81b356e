// The item list: its places in the menu and in battle, the counts, the colour of what cannot be
// used now by the party's or the acting hero's rules, and the help line that follows the cursor.
#include "scenes/windows/QS_ItemWindow.h"

#include <gtest/gtest.h>

#include <string>

#include "builder/SampleDatabase.h"
#include "data/QD_Item.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_PartyInfo.h"
#include "tests/scenes/WindowWorld.h"

namespace {

using namespace builder::sample;
using scenetest::placeOf;
using scenetest::shownText;
using scenetest::WindowWorld;

// Opens the item list for the menu and for battle and checks its place, entries, colours and help
// line. The scene has to be set before Open, because it decides where the list goes and which
// rules of use apply. Open also takes the acting hero's id, with 0 standing for the party's rules.
// The inventory and database are globals that each test prepares first, and the drawn text is
// compared with the cursor hidden.
class ItemWindowTest : public ::testing::Test {
 protected:
  ItemWindowTest() {
    world.useSampleDatabase();
    DbItem->GetByID(kPotion).FDescription = "Heals a little";
    DbItem->GetByID(kElixir).FDescription = "Heals a lot";
  }
  // The buttons stay set until the next call, so a test that updates again without wanting to move
  // must press 0 first.
  void press(InputButtons buttons) { GameInput->FRepeated = buttons; }

  WindowWorld world;
  TQelItemWindow window;
};

TEST_F(ItemWindowTest, TheMenuListFillsTheScreenUnderTheHelpLineTwoEntriesARow) {
  GameSystem->FScene = kSceneMenu;
  for (int32_t id : {kPotion, kSword, kShield, kElixir, kBell}) GamePartyInfo->AddItem(id, 5);
  // Brings the elixirs to 5 + 94 = 99, so that a count filling both digits is drawn as well.
  GamePartyInfo->AddItem(kElixir, 94);
  window.Open(0);
  EXPECT_EQ(placeOf(window), Bounds(0, 32, 320, 208));
  // The height of 208 less 16 for the border leaves 192, which holds 12 rows of 16.
  EXPECT_EQ(window.FVisibleRows, 12);
  EXPECT_EQ(window.FItemCount, 5);
  EXPECT_TRUE(window.FHelpWindow->IsOpen());
  EXPECT_EQ(placeOf(*window.FHelpWindow), Bounds(0, 0, 320, 32));

  window.SetCursorShown(false);
  EXPECT_EQ(shownText(window, 8, 8, "Potion", 0), "");
  EXPECT_EQ(shownText(window, 128, 8, ":  5", 0), "");
  // Entry i stands at x = 8 + 160 * (i % 2) and y = 8 + 16 * (i / 2), so the sword, index 1, is at
  // (168, 8). Colour 3 greys it, as a weapon cannot be used from the menu.
  EXPECT_EQ(shownText(window, 168, 8, "Sword", 3), "");
  EXPECT_EQ(shownText(window, 168 + 120, 8, ":  5", 3), "");
  EXPECT_EQ(shownText(window, 168, 24, "Elixir", 0), "");
  EXPECT_EQ(shownText(window, 288, 24, ": 99", 0), "");
  EXPECT_EQ(shownText(window, 8, 40, "Bell", 0), "");
  EXPECT_EQ(shownText(window, 168, 40, "          ", 0), "");  // no sixth entry
}

TEST_F(ItemWindowTest, InBattleTheListTakesTheBandAtTheBottom) {
  GameSystem->FScene = kSceneBattle;
  GamePartyInfo->AddItem(kPotion, 1);
  window.Open(kAlex);
  EXPECT_EQ(placeOf(window), Bounds(0, 160, 320, 80));
  const TCaldraBoard& board = world.drawn(window);
  // Counted down column 100, which crosses both windows; the space between them is unpainted.
  EXPECT_EQ(WindowWorld::paintedRows(board, 100), 32 + 80);  // the help line and the list
  window.Hide();
  EXPECT_FALSE(window.FHelpWindow->IsVisible());
  EXPECT_EQ(WindowWorld::paintedRows(world.drawn(window), 100), 0);
}

// A heroId of 0 asks for the party's rules, in battle too. Colour 0 is for an item that can be
// used now and 3 for one that cannot.
struct UsableCase {
  const char* name;
  uint8_t scene;
  int32_t heroId;
  int32_t itemId;
  int colour;
};

TEST_F(ItemWindowTest, WhatCannotBeUsedNowIsGreyedByThePartysOrTheHerosRules) {
  // Brin alone is barred, so the same scroll is greyed for Brin in battle but not for Alex.
  DbItem->GetByID(kHealScroll).FUsable.Set(kBrin, 0);
  TQelItemItem& horn = DbItem->GetByID(kBell);  // a switch item of the battle only
  horn.FMenuUsable = 0;
  horn.FBattleUsable = 1;
  const UsableCase cases[] = {
      {"menu: medicine", kSceneMenu, 0, kPotion, 0},
      {"menu: battle-only switch item", kSceneMenu, 0, kBell, 3},
      {"menu: weapon", kSceneMenu, 0, kSword, 3},
      {"menu: skill item", kSceneMenu, 0, kHealScroll, 0},
      {"battle: medicine of the menu only", kSceneBattle, kAlex, kPotion, 3},
      {"battle: medicine", kSceneBattle, kAlex, kElixir, 0},
      {"battle: switch item", kSceneBattle, kAlex, kBell, 0},
      {"battle: skill item of the hero", kSceneBattle, kAlex, kHealScroll, 0},
      {"battle: skill item the hero may not use", kSceneBattle, kBrin, kHealScroll, 3},
      {"battle: the party's rules", kSceneBattle, 0, kHealScroll, 0},
  };
  for (const UsableCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameSystem->FScene = c.scene;
    GamePartyInfo->AddItem(c.itemId, 1);
    window.Open(c.heroId);
    window.SetCursorShown(false);
    const std::string& name = DbItem->GetByID(c.itemId).FName;
    EXPECT_EQ(shownText(window, 8, 8, name, c.colour), "");
    EXPECT_EQ(shownText(window, 128, 8, ":  1", c.colour), "");
    // Takes the item out again, so each case has a single entry and finds it at the first place.
    GamePartyInfo->RemoveItem(c.itemId, 1);
  }
}

TEST_F(ItemWindowTest, TheHelpLineDescribesTheEntryUnderTheCursor) {
  GameSystem->FScene = kSceneMenu;
  GamePartyInfo->AddItem(kPotion, 1);
  GamePartyInfo->AddItem(kElixir, 1);
  window.Open(0);
  EXPECT_EQ(window.SelectedItemId(), kPotion);
  // The string is split after the first escape because "a" is a hex digit and would otherwise be
  // read as part of it.
  EXPECT_EQ(window.FHelpWindow->FText,
            "Heals\x01"
            "a\x01"
            "little");
  press(kButtonRight);
  window.Update();
  EXPECT_EQ(window.SelectedItemId(), kElixir);
  EXPECT_EQ(window.FHelpWindow->FText,
            "Heals\x01"
            "a\x01"
            "lot");

  // Opened again as it stands, the line still shows the text it kept.
  press(0);
  // Back to the potion, with an update so that the help line takes its text again. Opening then
  // asks for a text equal to the one kept, which must still be drawn.
  window.SetCursorIndex(0);
  window.Update();
  window.Open(0);
  ASSERT_EQ(window.FHelpWindow->FText,
            "Heals\x01"
            "a\x01"
            "little");
  EXPECT_EQ(shownText(*window.FHelpWindow, 8, 8, window.FHelpWindow->FText, 0), "");
}

TEST_F(ItemWindowTest, AnEmptyInventoryListsNothingAndLeavesTheHelpLineEmpty) {
  GameSystem->FScene = kSceneMenu;
  window.Open(0);
  EXPECT_EQ(window.FItemCount, 0);
  EXPECT_EQ(window.SelectedItemId(), 0);
  // Both directions at once must not move the cursor onto an entry that does not exist.
  press(kButtonDown | kButtonRight);
  window.Update();
  EXPECT_EQ(window.SelectedItemId(), 0);
  EXPECT_EQ(window.FHelpWindow->FText, "");
}

}  // namespace
