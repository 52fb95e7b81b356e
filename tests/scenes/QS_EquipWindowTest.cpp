// The equipment page: its places and texts, the preview with the item in focus worn raw, what a
// decision and a cancel leave on the hero and in the inventory, the two-handed and locked rules,
// changing heroes; the end-game question; and a picture of the page with its preview.
#include "scenes/windows/QS_EndWindow.h"
#include "scenes/windows/QS_EquipWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/SampleDatabase.h"
#include "data/QD_Item.h"
#include "data/QD_Vocabulary.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "tests/fixtures/GoldenPicture.h"
#include "tests/scenes/WindowWorld.h"

namespace {

using namespace builder::sample;
using scenetest::placeOf;
using scenetest::shownText;
using scenetest::WindowWorld;

// Feeds button presses to the equipment page one frame at a time and compares the window places,
// the drawn text, the hero's slots and the party's inventory with what each step should leave. The
// constructor fills the global database, vocabulary and inventory before a test opens the page,
// and replaces the page's fades with a recorder. Pictures are checked through shownText, where an
// empty answer means the text stands there in that colour. A second fixture does the same for the
// end-game question.
class EquipWindowTest : public ::testing::Test {
 protected:
  EquipWindowTest() {
    world.useSampleDatabase();
    GameSystem->FScene = kSceneMenu;
    const char* terms[] = {"Attack", "Defense", "Spirit", "Agility",  "Weapon",
                           "Shield", "Armor",   "Helmet", "Accessory"};
    // The terms go to nine consecutive entries in array order: k = 4 puts "Weapon" at 132 + 4 =
    // 136. Reordering the array would change which label the page draws.
    for (int k = 0; k < 9; ++k) DbVocabulary->FTerms[132 + k] = terms[k];
    DbItem->GetByID(kSword).FDescription = "A plain sword";
    DbItem->GetByID(kAxe).FDescription = "Needs both hands";
    // Two axes, so one is left in the inventory after the other is equipped. The potion is there
    // to be filtered out of the weapon list.
    GamePartyInfo->AddItem(kAxe, 2);
    GamePartyInfo->AddItem(kDagger, 1);
    GamePartyInfo->AddItem(kPotion, 3);
    // Both fades write to one list, out as a negative step and in as a positive one, so a single
    // comparison checks kind, step and order.
    page.FFadeOut = [this](double step) { fades.push_back(-step); };
    page.FFadeIn = [this](double step) { fades.push_back(step); };
  }
  // One frame of the page with these buttons newly pressed (and repeated).
  void frame(InputButtons buttons = 0) {
    // The state is cleared again after the update, so a button counts for one frame and the next
    // plain frame() sees none.
    GameInput->FPressed = buttons;
    GameInput->FRepeated = buttons;
    page.Update();
    GameInput->FPressed = GameInput->FRepeated = 0;
  }
  TQelgPlayerItem& hero(int32_t id) { return GamePlayer->GetHero(id); }
  std::vector<int32_t> worn(int32_t id) {
    std::vector<int32_t> slots;
    for (int slot = 0; slot < TQelgPlayerItem::kSlotCount; ++slot)
      slots.push_back(hero(id).GetEquipment(slot));
    return slots;
  }
  // Flattened to id, count, id, count in list order, so comparing two snapshots also catches
  // entries that changed places.
  std::vector<int32_t> inventory() {
    std::vector<int32_t> entries;
    for (int i = 0; i < GamePartyInfo->GetItemKinds(); ++i) {
      entries.push_back(GamePartyInfo->GetItemIdAt(i));
      entries.push_back(GamePartyInfo->GetItemCountAt(i));
    }
    return entries;
  }
  // The page opened on Alex, in item choice on the weapon slot with the cursor on an entry.
  void chooseWeapon(int entry) {
    // The decision moves control from the slots to the list, and each press of right goes one
    // entry further. Entry 0 needs no press. A frame without buttons closes the sequence, so a
    // test's own key comes as a new press.
    page.Open(kAlex);
    frame(kButtonDecision);
    for (int k = 0; k < entry; ++k) frame(kButtonRight);
    frame();
  }

