// The skill list: the costs a hero pays, greyed skills, the status line of the menu, the two
// layouts, choosing a skill by id; and a picture of the battle's list.
#include "scenes/windows/QS_SkillWindow.h"

#include <gtest/gtest.h>

#include <string>

#include "builder/SampleDatabase.h"
#include "data/QD_Skill.h"
#include "data/QD_Vocabulary.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_Player.h"
#include "tests/fixtures/GoldenPicture.h"
#include "tests/scenes/WindowWorld.h"

namespace {

using namespace builder::sample;
using scenetest::placeOf;
using scenetest::shownText;
using scenetest::WindowWorld;

// The battle is the scene unless a test changes it before Open. The world is declared before the
// window, so it is built first and outlives it.
class SkillWindowTest : public ::testing::Test {
 protected:
  SkillWindowTest() {
    // The three terms are one letter each, so the status line's labels can be told apart in the
    // comparisons.
    world.useSampleDatabase();
    GameSystem->FScene = kSceneBattle;
    DbVocabulary->FTerms[128] = "L";
    DbVocabulary->FTerms[129] = "H";
    DbVocabulary->FTerms[130] = "M";
  }
  TQelgPlayerItem& alex() { return GamePlayer->GetHero(kAlex); }
  // The entry's index in Alex's list.
  int indexOf(int32_t skillId) {
    // A skill the hero does not know gives -1, which is no valid list index.
    for (int i = 0; i < alex().GetSkillCount(); ++i)
      if (alex().GetSkillAt(i) == skillId) return i;
    return -1;
  }

  WindowWorld world;
  TQelSkillWindow window;
};

// One price and the hero's means: halves puts on the ring, shown is the dash with the cost padded
// to three places, and colour is 0 for payable, 3 for greyed.
struct CostCase {
  int32_t cost;
  bool halves;
  int32_t mp;
  const char* shown;
  int colour;
};

TEST_F(SkillWindowTest, TheCostIsWhatTheHeroPaysAndWhatItCannotPayIsGreyed) {
  // Halving rounds up, so 5 costs 3 while 4 costs 2 and 0 stays free. Greying compares the halved
  // cost: with the ring, 3 points are enough for a cost of 5 and 2 are not.
  const CostCase cases[] = {
      {5, false, 15, "-  5", 0}, {5, true, 15, "-  3", 0},    {4, true, 15, "-  2", 0},
      {0, true, 15, "-  0", 0},  {120, false, 15, "-120", 3}, {5, false, 4, "-  5", 3},
      {5, true, 3, "-  3", 0},   {5, true, 2, "-  3", 3},
  };
  for (const CostCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.cost) + (c.halves ? " halved" : "") + " with " +
                 std::to_string(c.mp));
    DbSkill->GetByID(kHeal).FMpCost = c.cost;
    // The slot is written for both kinds of case, because the ring from the case before would
    // otherwise go on halving.
    alex().SetEquipmentRaw(kSlotAccessory, c.halves ? kRing : 0);
    alex().FMp = c.mp;
    // The same window is opened again for each case and has to show the new cost and colour.
    window.Open(kAlex);
    window.SetCursorShown(false);
    // shownText gives an empty string when the text stands there in that colour. Name and cost are
    // greyed together.
    EXPECT_EQ(shownText(window, 8, 8, "Heal", c.colour), "");
    EXPECT_EQ(shownText(window, 128, 8, c.shown, c.colour), "");
  }
}

