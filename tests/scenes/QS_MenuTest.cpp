// The menu scene: opened from the field by the cancel key, its pages driven by keys through the
// frame loop, the uses of items and skills on the party by their rules, the lists that keep
// their places, the save entry, the end of the game, and pictures of the main page and the
// equipment page.
#include "scenes/QS_Menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "builder/SampleDatabase.h"
#include "data/QD_Item.h"
#include "data/QD_Skill.h"
#include "media/CaldraDraw.h"
#include "scenes/QS_SaveLoad.h"
#include "scenes/windows/QS_EquipWindow.h"
#include "scenes/windows/QS_ItemWindow.h"
#include "scenes/windows/QS_SkillWindow.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "state/world/QGD_Party.h"
#include "state/world/QGD_Teleport.h"
#include "tests/fixtures/GoldenPicture.h"
#include "tests/scenes/PlayWorld.h"
#include "tests/scenes/WindowWorld.h"

namespace {

using namespace builder::sample;
using platform::Key;
using scenetest::kBuzzerSound;
using scenetest::kCancelSound;
using scenetest::kDecisionSound;
using scenetest::kItemSound;
using scenetest::shownText;
using Sounds = std::vector<std::string>;

// Drives the real menu scene with keys and then reads the scene's own state and the party data, so
// a test covers the whole path from a key press to its effect. Each test begins with two potions
// in the bag, and a potion here restores 30 HP.
class MenuTest : public ::testing::Test {
 protected:
  // The member world is built before this body runs, so DbItem and GamePartyInfo exist by the time
  // they are used here.
  MenuTest() {
    TQelItemItem& potion = DbItem->GetByID(kPotion);
    potion.FHpPoints = 30;
    GamePartyInfo->AddItem(kPotion, 2);
  }
  // Gives a reference, so a test's changes to HP, skills or conditions reach the hero that the
  // menu works on.
  TQelgPlayerItem& hero(int32_t id) { return GamePlayer->GetHero(id); }
  TQelMenuScene& menu() { return *MenuScene; }
  // Compares what stands on the board at this moment with a stored picture. The comparison answers
  // with a text, and an empty text means that the pictures match.
  void expectScreen(const char* name) {
    EXPECT_EQ(fixtures::compareWithGolden(*GameDraw->FBoard, name,
                                          std::string("tests/scenes/golden/") + name + ".png"),
              "");
  }