  WindowWorld world;
  TQelEquipWindow page;
  std::vector<double> fades;
};

TEST_F(EquipWindowTest, ThePageShowsTheSlotsTheParametersAndTheItemsTheSlotTakes) {
  page.Open(kAlex);
  // The four boxes tile the 320 by 240 screen: 124 + 196 = 320 across the middle, and 32 + 96 +
  // 112 = 240 down.
  EXPECT_EQ(placeOf(*page.FHelpWindow), Bounds(0, 0, 320, 32));
  EXPECT_EQ(placeOf(*page.FPreviewWindow), Bounds(0, 32, 124, 96));
  EXPECT_EQ(placeOf(*page.FSlotWindow), Bounds(124, 32, 196, 96));
  EXPECT_EQ(placeOf(page), Bounds(0, 128, 320, 112));
  EXPECT_TRUE(page.FSlotWindow->FCursorActive);
  EXPECT_FALSE(page.FCursorShown);
  // The help window keeps its text with byte 1 in place of each space of the description.
  EXPECT_EQ(page.FHelpWindow->FText, "A\x01plain\x01sword");

  const TQelWindow& slots = *page.FSlotWindow;
  // The cursor is taken away first so that it does not get into the picture of the row it stands
  // on.
  page.FSlotWindow->SetCursorShown(false);
  const char* labels[] = {"Weapon", "Shield", "Armor", "Helmet", "Accessory"};
  const char* items[] = {"Sword", "Shield", "Armor", "      ", "      "};
  for (int slot = 0; slot < 5; ++slot) {
    EXPECT_EQ(shownText(slots, 8, 8 + 16 * slot, labels[slot], 1), "");
    // Six spaces as the expected text check that an empty slot leaves the place of a name blank.
    EXPECT_EQ(shownText(slots, 68, 8 + 16 * slot, items[slot], 0), "");
  }

  const TQelWindow& preview = *page.FPreviewWindow;
  EXPECT_EQ(shownText(preview, 8, 8, "Alex", 0), "");
  const char* parameters[] = {"Attack", "Defense", "Spirit", "Agility"};
  const int values[] = {hero(kAlex).GetAttack(), hero(kAlex).GetDefense(), hero(kAlex).GetSpirit(),
                        hero(kAlex).GetAgility()};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(shownText(preview, 8, 24 + 16 * k, parameters[k], 1), "");
    // The leading space right-aligns a two-digit value in three columns of six pixels. The parts
    // then join up: 68 + 18 = 86 for the arrow, and 86 + 12 = 98 for the new value.
    EXPECT_EQ(shownText(preview, 68, 24 + 16 * k, " " + std::to_string(values[k]), 0), "");
    EXPECT_EQ(shownText(preview, 86, 24 + 16 * k, "->", 1), "");
    EXPECT_EQ(shownText(preview, 98, 24 + 16 * k, "   ", 0), "");
  }

  // Weapons with the party's counts; the potion is no weapon; the empty choice shows nothing.
  EXPECT_EQ(page.FItemCount, 3);
  EXPECT_EQ(shownText(page, 8, 8, "Axe", 0), "");
  EXPECT_EQ(shownText(page, 128, 8, ":  2", 0), "");
  EXPECT_EQ(shownText(page, 168, 8, "Dagger", 0), "");
  EXPECT_EQ(shownText(page, 288, 8, ":  1", 0), "");
  // With two entries a row, the third (index 2) starts the second row, at y = 8 + 16 = 24.
  EXPECT_EQ(shownText(page, 8, 24, "            ", 0), "");
}

TEST_F(EquipWindowTest, AHeroWithTwoWeaponsHoldsAWeaponInTheSecondSlot) {
  page.Open(kBrin);
  page.FSlotWindow->SetCursorShown(false);
  EXPECT_EQ(shownText(*page.FSlotWindow, 8, 24, "Weapon", 1), "");
  EXPECT_EQ(shownText(*page.FSlotWindow, 68, 24, "Dagger", 0), "");
  // Gives the slot window its cursor back after the pictures, before the next key is sent to it.
  page.FSlotWindow->SetCursorActive(true);
  frame(kButtonDown);
  // The slot keeps its shield number even though it now holds and offers weapons.
  EXPECT_EQ(page.FSlot, kSlotShield);
  EXPECT_EQ(shownText(page, 8, 8, "Axe", 0), "");  // weapons for the second hand
}