TEST_F(SkillWindowTest, InTheMenuTheHerosStatusLineStandsBetweenTheHelpAndTheList) {
  GameSystem->FScene = kSceneMenu;
  // A quarter of the maximum is low enough for the hit points to be drawn in colour 4 instead of
  // 0.
  alex().FHp = alex().GetMaxHp() / 4;
  alex().FMp = 9;
  alex().AddCondition(kPoison);
  window.Open(kAlex);
  EXPECT_EQ(placeOf(*window.FHelpWindow), Bounds(0, 0, 320, 32));
  EXPECT_EQ(placeOf(*window.FStatusWindow), Bounds(0, 32, 320, 32));
  EXPECT_EQ(placeOf(window), Bounds(0, 64, 320, 176));
  const TQelWindow& status = *window.FStatusWindow;
  const std::string hp = std::to_string(alex().FHp), maxHp = std::to_string(alex().GetMaxHp());
  // The text checked below puts one space before the hit points to fill three places, which holds
  // for a two-digit number.
  ASSERT_EQ(hp.size(), 2u);
  EXPECT_EQ(shownText(status, 8, 8, "Alex", 0), "");
  EXPECT_EQ(shownText(status, 88, 8, "L", 1), "");
  EXPECT_EQ(shownText(status, 100, 8, " 1", 0), "");
  EXPECT_EQ(shownText(status, 132, 8, "Poison", DbStatus->GetByID(kPoison).FColor), "");
  EXPECT_EQ(shownText(status, 192, 8, "H", 1), "");
  EXPECT_EQ(shownText(status, 204, 8, " " + hp, 4), "");
  EXPECT_EQ(shownText(status, 222, 8, "/ " + maxHp, 0), "");
  EXPECT_EQ(shownText(status, 258, 8, "M", 1), "");
  EXPECT_EQ(shownText(status, 270, 8, "  9", 0), "");
  EXPECT_EQ(shownText(status, 288, 8, "/ 15", 0), "");

  const TCaldraBoard& board = world.drawn(window);
  // Help 32, status 32 and list 176 fill the 240 rows of the screen without a gap.
  EXPECT_EQ(WindowWorld::paintedRows(board, 100), 240);
  // Hiding the list has to take its two companion windows along.
  window.Hide();
  EXPECT_FALSE(window.FStatusWindow->IsVisible());
  EXPECT_FALSE(window.FHelpWindow->IsVisible());
}

// The band starts at 160 and is 80 high, so it ends at row 240. Only the help's 32 rows are
// painted besides it.
TEST_F(SkillWindowTest, InBattleTheListTakesTheBandAtTheBottomWithoutAStatusLine) {
  window.Open(kAlex);
  EXPECT_EQ(placeOf(window), Bounds(0, 160, 320, 80));
  EXPECT_FALSE(window.FStatusWindow->IsVisible());
  EXPECT_EQ(WindowWorld::paintedRows(world.drawn(window), 100), 32 + 80);
}

TEST_F(SkillWindowTest, SelectSkillPutsTheCursorOnAKnownSkillAndLeavesItOtherwise) {
  for (int32_t id : {kFire, kCleave, kRevive, kCure}) alex().LearnSkill(id);
  window.Open(kAlex);
  window.SelectSkill(kCure);
  // The index is looked up, so the test does not rely on where LearnSkill places an entry.
  EXPECT_EQ(window.FCursorIndex, indexOf(kCure));
  EXPECT_EQ(window.SelectedSkillId(), kCure);
  // Alex has not learnt this one, so the cursor stays on the skill chosen before.
  window.SelectSkill(kFlee);
  EXPECT_EQ(window.SelectedSkillId(), kCure);
  // One past the last entry is out of range, and the answer is 0 rather than a skill.
  window.FCursorIndex = alex().GetSkillCount();
  EXPECT_EQ(window.SelectedSkillId(), 0);
}

TEST_F(SkillWindowTest, TheHelpLineFollowsTheCursorAndAHeroWithoutSkillsHasNone) {
  DbSkill->GetByID(kHeal).FDescription = "Mends one";
  DbSkill->GetByID(kFire).FDescription = "Burns one";
  alex().LearnSkill(kFire);
  window.Open(kAlex);
  window.SelectSkill(kHeal);
  // The help text is checked after an Update, since moving the cursor is not expected to change it
  // at once.
  window.Update();
  EXPECT_EQ(window.FHelpWindow->FText, "Mends\x01one");
  window.SelectSkill(kFire);
  window.Update();
  EXPECT_EQ(window.FHelpWindow->FText, "Burns\x01one");

  // The window still held a skill's description, so this also shows that the old text goes when
  // the list is empty.
  window.Open(kDax);
  EXPECT_EQ(window.FItemCount, 0);
  window.Update();
  EXPECT_EQ(window.SelectedSkillId(), 0);
  EXPECT_EQ(window.FHelpWindow->FText, "");
}

TEST_F(SkillWindowTest, TheBattlesSkillListMatchesThePictureCheckedByEye) {
  for (int32_t id : {kFire, kCleave, kRevive, kCure}) alex().LearnSkill(id);
  // With 8 points left, a cost of 12 gives the picture a greyed entry.
  DbSkill->GetByID(kCleave).FMpCost = 12;
  DbSkill->GetByID(kFire).FDescription = "Burns one foe";
  alex().FMp = 8;
  window.Open(kAlex);
  window.SelectSkill(kFire);
  for (int frame = 0; frame < 3; ++frame) window.Update();
  EXPECT_EQ(fixtures::compareWithGolden(world.drawn(window), "skill-list-battle",
                                        "tests/scenes/golden/skill-list-battle.png"),
            "");
}

}  // namespace
