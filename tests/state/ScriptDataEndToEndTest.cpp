/*
 * Runs one long script of data commands and compares the whole resulting game state with values
 * worked out by hand. The interpreter changes the global game objects; stateDigest then reads them
 * back as lines of text, with heroLine and joined formatting the parts. The commands share one
 * state and build on each other, so their order is part of the expected result: the last ones copy
 * into variables what earlier ones left behind.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "builder/ImageWriter.h"
#include "tests/state/ScriptDataFixture.h"

namespace {

using fixtures::cmd;
using fixtures::kPotion;
using fixtures::kSword;
using fixtures::ScriptDataTest;

// The separator is added only once the text is non-empty, so {1, 3} gives "1 3" and an empty list
// gives an empty string, which the digest shows as [].
std::string joined(const std::vector<int32_t>& values) {
  std::string text;
  for (int32_t value : values) text += (text.empty() ? "" : " ") + std::to_string(value);
  return text;
}

// Reads names and titles through the getters, so one the script left alone shows its database
// text, as Hero1 does. All five equipment slots are listed, with 0 for an empty one, while skills
// and conditions list only what the hero has.
std::string heroLine(TQelgPlayerItem& hero) {
  std::vector<int32_t> skills, equipment, conditions;
  for (int32_t i = 0; i < hero.GetSkillCount(); ++i) skills.push_back(hero.GetSkillAt(i));
  for (int32_t slot = 0; slot < 5; ++slot) equipment.push_back(hero.GetEquipment(slot));
  for (int32_t id = 1; id <= DbStatus->Count(); ++id) {
    if (hero.HasCondition(id)) conditions.push_back(id);
  }
  // An empty graphic or face name leaves two spaces in a row, and the expected lines have to
  // repeat them.
  return hero.GetName() + " / " + hero.GetTitle() + " level " + std::to_string(hero.GetLevel()) +
         " exp " + std::to_string(hero.GetExp()) + " hp " + std::to_string(hero.FHp) + "/" +
         std::to_string(hero.GetMaxHp()) + " mp " + std::to_string(hero.FMp) + "/" +
         std::to_string(hero.GetMaxMp()) + " attack " + std::to_string(hero.GetBaseAttack()) +
         " skills [" + joined(skills) + "] equipment [" + joined(equipment) + "] conditions [" +
         joined(conditions) + "] sprite " + hero.GetGraphicName() + " " +
         std::to_string(hero.GetGraphicIndex()) + " " +
         std::to_string(hero.GetGraphicTransparency()) + " face " + hero.GetFaceName() + " " +
         std::to_string(hero.GetFaceIndex());
}

// Everything the data commands change, one line per part.
std::vector<std::string> stateDigest() {
  std::vector<int32_t> on, variables, items, party;
  for (int32_t n = 1; n <= GameSystem->SwitchCount(); ++n) {
    if (GameSystem->GetSwitch(n)) on.push_back(n);
  }
  // Switches are listed by number, but variables by value: a variable's place in the list is its
  // number, and the list runs to VariableCount, 11 after this script.
  for (int32_t n = 1; n <= GameSystem->VariableCount(); ++n) {
    variables.push_back(GameSystem->GetVariable(n));
  }
  // Id and count alternate, so "2 3" means three of item 2, not items 2 and 3.
  for (int32_t i = 0; i < GamePartyInfo->GetItemKinds(); ++i) {
    items.push_back(GamePartyInfo->GetItemIdAt(i));
    items.push_back(GamePartyInfo->GetItemCountAt(i));
  }
  // Slot order shows the order of joining: hero 1 leaves and comes back behind hero 2, which gives
  // [2 1].
  for (int32_t slot = 0; slot < GamePartyInfo->GetMemberCount(); ++slot) {
    party.push_back(GamePartyInfo->GetMemberId(slot));
  }
  const TQelMusic& battle = GameSystem->GetBattleMusic();
  const TQelSound& attack = GameSystem->GetEnemyAttackSound();
  // One string per part lets a failed comparison point to the part that differs.
  return {
      "switches on [" + joined(on) + "]",
      "variables [" + joined(variables) + "]",
      "timer " + std::to_string(GamePartyInfo->FTimerFrames) + " " +
          joined({GamePartyInfo->FTimerRunning, GamePartyInfo->FTimerVisible,
                  GamePartyInfo->FTimerInBattle}),
      "gold " + std::to_string(GamePartyInfo->FGold),
      "items [" + joined(items) + "]",
      "party [" + joined(party) + "]",
      "hero 1 " + heroLine(GamePlayer->GetHero(1)),
      "hero 2 " + heroLine(GamePlayer->GetHero(2)),
      "hero 3 " + heroLine(GamePlayer->GetHero(3)),
      "battle music " + battle.FName + " " +
          joined({battle.FFadeIn, battle.FVolume, battle.FTempo, battle.FBalance}),
      "enemy attack sound " + attack.FName + " " +
          joined({attack.FVolume, attack.FTempo, attack.FBalance}),
      "skin " + GameSystem->GetSystemGraphicName() + " " +
          joined({GameSystem->GetWindowTiling(), GameSystem->GetFontSelector()}),
      "battle start erase " + std::to_string(GameSystem->GetBattleStartEraseTransition()),
  };
}

// One script that runs every data command of the field, checked against values worked out by
// hand from the fixture's curves (level L: max HP 100 + 10 L, max MP 20 + L; level 2 needs 10
// experience, level 3 needs 25, level 4 needs 46).
TEST_F(ScriptDataTest, EveryDataCommandOnceLeavesTheExpectedState) {
  // Supplies the graphic that command 10680 names further down, with every pixel set to palette
  // entry 1.
  game.writeFile("System\\Own.png",
                 builder::encodePng(builder::makeIndexed(160, 80, {{0, 0, 0}, {9, 9, 9}},
                                                         [](int, int) { return 1; })));
  // If the database already held 5, the digest would show 5 even without the transition command,
  // and the last line would prove nothing.
  ASSERT_NE(DbSystem->FTransitions[2], 5);
  // Reaching level 3 leaves hero 1's HP at 110, so 30 damage gives 80 and the simulated hit of 10
  // gives 70 out of 130. Hero 2's lost HP and MP come back only because the full heal follows both
  // losses.
  run({
      cmd(10210, {1, 1, 3, 0}),                 // switches 1..3 on
      cmd(10210, {0, 2, 0, 2}),                 // switch 2 toggled off
      cmd(10220, {0, 1, 0, 0, 0, 7}),           // v1 = 7
      cmd(10220, {1, 2, 3, 1, 1, 1}),           // v2, v3 += v1
      cmd(10220, {0, 4, 0, 0, 0, -7}),          // v4 = -7
      cmd(10220, {0, 4, 0, 4, 0, 2}),           // v4 /= 2: -3
      cmd(10230, {0, 0, 30}),                   // timer 30 s
      cmd(10230, {1, 0, 0, 1, 1}),              // started, visible, in battle
      cmd(10310, {0, 0, 500}),                  // gold 500
      cmd(10310, {1, 1, 1}),                    // less v1: 493
      cmd(10320, {0, 0, kPotion, 0, 3}),        // 3 potions
      cmd(10320, {0, 0, kSword, 0, 1}),         // a sword
      cmd(10330, {0, 0, 1}),                    // party 1
      cmd(10330, {0, 0, 2}),                    // party 1 2
      cmd(10330, {1, 0, 1}),                    // party 2
      cmd(10330, {0, 0, 1}),                    // party 2 1
      cmd(10420, {1, 1, 0, 0, 2, 0}),           // hero 1 to level 3, exp 25
      cmd(10410, {0, 0, 0, 0, 5, 0}),           // all gain 5 exp: 30 and 5
      cmd(10430, {1, 2, 0, 2, 0, 5}),           // hero 2 attack + 5
      cmd(10440, {1, 1, 0, 0, 3}),              // hero 1 learns skill 3
      cmd(10450, {1, 1, 0, 0, kSword}),         // hero 1 takes the sword
      cmd(10460, {0, 0, 1, 0, 30, 0}),          // all lose 30 HP: 80 and 80
      cmd(10470, {1, 2, 1, 0, 5}),              // hero 2 MP 16
      cmd(10480, {1, 1, 0, 2}),                 // hero 1 condition 2
      cmd(10490, {1, 2}),                       // hero 2 healed
      cmd(10500, {1, 1, 50, 400, 0, 0, 1, 5}),  // 50 - 40 = 10 into v5; hero 1 HP 70
      cmd(10610, {2}, "Cid"),
      cmd(10620, {1}, "Knight"),
      cmd(10630, {1, 3, 1}, "Actor2"),
      cmd(10640, {3, 5}, "Face1"),  // hero 3 is no member: no face to load
      cmd(10660, {0, 0, 100, 100, 50}, "Fight"),
      cmd(10670, {6, 90, 100, 50}, "Bite"),
      cmd(10680, {0, 1}, "Own"),
      cmd(10690, {2, 5}),
      cmd(10220, {0, 6, 0, 0, 7, 2}),           // v6 = members: 2
      cmd(10220, {0, 7, 0, 0, 4, kPotion, 0}),  // v7 = potions: 3
      cmd(10220, {0, 8, 0, 0, 5, 1, 0}),        // v8 = hero 1 level: 3
      cmd(10220, {0, 9, 0, 0, 3, 4, 4}),        // v9 = random 4..4
      cmd(10220, {0, 10, 0, 0, 2, 1}),          // v10 = variable v1 (v7): 3
      cmd(10220, {0, 11, 0, 0, 5, 1, 10}),      // v11 = hero 1 weapon: the sword
  });
  // The timer's 1859 is 30 * 60 + 59 frames. The sword is missing from the items because hero 1
  // wears it. Variable 10 reads 3 because variable 1 holds 7 and variable 7 holds the number of
  // potions.
  const std::vector<std::string> expected = {
      "switches on [1 3]",
      "variables [7 7 7 -3 10 2 3 3 4 3 3]",
      "timer 1859 1 1 1",
      "gold 493",
      "items [2 3]",
      "party [2 1]",
      "hero 1 Hero1 / Knight level 3 exp 30 hp 70/130 mp 21/23 attack 20 skills [3] equipment "
      "[3 0 0 0 0] conditions [2] sprite Actor2 3 3 face  0",
      "hero 2 Cid / Title2 level 1 exp 5 hp 110/110 mp 21/21 attack 25 skills [] equipment "
      "[0 0 0 0 0] conditions [] sprite  0 0 face  0",
      "hero 3 Hero3 / Title3 level 1 exp 0 hp 110/110 mp 21/21 attack 20 skills [] equipment "
      "[0 0 0 0 0] conditions [] sprite  0 0 face Face1 5",
      "battle music Fight 0 100 100 50",
      "enemy attack sound Bite 90 100 50",
      "skin Own 0 1",
      "battle start erase 5",
  };
  EXPECT_EQ(stateDigest(), expected);
}

}  // namespace