// Entry is the index in the weapon list, and worn holds the five slots expected during the
// preview, with 0 for an empty one. Colour 2 marks a value above the old one, 3 a value below it
// and 0 no change.
struct PreviewCase {
  const char* name;
  int entry;
  std::vector<int32_t> worn;
  int attackColour, defenseColour;
};

TEST_F(EquipWindowTest, ThePreviewWearsTheItemInFocusAndColoursEachValueAgainstTheOldOne) {
  // Read before any preview, because the hero's own getters follow the item worn for the preview.
  const int attack = hero(kAlex).GetAttack(), defense = hero(kAlex).GetDefense();
  const std::vector<int32_t> inventoryBefore = inventory();
  const PreviewCase cases[] = {
      // The two-handed axe takes the shield off as well.
      {"the axe", 0, {kAxe, 0, kArmor, 0, 0}, 2, 3},
      {"the dagger", 1, {kDagger, kShield, kArmor, 0, 0}, 3, 0},
      {"the empty choice", 2, {0, kShield, kArmor, 0, 0}, 3, 0},
  };
  // Each round ends with a cancel, which puts the old equipment back, so the next case starts from
  // the same hero.
  for (const PreviewCase& c : cases) {
    SCOPED_TRACE(c.name);
    chooseWeapon(c.entry);
    EXPECT_EQ(worn(kAlex), c.worn);
    // The preview writes the slots alone: nothing is taken from the inventory and nothing returned
    // to it.
    EXPECT_EQ(inventory(), inventoryBefore);
    const TQelWindow& preview = *page.FPreviewWindow;
    // The window holds on to the old attack while the hero already reports the new one; the two
    // colours come from that difference.
    EXPECT_EQ(page.FPreviewWindow->FCurrentAttack, attack);
    EXPECT_EQ(
        shownText(preview, 98, 24, " " + std::to_string(hero(kAlex).GetAttack()), c.attackColour),
        "");
    EXPECT_EQ(
        shownText(preview, 98, 40, " " + std::to_string(hero(kAlex).GetDefense()), c.defenseColour),
        "");
    EXPECT_EQ(shownText(preview, 98, 56, " " + std::to_string(hero(kAlex).GetSpirit()), 0), "");
    frame(kButtonCancel);
    EXPECT_EQ(hero(kAlex).GetDefense(), defense);
  }
}

TEST_F(EquipWindowTest, CancellingItemChoicePutsBackWhatTheHeroWoreAndClearsThePreview) {
  // The raw bytes are compared, which is stricter than comparing the item ids slot by slot.
  const std::vector<uint8_t> equipment = hero(kAlex).FEquipment.FBytes;
  const std::vector<int32_t> inventoryBefore = inventory();
  chooseWeapon(0);
  // Drops the sounds made on the way into item choice, leaving just the one of the cancel.
  world.sonrel.clear();
  frame(kButtonCancel);
  EXPECT_EQ(world.soundsPlayed(), std::vector<std::string>{scenetest::kCancelSound});
  EXPECT_EQ(hero(kAlex).FEquipment.FBytes, equipment);
  EXPECT_EQ(inventory(), inventoryBefore);
  EXPECT_TRUE(page.FSlotWindow->FCursorActive);
  EXPECT_FALSE(page.FCursorShown);
  EXPECT_EQ(shownText(*page.FPreviewWindow, 98, 24, "   ", 0), "");
  EXPECT_TRUE(page.IsVisible());
}