  scenetest::PlayWorld world;
};

// The brightness is read after both scene changes: 100 shows that the fade of the change has run
// to its end and the screen is fully lit again.
TEST_F(MenuTest, TheCancelKeyOnTheFieldOpensTheMainPageAndCancelLeavesIt) {
  world.openMenu();
  ASSERT_EQ(GameSystem->FScene, kSceneMenu);
  EXPECT_EQ(menu().FState, TQelMenuScene::kMain);
  EXPECT_TRUE(menu().FCommandWindow->FCursorActive);
  EXPECT_EQ(GameDraw->FBoard->FBrightness, 100);

  world.tap({Key::X});
  EXPECT_EQ(GameSystem->FScene, kSceneField);
  EXPECT_FALSE(menu().FStarted);
  EXPECT_FALSE(menu().FCommandWindow->IsVisible());
  EXPECT_EQ(GameDraw->FBoard->FBrightness, 100);
}

// The refused opening leaves the field scene running, so the second try needs nothing but the
// changed flag.
TEST_F(MenuTest, TheFieldOpensTheMenuOnlyWhileMenusAreAllowed) {
  GameSystem->FMenuAllowed = 0;
  world.openMenu();
  EXPECT_EQ(GameSystem->FScene, kSceneField);
  GameSystem->FMenuAllowed = 1;
  world.openMenu();
  EXPECT_EQ(GameSystem->FScene, kSceneMenu);
}

// Member rows are 58 pixels high, so each y written as 58 plus something lies in the second row,
// Brin's. The last argument of shownText is the text colour: 7 for the condition, 4 for the low
// HP, 3 for a greyed entry and 0 for plain text.
TEST_F(MenuTest, TheMainPageShowsTheCommandsTheGoldAndEveryMembersRow) {
  GamePartyInfo->AddGold(1234);
  hero(kBrin).FHp = 20;
  hero(kBrin).AddCondition(kPoison);
  world.openMenu();
  const TQelWindow& commands = *menu().FCommandWindow;
  EXPECT_EQ(scenetest::placeOf(commands), Bounds(0, 0, 88, 96));
  EXPECT_EQ(scenetest::placeOf(*menu().FPartyWindow), Bounds(88, 0, 232, 240));
  const char* names[] = {"Item", "Skill", "Equip", "Save", "Quit"};
  // Entry 0 is left out, since the cursor stands on it when the menu opens. Entries are 16 pixels
  // apart: Save is k = 3, so y = 8 + 48 = 56, the place read again further down.
  for (int k = 1; k < 5; ++k) EXPECT_EQ(shownText(commands, 8, 8 + 16 * k, names[k], 0), "");
  const TQelWindow& party = *menu().FPartyWindow;
  EXPECT_EQ(shownText(party, 64, 58 + 8, "Brin", 0), "");
  EXPECT_EQ(shownText(party, 152, 58 + 8, "TitleBrin", 0), "");
  EXPECT_EQ(shownText(party, 76, 58 + 24, " 5", 0), "");
  EXPECT_EQ(shownText(party, 106, 58 + 24, "Poison", 7), "");
  // The current HP takes three cells of 6 pixels, 182 + 18 = 200, which is where the slash and the
  // maximum begin.
  EXPECT_EQ(shownText(party, 182, 58 + 24, " 20", 4), "");
  EXPECT_EQ(shownText(party, 200, 58 + 24, "/106", 0), "");
  TQelgPlayerItem& brin = hero(kBrin);
  char experience[32];
  // Both numbers are padded to six places, as on the page, so the expected text has the right
  // blanks whatever the sample hero's experience is.
  std::snprintf(experience, sizeof experience, "%6d/%6d", brin.GetExp(), brin.GetExpForNextLevel());
  EXPECT_EQ(shownText(party, 76, 58 + 40, experience, 0), "");
  expectScreen("menu-main");

  // Saving not allowed: the entry is greyed and refused.
  world.tap({Key::X});
  // The flag is changed on the field, between two openings, so the commands are set up afresh with
  // it.
  GameSystem->FSaveAllowed = 0;
  world.openMenu();
  EXPECT_EQ(shownText(*menu().FCommandWindow, 8, 56, "Save", 3), "");
  world.takeSounds();
  // Up from the first command wraps to the last: index 0 goes to 4 and then to 3, the save entry.
  // The moves sound too, so just the last sound is compared.
  world.tap({Key::Up, Key::Up, Key::Z});
  EXPECT_EQ(world.takeSounds().back(), kBuzzerSound);
  EXPECT_EQ(GameSystem->FScene, kSceneMenu);
}

// The first Z opens the item list and the second chooses its first entry, the potion. One use
// takes HP from 10 to 10 + 30 = 40 and the count from 2 to 1.
TEST_F(MenuTest, APotionFromTheItemListHealsAWoundedHeroAndIsUsedUp) {
  hero(kAlex).FHp = 10;
  world.openMenu();
  world.tap({Key::Z, Key::Z});
  ASSERT_EQ(menu().FState, TQelMenuScene::kItemTarget);
  EXPECT_EQ(shownText(*menu().FTargetWindow->FNameBox, 8, 8, "Potion", 0), "");
  EXPECT_EQ(shownText(*menu().FTargetWindow->FCountBox, 116, 8, " 2", 0), "");
  world.takeSounds();
  world.tap({Key::Z});
  EXPECT_EQ(hero(kAlex).FHp, 40);
  EXPECT_EQ(GamePartyInfo->GetItemCount(kPotion), 1);
  // The sounds were emptied just before the key, so this also proves that the use made one sound
  // and no more.
  EXPECT_EQ(world.takeSounds(), Sounds{kItemSound});
  // The page stays, with the count afresh.
  EXPECT_EQ(menu().FState, TQelMenuScene::kItemTarget);
  EXPECT_EQ(shownText(*menu().FTargetWindow->FCountBox, 116, 8, " 1", 0), "");
  // Brin is not wounded: nothing to heal, nothing used.
  world.tap({Key::Down, Key::Z});
  EXPECT_EQ(world.takeSounds().back(), kBuzzerSound);
  EXPECT_EQ(GamePartyInfo->GetItemCount(kPotion), 1);

  // The first cancel goes from the target page to the item list, the second from the list to the
  // main page.
  world.tap({Key::X, Key::X});
  EXPECT_EQ(menu().FState, TQelMenuScene::kMain);
  EXPECT_FALSE(menu().FTargetWindow->IsVisible());
}

// With the potion there are six items in two columns. Down twice and Right once leads to index 2 *
// 2 + 1 = 5, the elixir, far enough from the top to tell a kept place from a reset one.
TEST_F(MenuTest, TheItemListKeepsItsPlaceWhileATargetPageIsOpen) {
  for (int32_t id : {kSword, kShield, kArmor, kHelmet, kElixir}) GamePartyInfo->AddItem(id, 1);
  world.openMenu();
  world.tap({Key::Z, Key::Down, Key::Down, Key::Right});
  ASSERT_EQ(menu().FItemWindow->SelectedItemId(), kElixir);
  world.tap({Key::Z});
  ASSERT_EQ(menu().FState, TQelMenuScene::kItemTarget);
  world.tap({Key::X});
  EXPECT_EQ(menu().FState, TQelMenuScene::kItemList);
  EXPECT_EQ(menu().FItemWindow->FCursorIndex, 5);
  // From the main page the list starts at its top.
  world.tap({Key::X, Key::Z});
  EXPECT_EQ(menu().FItemWindow->FCursorIndex, 0);
}

// Slot 0 is emptied first, so that GetAttack gives the value without a weapon. The preview must
// show that value beside the one with the sword, which is 10 higher and drawn in colour 2 as a
// gain.
TEST_F(MenuTest, ASwordInFocusRaisesAttackInThePreviewAndADecisionEquipsIt) {
  hero(kAlex).Unequip(0);
  const int32_t unarmed = hero(kAlex).GetAttack();
  world.openMenu();
  world.tap({Key::Down, Key::Down, Key::Z, Key::Z});
  ASSERT_EQ(menu().FState, TQelMenuScene::kEquipment);
  EXPECT_EQ(menu().FEquipWindow->FHeroId, kAlex);
  // This decision goes from the choice of a slot to the list of items for it, where the sword is
  // in focus and fills the preview.
  world.tap({Key::Z});
  const TQelWindow& preview = *menu().FEquipWindow->FPreviewWindow;
  EXPECT_EQ(shownText(preview, 68, 24, FormatNumber("%3d", unarmed), 0), "");
  EXPECT_EQ(shownText(preview, 98, 24, FormatNumber("%3d", unarmed + 10), 2), "");
  expectScreen("menu-equipment");

  // After equipping, the focus is back on the slots, which is why a single cancel is enough to
  // leave the page below.
  world.tap({Key::Z});
  EXPECT_EQ(hero(kAlex).GetEquipment(0), kSword);
  EXPECT_EQ(GamePartyInfo->GetItemCount(kSword), 0);
  // Cancel in slot choice hides the page and the main page comes back.
  world.tap({Key::X});
  EXPECT_EQ(menu().FState, TQelMenuScene::kMain);
  EXPECT_TRUE(menu().FCommandWindow->FCursorActive);
  EXPECT_EQ(menu().FCommandWindow->FCursorIndex, TQelMenuScene::kEquipCommand);
}

// Heal restores 100 HP, so Brin goes from 6 to 106, which is also Brin's maximum. The caster is
// Alex, who pays the 5 MP shown in the count box.
TEST_F(MenuTest, HealFromTheSkillListHealsTheMemberChosenAndCostsTheCastersMp) {
  hero(kBrin).FHp = 6;
  world.openMenu();
  world.tap({Key::Down, Key::Z, Key::Z});
  ASSERT_EQ(menu().FState, TQelMenuScene::kSkillList);
  EXPECT_EQ(menu().FSkillWindow->FHeroId, kAlex);
  world.tap({Key::Z});
  ASSERT_EQ(menu().FState, TQelMenuScene::kSkillTarget);
  EXPECT_EQ(shownText(*menu().FTargetWindow->FCountBox, 110, 8, "  5", 0), "");
  const int32_t mp = hero(kAlex).FMp;
  world.tap({Key::Down, Key::Z});
  EXPECT_EQ(hero(kBrin).FHp, 106);
  EXPECT_EQ(hero(kAlex).FMp, mp - 5);
  // A full member is refused and pays nothing.
  world.tap({Key::Z});
  EXPECT_EQ(hero(kAlex).FMp, mp - 5);
  world.tap({Key::X});
  EXPECT_EQ(menu().FState, TQelMenuScene::kSkillList);
}

// Choosing a member is part of the main state and has no state of its own: what tells it apart is
// which window holds the active cursor. The refusal leaves the cursor with the party window, and
// cancel hands it back to the commands.
TEST_F(MenuTest, AMemberWhoCannotActOpensNoSkillList) {
  hero(kAlex).AddCondition(kSleep);
  world.openMenu();
  world.takeSounds();
  world.tap({Key::Down, Key::Z, Key::Z});
  // One sound for each key: the move to Skill, the decision that starts the choice of a member,
  // and the refusal of that member.
  EXPECT_EQ(world.takeSounds(), (Sounds{"Cursor", kDecisionSound, kBuzzerSound}));
  EXPECT_EQ(menu().FState, TQelMenuScene::kMain);
  EXPECT_TRUE(menu().FPartyWindow->FCursorActive);
  world.tap({Key::X});
  EXPECT_TRUE(menu().FCommandWindow->FCursorActive);
  EXPECT_FALSE(menu().FPartyWindow->FCursorShown);
}

// Neither page may reach for a member that is not there. The choice of a member refuses the
// decision, while the target page does open without rows and refuses there, so both potions
// remain.
TEST_F(MenuTest, AnEmptyPartyHasNoMemberToChooseAndNoTargetToHeal) {
  GamePartyInfo->RemoveMember(kAlex);
  GamePartyInfo->RemoveMember(kBrin);
  world.openMenu();
  world.takeSounds();
  world.tap({Key::Down, Key::Z, Key::Z});
  EXPECT_EQ(world.takeSounds().back(), kBuzzerSound);
  EXPECT_EQ(menu().FState, TQelMenuScene::kMain);
  // Cancel leaves the choice of a member, Up goes back to Item, and the three decisions open the
  // list, choose the potion and try to use it.
  world.tap({Key::X, Key::Up, Key::Z, Key::Z, Key::Z});
  EXPECT_EQ(menu().FState, TQelMenuScene::kItemTarget);
  EXPECT_EQ(world.takeSounds().back(), kBuzzerSound);
  EXPECT_EQ(GamePartyInfo->GetItemCount(kPotion), 2);
}

// With scope 2, Heal works on whoever performs it, so the target page offers no choice. The scroll
// is given a single use, so that performing it once must take it from the bag.
TEST_F(MenuTest, ASkillItemForItsUserMarksAndHealsTheMemberWhoPerformsIt) {
  DbSkill->GetByID(kHeal).FScope = 2;
  GamePartyInfo->AddItem(kHealScroll, 1);
  DbItem->GetByID(kHealScroll).FUses = 1;
  hero(kAlex).FHp = hero(kBrin).FHp = 5;
  world.openMenu();
  world.tap({Key::Z});
  // The potion holds index 0, so the added scroll is at index 1.
  menu().FItemWindow->SetCursorIndex(1);
  world.tap({Key::Z});
  ASSERT_EQ(menu().FState, TQelMenuScene::kItemTarget);
  // Brin, of the higher level, performs it: the cursor is on Brin's row.
  const TQelMenuStatusWindow2& page = *menu().FTargetWindow;
  // One row can be chosen, and the content starts one row of 58 pixels lower, which puts the
  // cursor on the second member.
  EXPECT_EQ(page.FItemCount, 1);
  EXPECT_EQ(page.FContentTop, 8 + 58);
  world.tap({Key::Z});
  EXPECT_EQ(hero(kBrin).FHp, 105);
  EXPECT_EQ(hero(kAlex).FHp, 5);
  EXPECT_EQ(GamePartyInfo->GetItemCount(kHealScroll), 0);
  // The scroll is spent in place of MP, so the performer's MP is still full.
  EXPECT_EQ(hero(kBrin).FMp, hero(kBrin).GetMaxMp());
}

// The flee skill needs no target page: one decision in the skill list pays the MP, closes the menu
// and moves the party. The cost is set to 4 here so that the payment can be seen.
TEST_F(MenuTest, FleeTakesTheQuickWayOutToTheEscapeTargetAndCostsMp) {
  TQelSkillItem& flee = DbSkill->GetByID(kFlee);
  flee.FMpCost = 4;
  hero(kAlex).LearnSkill(kFlee);
  // Bound as a reference, because the fields set below must reach the stored escape target; a copy
  // would leave it unchanged.
  TQelgTeleportItem& escape = GameTeleport->GetEscapeTarget();
  escape.FMapId = 1;
  escape.FTileX = 2;
  escape.FTileY = 3;
  const int32_t mp = hero(kAlex).FMp;
  world.openMenu();
  world.tap({Key::Down, Key::Z, Key::Z});
  menu().FSkillWindow->SelectSkill(kFlee);
  world.tap({Key::Z});
  EXPECT_EQ(GameSystem->FScene, kSceneField);
  EXPECT_EQ(GameParty->FX, 2);
  EXPECT_EQ(GameParty->FY, 3);
  EXPECT_EQ(hero(kAlex).FMp, mp - 4);
  EXPECT_EQ(GameDraw->FBoard->FBrightness, 100);
  EXPECT_FALSE(menu().FStarted);
}

// The target is tile 7, 8 on map 1 and turns switch 4 on at arrival. The scroll has a single use,
// so it is gone once the party has travelled.
TEST_F(MenuTest, AWarpScrollListsTheTeleportTargetsByMapNameAndTakesThePartyThere) {
  GamePartyInfo->AddItem(kWarpScroll, 1);
  DbItem->GetByID(kWarpScroll).FUses = 1;
  GameTeleport->AddTarget(1, 7, 8, true, 4);
  world.openMenu();
  world.tap({Key::Z});
  menu().FItemWindow->SetCursorIndex(1);
  world.tap({Key::Z});
  ASSERT_EQ(menu().FState, TQelMenuScene::kTeleportList);
  EXPECT_EQ(menu().FTeleportWindow->FItemCount, 1);
  // The name stands on the row in focus, so the cursor is hidden before the text is compared.
  menu().FTeleportWindow->SetCursorShown(false);
  EXPECT_EQ(shownText(*menu().FTeleportWindow, 8, 8, "Map1", 0), "");
  // Cancel goes back to the item list where it was.
  world.tap({Key::X});
  EXPECT_EQ(menu().FState, TQelMenuScene::kItemList);
  EXPECT_EQ(menu().FItemWindow->FCursorIndex, 1);
  // The scroll can be chosen a second time, so opening the target list and cancelling it spent
  // nothing.
  world.tap({Key::Z, Key::Z});
  EXPECT_EQ(GameSystem->FScene, kSceneField);
  EXPECT_EQ(GameParty->FX, 7);
  EXPECT_EQ(GameParty->FY, 8);
  EXPECT_EQ(GameSystem->GetSwitch(4), 1);
  EXPECT_EQ(GamePartyInfo->GetItemCount(kWarpScroll), 0);
}

// The bell needs no target either: the decision in the item list turns switch 6 on and goes
// straight back to the field.
TEST_F(MenuTest, TheBellTurnsItsSwitchOnAndLeavesTheMenu) {
  DbItem->GetByID(kBell).FSwitch = 6;
  GamePartyInfo->AddItem(kBell, 1);
  world.openMenu();
  world.tap({Key::Z});
  menu().FItemWindow->SetCursorIndex(1);
  world.tap({Key::Z});
  EXPECT_EQ(GameSystem->GetSwitch(6), 1);
  EXPECT_EQ(GameSystem->FScene, kSceneField);
}

// Going to the save scene stops the menu, so the menu that comes back is started anew. It must
// still find its way to the save entry, unlike a menu opened from the field.
TEST_F(MenuTest, TheSaveEntryOpensTheSaveSceneWhichComesBackWithTheCursorOnSave) {
  world.openMenu();
  world.tap({Key::Up, Key::Up});
  EXPECT_EQ(menu().FCommandWindow->FCursorIndex, TQelMenuScene::kSaveCommand);
  world.takeSounds();
  world.tap({Key::Z});
  EXPECT_EQ(world.takeSounds().front(), kDecisionSound);
  ASSERT_EQ(GameSystem->FScene, kSceneSaveLoad);
  EXPECT_TRUE(SaveFileScene->FSaveMode);
  EXPECT_FALSE(menu().FStarted);
  world.tap({Key::X});
  ASSERT_EQ(GameSystem->FScene, kSceneMenu);
  EXPECT_EQ(menu().FCommandWindow->FCursorIndex, TQelMenuScene::kSaveCommand);
  EXPECT_FALSE(SaveFileScene->FFromMenu);
  // Opened again from the field, the menu starts on its first command.
  world.tap({Key::X, Key::X});
  EXPECT_EQ(GameSystem->FScene, kSceneMenu);
  EXPECT_EQ(menu().FCommandWindow->FCursorIndex, TQelMenuScene::kItemCommand);
}

// No and cancel both return to the main page with the cursor still on Quit, so a single decision
// asks the question again each time.
TEST_F(MenuTest, TheEndGameQuestionReturnsOnNoAndResetsTheGameOnYes) {
  world.openMenu();
  world.tap({Key::Up, Key::Z});
  ASSERT_EQ(menu().FState, TQelMenuScene::kEndGame);
  world.tap({Key::Down, Key::Z});
  EXPECT_EQ(menu().FState, TQelMenuScene::kMain);
  world.tap({Key::Z, Key::X});
  EXPECT_EQ(menu().FState, TQelMenuScene::kMain);
  world.tap({Key::Z});
  // Emptied here so that the search below finds the music's fade only if the final decision caused
  // it.
  world.sonrel.clear();
  // The reset comes out of the frame loop as an exception, and the screen is already dark when it
  // does.
  EXPECT_THROW(world.tap({Key::Z}), ECaldraDrawReset);
  const std::vector<std::string>& calls = world.sonrel.calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SonrelFadeOutMusic(400)"), calls.end());
  EXPECT_EQ(GameDraw->FBoard->FBrightness, 0);
}

// What a medicine does to a member, by its recovery, its cures and whom it is for.
struct MedicineCase {
  const char* name;
  // A value below 0 keeps the full HP that the recovery at the start of the case gives.
  int32_t hp;  // the member's HP before; 0 also gives the death condition
  bool poisoned;
  int32_t hpPercent, hpPoints, mpPoints;
  bool curesDeath, curesPoison, onlyDead, forbidden;
  // The result expected from ApplyMedicine: whether the medicine had any effect on the member.
  bool used;
  int32_t hpAfter;  // -1: full
};

// Calls ApplyMedicine directly, without keys or the bag, so each rule is seen alone. In the row
// with the share, half of Alex's maximum adds 31 and 10 becomes 41. A fallen member raised with 30
// points ends at 30, and one raised with no recovery at 1.
TEST_F(MenuTest, AMedicineWorksByItsRecoveryItsCuresAndWhomItIsFor) {
  const MedicineCase cases[] = {
      {"heals the wounded", 10, false, 0, 30, 0, false, false, false, false, true, 40},
      {"by the maximum's share", 10, false, 50, 0, 0, false, false, false, false, true, 41},
      {"cannot heal the hale", -1, false, 0, 30, 0, false, false, false, false, false, -1},
      {"gives MP", -1, false, 0, 0, 5, false, false, false, false, true, -1},
      {"cures a held poison", -1, true, 0, 0, 0, false, true, false, false, true, -1},
      {"finds no poison to cure", -1, false, 0, 0, 0, false, true, false, false, false, -1},
      {"cannot heal the fallen", 0, false, 0, 30, 0, false, false, false, false, false, 0},
      {"raises the fallen with the recovery", 0, false, 0, 30, 0, true, false, false, false, true,
       30},
      {"raises the fallen to 1 HP at least", 0, false, 0, 0, 0, true, false, false, false, true, 1},
      {"for the fallen only", 10, false, 0, 30, 0, false, false, true, false, false, 10},
      {"not for this hero", 10, false, 0, 30, 0, false, false, false, true, false, 10},
  };
  for (const MedicineCase& c : cases) {
    SCOPED_TRACE(c.name);
    TQelgPlayerItem& alex = hero(kAlex);
    // One hero and one potion serve every case, so both are set completely anew here; a condition
    // or a cure left over would decide the next case.
    alex.FullRecovery();
    // MP starts at 0 so that a medicine for MP has something to restore.
    alex.FMp = 0;
    // The death condition brings HP down to 0 by itself, so HP is not set here.
    if (c.hp == 0)
      alex.AddCondition(kDeath);
    else if (c.hp > 0)
      alex.FHp = c.hp;
    if (c.poisoned) alex.AddCondition(kPoison);
    TQelItemItem& potion = DbItem->GetByID(kPotion);
    potion.FHpPercent = c.hpPercent;
    potion.FHpPoints = c.hpPoints;
    potion.FMpPoints = c.mpPoints;
    potion.FConditions.Set(kDeath, c.curesDeath);
    potion.FConditions.Set(kPoison, c.curesPoison);
    potion.FOnlyDead = c.onlyDead;
    potion.FUsable.Set(kAlex, !c.forbidden);
    // ApplyMedicine takes the medicine from this field, which a choice in the item list would
    // otherwise have filled.
    menu().FUsedItemId = kPotion;
    EXPECT_EQ(menu().ApplyMedicine(alex), c.used);
    EXPECT_EQ(alex.FHp, c.hpAfter < 0 ? alex.GetMaxHp() : c.hpAfter);
    // Checked just for the cases that cure poison: after them it must be gone, whether or not the
    // member had it.
    EXPECT_FALSE(c.curesPoison && alex.HasCondition(kPoison));
  }
}

// A skill book or a seed on the member under the target page's cursor.
struct LearningCase {
  const char* name;
  // The item also chooses which effects are compared: the skill known for the book, the maximum HP
  // and the attack for the seed.
  int32_t item;
  bool knows, fallen;
  bool used;
};

// Opens the real target page and uses the item on its cursor, so the sound and the count in the
// bag are tested along with the effect.
TEST_F(MenuTest, ASkillBookTeachesWhoDoesNotKnowAndASeedFeedsAnyLivingMember) {
  const LearningCase cases[] = {
      {"book", kFireBook, false, false, true},
      {"book already known", kFireBook, true, false, false},
      {"book for the fallen", kFireBook, false, true, false},
      {"seed", kVigorSeed, false, false, true},
      {"seed for the fallen", kVigorSeed, false, true, false},
  };
  for (const LearningCase& c : cases) {
    SCOPED_TRACE(c.name);
    TQelgPlayerItem& brin = hero(kBrin);
    brin.FullRecovery();
    brin.ForgetSkill(kFire);
    if (c.knows) brin.LearnSkill(kFire);
    if (c.fallen) brin.AddCondition(kDeath);
    // Read anew in each case, because a seed's gains are permanent and recovery does not take them
    // back.
    const int32_t maxHp = brin.GetMaxHp(), attack = brin.GetAttack();
    GamePartyInfo->AddItem(c.item, 1);
    menu().FUsedItemId = c.item;
    menu().OpenItemTarget();
    // Index 1 is Brin's row; the page opens on the first member.
    menu().FTargetWindow->SetCursorIndex(1);
    world.takeSounds();
    menu().UseItemOnTarget();
    EXPECT_EQ(world.takeSounds(), Sounds{c.used ? kItemSound : kBuzzerSound});
    EXPECT_EQ(GamePartyInfo->GetItemCount(c.item), c.used ? 0 : 1);
    if (c.item == kFireBook) {
      // Brin knows the skill afterwards if the book taught it now or if it was known before, so a
      // refused book must not take it away.
      EXPECT_EQ(brin.KnowsSkill(kFire), c.used || c.knows);
    } else {
      EXPECT_EQ(brin.GetMaxHp(), maxHp + (c.used ? 5 : 0));
      EXPECT_EQ(brin.GetAttack(), attack + (c.used ? 1 : 0));
    }
    // Takes back an item that was refused. Without this the next case would begin with two and its
    // count would be wrong.
    GamePartyInfo->RemoveItem(c.item, 1);
  }
}

// A skill of the party on an ally: recovery, revival and cures, no hit roll.
struct AllySkillCase {
  const char* name;
  int32_t skill;
  bool fallen, poisoned;
  // The result expected from ApplySkillToAlly: whether the skill changed anything.
  bool changed;
  int32_t hpAfter;  // -1: full
};

// The skill is applied without a target page, and the caster is passed in beside the ally. Revive
// gets power 50, read as a percentage of the maximum: half of Brin's 106 is 53.
TEST_F(MenuTest, ASkillOnAnAllyHealsRevivesAndCuresOnlyWhereThereIsSomethingToDo) {
  DbSkill->GetByID(kRevive).FPower = 50;
  const AllySkillCase cases[] = {
      {"heal the wounded", kHeal, false, false, true, 50 + 100},
      {"heal the fallen", kHeal, true, false, false, 0},
      {"revive to the power's share", kRevive, true, false, true, 53},
      {"revive the living", kRevive, false, false, false, 50},
      {"cure the poisoned", kCure, false, true, true, 50},
      {"cure the healthy", kCure, false, false, false, 50},
  };
  for (const AllySkillCase& c : cases) {
    SCOPED_TRACE(c.name);
    TQelgPlayerItem& brin = hero(kBrin);
    brin.FullRecovery();
    // Set before the conditions, because death must bring these 50 HP to 0; in the other order a
    // fallen member would have HP.
    brin.FHp = 50;
    if (c.fallen) brin.AddCondition(kDeath);
    if (c.poisoned) brin.AddCondition(kPoison);
    menu().FUsedSkillId = c.skill;
    EXPECT_EQ(menu().ApplySkillToAlly(hero(kAlex), brin), c.changed);
    // The healed row gives 50 + 100 = 150, which is cut to Brin's maximum of 106.
    EXPECT_EQ(brin.FHp, std::min(c.hpAfter, brin.GetMaxHp()));
    EXPECT_FALSE(brin.HasCondition(kPoison));
  }
}

}  // namespace