TEST_F(EquipWindowTest, ADecisionEquipsTheItemAndReturnsBothHandsToTheInventory) {
  chooseWeapon(0);
  world.sonrel.clear();
  frame(kButtonDecision);
  EXPECT_EQ(world.soundsPlayed(), std::vector<std::string>{scenetest::kDecisionSound});
  EXPECT_EQ(worn(kAlex), (std::vector<int32_t>{kAxe, 0, kArmor, 0, 0}));
  // Two axes less the one worn. Worn items are not part of the inventory, so the sword and shield
  // go from none to one each.
  EXPECT_EQ(GamePartyInfo->GetItemCount(kAxe), 1);
  EXPECT_EQ(GamePartyInfo->GetItemCount(kSword), 1);
  EXPECT_EQ(GamePartyInfo->GetItemCount(kShield), 1);
  // Back in slot choice, the preview takes the new values as the current ones.
  EXPECT_TRUE(page.FSlotWindow->FCursorActive);
  EXPECT_EQ(page.FPreviewWindow->FCurrentAttack, hero(kAlex).GetAttack());
  page.FSlotWindow->SetCursorShown(false);
  EXPECT_EQ(shownText(*page.FSlotWindow, 68, 8, "Axe", 0), "");
  EXPECT_EQ(shownText(*page.FSlotWindow, 68, 24, "      ", 0), "");
  EXPECT_EQ(shownText(page, 8, 8, "Sword", 0), "");  // the list afresh, from the inventory
}

TEST_F(EquipWindowTest, HidingThePageInItemChoiceStillTakesThePreviewOff) {
  chooseWeapon(0);
  // No cancel comes first, so hiding has to undo the preview itself; otherwise the hero would keep
  // an axe the inventory never gave up.
  page.Hide();
  EXPECT_EQ(worn(kAlex), (std::vector<int32_t>{kSword, kShield, kArmor, 0, 0}));
  EXPECT_FALSE(page.FHelpWindow->IsVisible());
  EXPECT_FALSE(page.FPreviewWindow->IsVisible());
  EXPECT_FALSE(page.FSlotWindow->IsVisible());
}

TEST_F(EquipWindowTest, LockedEquipmentCanBeLookedAtButNotChanged) {
  page.Open(kDax);
  // Not even the empty choice is offered, since taking an item off would be a change too.
  EXPECT_EQ(page.FItemCount, 0);
  world.sonrel.clear();
  frame(kButtonDecision);
  EXPECT_EQ(world.soundsPlayed(), std::vector<std::string>{scenetest::kBuzzerSound});
  EXPECT_TRUE(page.FSlotWindow->FCursorActive);
  EXPECT_FALSE(page.FCursorShown);
  frame(kButtonDown);
  EXPECT_EQ(page.FSlot, kSlotShield);
  EXPECT_EQ(page.FItemCount, 0);
}

TEST_F(EquipWindowTest, CancelInSlotChoiceHidesThePage) {
  page.Open(kAlex);
  frame(kButtonCancel);
  EXPECT_FALSE(page.IsVisible());
  EXPECT_FALSE(page.FSlotWindow->IsVisible());
  // The log was not cleared after opening, so this single entry also shows that opening makes no
  // sound.
  EXPECT_EQ(world.soundsPlayed(), std::vector<std::string>{scenetest::kCancelSound});
}

// A case whose expected hero equals the start means no switch, and the test then asks for no fades
// and no sound.
struct SwitchCase {
  const char* name;
  std::vector<int32_t> party;
  int32_t start;
  InputButtons key;
  int32_t expected;
};

TEST_F(EquipWindowTest, LeftAndRightChangeTheHeroInPartyOrderBetweenFades) {
  const SwitchCase cases[] = {
      {"right to the next", {kAlex, kBrin, kCora}, kAlex, kButtonRight, kBrin},
      {"right from the last to the first", {kAlex, kBrin, kCora}, kCora, kButtonRight, kAlex},
      {"left from the first to the last", {kAlex, kBrin, kCora}, kAlex, kButtonLeft, kCora},
      {"left to the one before", {kAlex, kBrin, kCora}, kBrin, kButtonLeft, kAlex},
      {"a party of one stays", {kAlex}, kAlex, kButtonRight, kAlex},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The party is emptied and refilled in each round, so its order is the one listed in the case.
    for (int32_t id : {kAlex, kBrin, kCora}) GamePartyInfo->RemoveMember(id);
    for (int32_t id : c.party) GamePartyInfo->AddMember(id);
    page.Open(c.start);
    // Two steps from the weapon slot, index 0, reach index 2; the slot must survive the change of
    // hero.
    frame(kButtonDown);
    frame(kButtonDown);  // the armour slot
    fades.clear();
    world.sonrel.clear();
    frame(c.key);
    EXPECT_EQ(page.FHeroId, c.expected);
    EXPECT_EQ(page.FSlot, kSlotArmor);
    const bool switched = c.expected != c.start;
    const std::vector<double> expectedFades =
        switched ? std::vector<double>{-20, 20} : std::vector<double>{};
    EXPECT_EQ(fades, expectedFades);
    EXPECT_EQ(world.soundsPlayed().size(), switched ? 1u : 0u);
    const std::string name = hero(c.expected).GetName();
    EXPECT_EQ(shownText(*page.FPreviewWindow, 8, 8, name, 0), "");
  }
}

TEST_F(EquipWindowTest, InItemChoiceLeftAndRightMoveTheListCursorInstead) {
  chooseWeapon(0);
  fades.clear();
  frame(kButtonRight);
  EXPECT_EQ(page.FHeroId, kAlex);
  EXPECT_EQ(page.FCursorIndex, 1);
  EXPECT_TRUE(fades.empty());
  // The preview follows the cursor within the same frame, with no further update needed.
  EXPECT_EQ(worn(kAlex)[kSlotWeapon], kDagger);
}

TEST_F(EquipWindowTest, ThePageInItemChoiceMatchesThePictureCheckedByEye) {
  chooseWeapon(0);
  // A fixed number of frames before the picture keeps whatever moves by frame count in the same
  // state on each run.
  for (int k = 0; k < 3; ++k) frame();
  EXPECT_EQ(fixtures::compareWithGolden(world.drawn(page), "equip-preview",
                                        "tests/scenes/golden/equip-preview.png"),
            "");
}

class EndWindowTest : public ::testing::Test {
 protected:
  EndWindowTest() {
    DbVocabulary->FTerms[148] = "File";
    DbVocabulary->FTerms[151] = "Quit the game?";
    DbVocabulary->FTerms[152] = "Yes";
    DbVocabulary->FTerms[153] = "Not yet";
  }

  WindowWorld world;
  TQelEndWindow window;
};

TEST_F(EndWindowTest, TheQuestionAndTheAnswersAreCentredInBoxesSixteenPixelsWiderThanTheirText) {
  window.Open();
  // Fourteen characters of six pixels plus 16 make 100, so the box starts 50 left of the centre at
  // 160. The longer answer, "Not yet", gives 7 * 6 + 16 = 58, half of which is 29.
  EXPECT_EQ(placeOf(*window.FQuestionBox), Bounds(160 - 50, 72, 14 * 6 + 16, 32));
  EXPECT_EQ(placeOf(window), Bounds(160 - 29, 120, 7 * 6 + 16, 48));
  EXPECT_EQ(shownText(*window.FQuestionBox, 8, 8, "Quit the game?", 0), "");
  window.SetCursorShown(false);
  EXPECT_EQ(shownText(window, 8, 8, "Yes", 0), "");
  EXPECT_EQ(shownText(window, 8, 24, "Not yet", 0), "");
  window.SetCursorActive(true);
  EXPECT_EQ(window.FCursorIndex, 0);

  GameInput->FRepeated = kButtonDown;
  window.Update();
  GameInput->FRepeated = 0;
  EXPECT_EQ(window.FCursorIndex, 1);
  // Counted down column 160, which crosses both boxes; the 16 rows between them, 104 to 119, stay
  // unpainted.
  EXPECT_EQ(WindowWorld::paintedRows(world.drawn(window), 160), 32 + 48);
  window.Hide();
  EXPECT_FALSE(window.FQuestionBox->IsVisible());
  EXPECT_FALSE(window.IsVisible());
}

}  // namespace
