/*
 * Runs the field's data commands, mostly one or a few at a time, and checks the game state each
 * leaves, including bad selectors, huge ranges and values at the limits. A test prepares the
 * global game objects, sends command lines through the fixture's run and reads the same objects
 * back. Many tests walk a table of cases; where a case would disturb the next, the loop calls
 * resetState first and then sets its variables again, since the reset clears them. Unknown
 * operations are expected to change nothing, while unknown heroes, items or monsters raise an
 * error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "builder/DatabaseBuilder.h"
#include "builder/ImageWriter.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Monster.h"
#include "state/actors/QGD_Monster.h"
#include "tests/fixtures/RecordBytes.h"
#include "tests/state/ScriptDataFixture.h"

namespace {

using fixtures::cmd;
using fixtures::kAxe;
using fixtures::kDagger;
using fixtures::kPotion;
using fixtures::kShield;
using fixtures::kSword;
using fixtures::ScriptDataTest;

// Lists the switches that are on from 1 to upTo, in rising order, so one comparison catches both a
// missing switch and one set by mistake.
std::vector<int32_t> switchesOn(int32_t upTo) {
  std::vector<int32_t> on;
  for (int32_t n = 1; n <= upTo; ++n) {
    if (GameSystem->GetSwitch(n)) on.push_back(n);
  }
  return on;
}

// Counts only entries equal to the whole string, so a recorded call with further text would not
// match.
int32_t countCalls(const std::vector<std::string>& calls, const std::string& call) {
  return static_cast<int32_t>(std::count(calls.begin(), calls.end(), call));
}

// ---- Switches ----

TEST_F(ScriptDataTest, SwitchCommandCases) {
  struct Case {
    std::vector<int32_t> params;
    std::vector<int32_t> before;
    std::vector<int32_t> after;
  };
  // The parameters are target kind, first switch, last switch and operation. Kinds 0 and 2 use
  // only the first number, directly or as the variable that holds the switch number; kind 1 takes
  // the whole range.
  const Case cases[] = {
      {{0, 2, 0, 0}, {}, {2}},
      {{1, 2, 4, 0}, {}, {2, 3, 4}},
      {{1, 4, 2, 0}, {1}, {1}},            // an upside-down range is empty
      {{2, 9, 0, 0}, {}, {5}},             // the switch variable 9 names
      {{0, 3, 0, 1}, {3, 4}, {4}},         // off
      {{1, 1, 4, 2}, {2, 3}, {1, 4}},      // each one toggled on its own
      {{0, 1, 0, 3}, {}, {}},              // no such operation
      {{3, 1, 4, 0}, {}, {}},              // no such target kind
      {{0, 0, 0, 0}, {}, {}},              // switch 0 does not exist
      {{1, INT32_MIN, 2, 0}, {}, {1, 2}},  // below 1 is passed over
  };
  for (const Case& c : cases) {
    state.resetState();
    // Set again in each case because resetState clears it; the indirect case reads switch number 5
    // from here.
    GameSystem->SetVariable(9, 5);
    for (int32_t n : c.before) GameSystem->SetSwitch(n, 1);
    run({cmd(10210, c.params)});
    EXPECT_EQ(switchesOn(9), c.after) << testing::PrintToString(c.params);
  }
}

// A range up to the largest number visits only the switches that can exist, once each.
TEST_F(ScriptDataTest, HugeSwitchRangeStopsAtTheMaximum) {
  run({cmd(10210, {1, 1, INT32_MAX, 0})});
  EXPECT_EQ(GameSystem->SwitchCount(), TQelgSystem::kMaxSwitchCount);
  EXPECT_TRUE(GameSystem->GetSwitch(TQelgSystem::kMaxSwitchCount));

  state.resetState();
  // The variable names a switch far beyond the maximum, so the command must neither set anything
  // nor grow the list.
  GameSystem->SetVariable(1, INT32_MAX);
  run({cmd(10210, {2, 1, 0, 0})});
  EXPECT_EQ(GameSystem->SwitchCount(), 0);
}

// ---- Variables ----

TEST_F(ScriptDataTest, VariableOperationCases) {
  struct Case {
    int32_t operation;
    int32_t operand;
    int32_t p5;
    int32_t p6;
    int32_t before;
    int32_t after;
  };
  // Results are held within -999999 to 999999: -999999 - 999999 stops at the lower end, and a
  // product too big for 32 bits stops at the upper one. An unknown operation keeps the old 7, but
  // an unknown operand counts as 0 and is still assigned.
  const Case cases[] = {
      {0, 0, 42, 0, 3, 42},
      {1, 1, 1, 0, 5, 15},  // + variable 1 (10)
      {2, 0, 3, 0, 5, 2},
      {3, 0, 6, 0, 7, 42},
      {4, 0, 2, 0, -7, -3},  // truncated toward zero
      {5, 0, 2, 0, -7, -1},  // the sign of the dividend
      {4, 0, 0, 0, 7, 7},    // dividing by 0 divides by 1
      {5, 0, 0, 0, 7, 0},
      {3, 0, 999999, 0, 999999, 999999},
      {2, 0, 999999, 0, -999999, -999999},
      {3, 0, INT32_MAX, 0, INT32_MAX, 999999},
      {0, 2, 1, 0, 0, 77},  // the variable variable 1 names (10 holds 77)
      {0, 3, 4, 4, 0, 4},   // equal random bounds
      {6, 0, 5, 0, 7, 7},   // no such operation
      {0, 9, 5, 0, 7, 0},   // no such operand
  };
  for (const Case& c : cases) {
    state.resetState();
    GameSystem->SetVariable(1, 10);
    GameSystem->SetVariable(10, 77);
    GameSystem->SetVariable(5, c.before);
    // The target is always variable 5 alone. Variables 1 and 10 serve as operands, so they must
    // stay apart from it.
    run({cmd(10220, {0, 5, 0, c.operation, c.operand, c.p5, c.p6})});
    EXPECT_EQ(variable(5), c.after) << c.operation << " " << c.operand << " " << c.p5;
  }
}

TEST_F(ScriptDataTest, OperandIsComputedAfreshForEachTarget) {
  GameSystem->SetVariable(1, 3);
  GameSystem->SetVariable(2, 1);
  GameSystem->SetVariable(3, 1);
  // Adds variable 1 to variables 1 to 3 in turn. The first step makes variable 1 itself 3 + 3 = 6,
  // so the others become 1 + 6 = 7; an operand read once at the start would give 4.
  run({cmd(10220, {1, 1, 3, 1, 1, 1})});
  EXPECT_EQ(variable(1), 6);
  EXPECT_EQ(variable(2), 7);
  EXPECT_EQ(variable(3), 7);

  run({cmd(10220, {1, 11, 30, 0, 3, 5, 3})});
  std::set<int32_t> drawn;
  for (int32_t n = 11; n <= 30; ++n) {
    EXPECT_GE(variable(n), 3);
    EXPECT_LE(variable(n), 5);
    drawn.insert(variable(n));
  }
  // Twenty targets sharing one draw would leave a single value in the set, so two or more show
  // that the draw is repeated.
  EXPECT_GT(drawn.size(), 1u);
}

TEST_F(ScriptDataTest, IndirectAndHugeVariableTargetsStayWithinTheMaximum) {
  GameSystem->SetVariable(1, 4);
  run({cmd(10220, {2, 1, 0, 0, 0, 9})});
  EXPECT_EQ(variable(4), 9);

  state.resetState();
  GameSystem->SetVariable(1, INT32_MAX);
  run({cmd(10220, {2, 1, 0, 0, 0, 9})});
  // Only variable 1, set by the test itself, exists; the target it names is past the maximum and
  // must not extend the list.
  EXPECT_EQ(GameSystem->VariableCount(), 1);

  // The range and the random bounds both span all 32-bit numbers. The count of possible draws,
  // 2^32, does not fit in 32 bits, and the targets must still be cut to the numbers that can
  // exist.
  run({cmd(10220, {1, INT32_MIN, INT32_MAX, 1, 3, INT32_MIN, INT32_MAX})});
  EXPECT_EQ(GameSystem->VariableCount(), TQelgSystem::kMaxVariableCount);
  for (int32_t n : {1, 2, TQelgSystem::kMaxVariableCount}) {
    EXPECT_GE(variable(n), -999999);
    EXPECT_LE(variable(n), 999999);
  }
}

TEST_F(ScriptDataTest, ItemOperandCountsHeldAndEquippedCopiesApart) {
  for (int32_t id : {1, 2, 3}) GamePartyInfo->AddMember(id);
  GamePartyInfo->AddItem(kSword, 5);
  hero(1).Equip(0, kSword);
  hero(2).Equip(0, kSword);
  // The last parameter picks what is counted: 0 gives the copies in the bag, 5 - 2 = 3, and 1
  // gives those worn, 2. Any other value, here 2, gives 0.
  run({cmd(10220, {0, 1, 0, 0, 4, kSword, 0}), cmd(10220, {0, 2, 0, 0, 4, kSword, 1}),
       cmd(10220, {0, 3, 0, 0, 4, kSword, 2})});
  EXPECT_EQ(variable(1), 3);
  EXPECT_EQ(variable(2), 2);
  EXPECT_EQ(variable(3), 0);
}

TEST_F(ScriptDataTest, HeroOperandCases) {
  // Two levels up from 1 gives level 3, with 25 experience, 130 max HP and 23 max MP. HP and MP
  // are set by hand afterwards, so that current and maximum values cannot be confused.
  hero(2).LevelUp(2, false);
  hero(2).FHp = 77;
  hero(2).FMp = 5;
  GamePartyInfo->AddItem(kShield, 1);
  hero(2).Equip(1, kShield);
  // Kinds 10 to 14 are the five equipment slots, so the shield in slot 1 shows up as kind 11.
  // Kinds outside 0 to 14 give 0. Hero 2 is not in the party, which does not matter to this
  // operand.
  const std::vector<std::pair<int32_t, int32_t>> cases = {
      {0, 3},  {1, 25}, {2, 77}, {3, 5},        {4, 130}, {5, 23}, {6, 20}, {7, 40},
      {8, 16}, {9, 10}, {10, 0}, {11, kShield}, {14, 0},  {15, 0}, {-1, 0},
  };
  for (const auto& [kind, expected] : cases) {
    run({cmd(10220, {0, 1, 0, 0, 5, 2, kind})});
    EXPECT_EQ(variable(1), expected) << "kind " << kind;
  }
  // An unknown hero raises an error, unlike an unknown kind, which quietly reads as 0.
  EXPECT_EQ(fixtures::raisedMessage([] {
              run({cmd(10220, {0, 1, 0, 0, 5, 9, 0})});
            }),
            "Invalid Hero");
}

TEST_F(ScriptDataTest, GameValueOperandCases) {
  GamePartyInfo->AddGold(1234);
  GamePartyInfo->SetTimer(75);
  GamePartyInfo->AddMember(1);
  GamePartyInfo->AddMember(2);
  GameSystem->FSaveCount = 6;
  GamePartyInfo->FBattles = 9;
  GamePartyInfo->FVictories = 5;
  GamePartyInfo->FDefeats = 3;
  GamePartyInfo->FEscapes = 1;
  // Prepares the sound library's answer for kind 8, the playing position of the music.
  sonrel.script(fixtures::RecordingSonrel::Query::MidiTick, {960});
  // Nearly every source has its own value, so reading the wrong counter shows. The timer comes
  // back in whole seconds, 75, not in frames.
  const std::vector<std::pair<int32_t, int32_t>> cases = {
      {0, 1234}, {1, 75}, {2, 2}, {3, 6}, {4, 9}, {5, 5}, {6, 3}, {7, 1}, {8, 960}, {9, 0},
  };
  for (const auto& [kind, expected] : cases) {
    run({cmd(10220, {0, 1, 0, 0, 7, kind})});
    EXPECT_EQ(variable(1), expected) << "kind " << kind;
  }
}

TEST_F(ScriptDataTest, MonsterOperandReadsTheTroop) {
  // No troop has been set up yet, so member 0 does not exist and the operand must raise instead of
  // reading 0.
  EXPECT_EQ(fixtures::raisedMessage([] {
              run({cmd(10220, {0, 1, 0, 0, 8, 0, 0})});
            }),
            "Invalid Monster Chara");
  TQelMonsterItem& data = *DbMonster->GetOrAdd(1);
  data.FMaxHp = 300;
  data.FMaxMp = 40;
  data.FAttack = 31;
  data.FDefense = 32;
  data.FSpirit = 33;
  data.FAgility = 34;
  DbMonGroup->GetOrAdd(1)->FMonsters.AddNew()->FMonster = 1;
  GameMonster->SetupTroop(1);
  // Lowered below the maximum of 300 so that kinds 0 and 2 differ. MP is left full, which is why
  // kinds 1 and 3 both read 40.
  GameMonster->GetMember(0).FHp = 120;
  const std::vector<std::pair<int32_t, int32_t>> cases = {
      {0, 120}, {1, 40}, {2, 300}, {3, 40}, {4, 31}, {5, 32}, {6, 33}, {7, 34}, {8, 0},
  };
  for (const auto& [kind, expected] : cases) {
    run({cmd(10220, {0, 1, 0, 0, 8, 0, kind})});
    EXPECT_EQ(variable(1), expected) << "kind " << kind;
  }
}

// ---- Timer, gold, items ----

TEST_F(ScriptDataTest, TimerCommandCases) {
  GameSystem->SetVariable(3, 10);
  run({cmd(10230, {0, 0, 30})});
  // The extra 59 frames keep the whole-second value at 30 for the first 60 frames: 1859 / 60 and
  // 1800 / 60 both give 30.
  EXPECT_EQ(GamePartyInfo->FTimerFrames, 30 * 60 + 59);
  run({cmd(10230, {0, 1, 3})});
  EXPECT_EQ(GamePartyInfo->FTimerFrames, 10 * 60 + 59);
  run({cmd(10230, {0, 2, 50})});  // neither a constant nor a variable: nothing set
  EXPECT_EQ(GamePartyInfo->FTimerFrames, 10 * 60 + 59);

  run({cmd(10230, {1, 0, 0, 1, 0})});
  EXPECT_TRUE(GamePartyInfo->FTimerRunning);
  EXPECT_TRUE(GamePartyInfo->FTimerVisible);
  EXPECT_FALSE(GamePartyInfo->FTimerInBattle);
  // Stopping takes no further parameters and keeps the remaining time.
  run({cmd(10230, {2})});
  EXPECT_FALSE(GamePartyInfo->FTimerRunning);
  EXPECT_EQ(GamePartyInfo->FTimerFrames, 10 * 60 + 59);
}

// Gold is held between 0 and 999999: 100 + 999999 stops at the top and 100 - 500 at the bottom.
TEST_F(ScriptDataTest, GoldCommandCases) {
  struct Case {
    std::vector<int32_t> params;
    int32_t before;
    int32_t after;
  };
  const Case cases[] = {
      {{0, 0, 500}, 100, 600},
      {{0, 0, 999999}, 100, 999999},
      {{1, 1, 2}, 100, 30},  // variable 2 holds 70
      {{1, 0, 500}, 100, 0},
      {{0, 1, 3},
       100,
       0},  // adding variable 3 (-500) never goes below 0   {{2, 0, 500}, 100, 100},
  };
  for (const Case& c : cases) {
    state.resetState();
    GameSystem->SetVariable(2, 70);
    GameSystem->SetVariable(3, -500);
    GamePartyInfo->AddGold(c.before);
    run({cmd(10310, c.params)});
    EXPECT_EQ(GamePartyInfo->FGold, c.after) << testing::PrintToString(c.params);
  }
}

TEST_F(ScriptDataTest, ItemCommandCases) {
  GameSystem->SetVariable(1, kPotion);
  GameSystem->SetVariable(2, 4);
  // Both the item and the amount come from variables: variable 1 names the potion and variable 2
  // gives 4. Operation 2, tried further down, changes nothing.
  run({cmd(10320, {0, 1, 1, 1, 2})});
  EXPECT_EQ(GamePartyInfo->GetItemCount(kPotion), 4);
  run({cmd(10320, {1, 0, kPotion, 0, 1})});
  EXPECT_EQ(GamePartyInfo->GetItemCount(kPotion), 3);
  run({cmd(10320, {2, 0, kPotion, 0, 1})});
  EXPECT_EQ(GamePartyInfo->GetItemCount(kPotion), 3);
  // Taking 9 from a stock of 3 removes the entry altogether instead of leaving it with a count of
  // 0.
  run({cmd(10320, {1, 0, kPotion, 0, 9})});
  EXPECT_EQ(GamePartyInfo->GetItemKinds(), 0);
}

// ---- Party ----

TEST_F(ScriptDataTest, PartyCommandCases) {
  // Adding hero 1 a second time is ignored, so two members remain.
  run({cmd(10330, {0, 0, 1}), cmd(10330, {0, 0, 2}), cmd(10330, {0, 0, 1})});
  EXPECT_EQ(GamePartyInfo->GetMemberCount(), 2);
  GameSystem->SetVariable(4, 1);
  run({cmd(10330, {1, 1, 4})});
  ASSERT_EQ(GamePartyInfo->GetMemberCount(), 1);
  EXPECT_EQ(GamePartyInfo->GetMemberId(0), 2);
  // The party becomes 2, 1, 3, 4. The repeated hero 1 and the unknown operation 2 change nothing,
  // so hero 4 stays in the last slot.
  run({cmd(10330, {0, 0, 1}), cmd(10330, {0, 0, 3}), cmd(10330, {0, 0, 4}), cmd(10330, {0, 0, 1}),
       cmd(10330, {2, 0, 2})});
  EXPECT_EQ(GamePartyInfo->GetMemberCount(), 4);
  EXPECT_EQ(GamePartyInfo->GetMemberId(3), 4);
}

TEST_F(ScriptDataTest, DownedPartySendsTheFieldButNotABattleToGameOver) {
  GamePartyInfo->AddMember(1);
  // Condition 1 is the one a hero has at 0 HP, so hero 2 joins already down.
  hero(2).AddCondition(1);
  run({cmd(10330, {0, 0, 2}), cmd(10460, {0, 0, 1, 0, 999, 1})});
  // One check comes from the party change and one from the damage, whose last parameter allows it
  // to kill.
  EXPECT_EQ(countCalls(scenes.calls, "CheckGameOver"), 2);
  EXPECT_EQ(hero(1).FHp, 0);

  // The recorded calls pile up, so they are cleared before the battle half. There both commands
  // must leave the game-over check alone.
  scenes.calls.clear();
  GameSystem->FScene = kSceneBattle;
  run({cmd(10330, {1, 0, 2}), cmd(10460, {0, 0, 1, 0, 999, 1})});
  EXPECT_EQ(countCalls(scenes.calls, "CheckGameOver"), 0);
}

// ---- Per-hero changes ----

TEST_F(ScriptDataTest, HeroSelectorChangesEachChosenHeroOnce) {
  struct Case {
    std::vector<int32_t> party;
    int32_t selector;
    int32_t value;
    std::vector<int32_t> changed;
  };
  // Selector 0 takes the whole party, 1 the hero with the given id and 2 the hero whose id is in a
  // variable. Selectors 1 and 2 also reach heroes outside the party.
  const Case cases[] = {
      {{1, 2, 3, 4}, 0, 0, {1, 2, 3, 4}},
      {{}, 0, 0, {}},
      {{1, 2, 3, 4}, 1, 2, {2}},
      {{1}, 1, 3, {3}},
      {{}, 1, 4, {4}},
      {{2}, 2, 9, {1}},  // variable 9 holds 1
  };
  for (const Case& c : cases) {
    state.resetState();
    GameSystem->SetVariable(9, 1);
    for (int32_t id : c.party) GamePartyInfo->AddMember(id);
    run({cmd(10460, {c.selector, c.value, 1, 0, 10, 0})});
    std::vector<int32_t> changed;
    for (int32_t id = 1; id <= 4; ++id) {
      // A level 1 hero starts with 110 HP, so exactly one hit of 10 leaves 100. A hero hit twice
      // would have 90 and be missing from the list.
      if (hero(id).FHp == 100) changed.push_back(id);
    }
    EXPECT_EQ(changed, c.changed) << c.selector << " " << c.value;
  }
}

TEST_F(ScriptDataTest, ExperienceAndLevelCommands) {
  // 15 experience lies between the 10 for level 2 and the 25 for level 3. The final 0 asks for no
  // message, so the pool stays empty.
  run({cmd(10410, {1, 1, 0, 0, 15, 0})});
  EXPECT_EQ(hero(1).GetLevel(), 2);
  EXPECT_EQ(hero(1).GetExp(), 15);
  EXPECT_TRUE(scenes.pool.empty());
  // 15 - 10 = 5 falls below the 10 needed for level 2, so the level drops as well.
  run({cmd(10410, {1, 1, 1, 0, 10, 0})});
  EXPECT_EQ(hero(1).GetLevel(), 1);
  EXPECT_EQ(hero(1).GetExp(), 5);

  GameSystem->SetVariable(2, 2);
  // Variable 2 adds two levels, and experience rises from 5 to the 25 that level 3 needs. The
  // final 1 asks for the message.
  run({cmd(10420, {1, 1, 0, 1, 2, 1})});
  EXPECT_EQ(hero(1).GetLevel(), 3);
  EXPECT_EQ(hero(1).GetExp(), 25);
  EXPECT_FALSE(scenes.pool.empty());
  // Losing a level puts experience back to the start of level 2, which is 10. The second command
  // has an unknown operation and does nothing.
  run({cmd(10420, {1, 1, 1, 0, 1, 0}), cmd(10420, {1, 1, 2, 0, 5, 0})});
  EXPECT_EQ(hero(1).GetLevel(), 2);
  EXPECT_EQ(hero(1).GetExp(), 10);
}

TEST_F(ScriptDataTest, ParameterSkillAndConditionCommands) {
  // In 10430 the fourth parameter picks the value to change: 2 is attack and 0 is max HP. Hero 2
  // gains and loses the same skill and condition, so the removing side is covered too.
  run({cmd(10430, {1, 1, 0, 2, 0, 5}), cmd(10430, {1, 1, 1, 0, 0, 20}),
       cmd(10430, {1, 1, 2, 0, 0, 50}), cmd(10440, {1, 1, 0, 0, 3}), cmd(10440, {1, 2, 0, 0, 3}),
       cmd(10440, {1, 2, 1, 0, 3}), cmd(10480, {1, 1, 0, 2}), cmd(10480, {1, 2, 0, 2}),
       cmd(10480, {1, 2, 1, 2})});
  EXPECT_EQ(hero(1).GetBaseAttack(), 25);
  EXPECT_EQ(hero(1).GetMaxHp(), 90);
  // Max HP falls from 110 to 90, and the current HP has to come down with it.
  EXPECT_EQ(hero(1).FHp, 90);
  EXPECT_TRUE(hero(1).KnowsSkill(3));
  EXPECT_FALSE(hero(2).KnowsSkill(3));
  EXPECT_TRUE(hero(1).HasCondition(2));
  EXPECT_FALSE(hero(2).HasCondition(2));
}

TEST_F(ScriptDataTest, HpSpAndFullHealCommands) {
  GameSystem->SetVariable(1, 30);
  run({cmd(10460, {1, 1, 1, 1, 1, 0}),    // 30 damage
       cmd(10460, {1, 1, 0, 0, 10}),      // heal 10
       cmd(10460, {1, 2, 1, 0, 999, 0}),  // may not kill
       cmd(10470, {1, 1, 1, 0, 15}), cmd(10470, {1, 2, 1, 0, 99}), cmd(10470, {1, 2, 0, 0, 4})});
  // Hero 1 goes 110 - 30 + 10 = 90 HP and 21 - 15 = 6 MP. Hero 2 stops at 1 HP because the damage
  // may not kill, and at 0 MP before gaining 4.
  EXPECT_EQ(hero(1).FHp, 90);
  EXPECT_EQ(hero(2).FHp, 1);
  EXPECT_EQ(hero(1).FMp, 6);
  EXPECT_EQ(hero(2).FMp, 4);
  run({cmd(10460, {1, 3, 1, 0, 999, 1}), cmd(10490, {1, 1}), cmd(10490, {1, 3})});
  EXPECT_EQ(hero(1).FHp, 110);
  EXPECT_EQ(hero(1).FMp, 21);
  EXPECT_EQ(hero(3).FHp, 110);  // full recovery also revives
  EXPECT_FALSE(hero(3).HasCondition(1));
}

TEST_F(ScriptDataTest, EquipmentCommandCases) {
  GamePartyInfo->AddItem(kSword, 2);
  GamePartyInfo->AddItem(kDagger, 1);
  GamePartyInfo->AddItem(kAxe, 1);
  GamePartyInfo->AddItem(kShield, 1);
  DbPlayer->GetByID(2).FTwoWeapons = 1;

  run({cmd(10450, {1, 1, 0, 0, kSword}), cmd(10450, {1, 1, 0, 0, kShield})});
  EXPECT_EQ(hero(1).GetEquipment(0), kSword);
  EXPECT_EQ(hero(1).GetEquipment(1), kShield);

  // A second weapon goes to the free hand of a hero with two weapons.
  run({cmd(10450, {1, 2, 0, 0, kSword}), cmd(10450, {1, 2, 0, 0, kDagger})});
  EXPECT_EQ(hero(2).GetEquipment(0), kSword);
  EXPECT_EQ(hero(2).GetEquipment(1), kDagger);
  // Each hero wears one of the two swords; equipping takes a copy out of the bag.
  EXPECT_EQ(GamePartyInfo->GetItemCount(kSword), 0);

  // With the hand taken, or a weapon for both hands, it replaces the first.
  run({cmd(10450, {1, 2, 1, 1}), cmd(10450, {1, 2, 0, 0, kAxe}),
       cmd(10450, {1, 2, 0, 0, kDagger})});
  EXPECT_EQ(hero(2).GetEquipment(0), kDagger);
  EXPECT_EQ(hero(2).GetEquipment(1), 0);
  // The dagger pushed the axe out, and the axe went back to the bag instead of being lost.
  EXPECT_EQ(GamePartyInfo->GetItemCount(kAxe), 1);

  // Slot number 5 stands for all five slots, so the sword and shield both come off. Number 7 is no
  // slot and changes nothing.
  run({cmd(10450, {1, 1, 1, 5}), cmd(10450, {1, 1, 1, 7})});
  EXPECT_EQ(hero(1).GetEquipment(0), 0);
  EXPECT_EQ(hero(1).GetEquipment(1), 0);
  EXPECT_EQ(GamePartyInfo->GetItemCount(kShield), 1);

  EXPECT_EQ(fixtures::raisedMessage([] { run({cmd(10450, {1, 1, 0, 0, 99})}); }), "Invalid Item");
}

TEST_F(ScriptDataTest, SimulatedAttackCases) {
  struct Case {
    std::vector<int32_t> params;
    int32_t stored;
    int32_t hp;
  };
  // Defence 40 and spirit 16: factors 400 and 800 take 40 and 16 away.
  const Case cases[] = {
      {{1, 1, 100, 400, 800, 0, 1, 8}, 44, 66},
      {{1, 1, 30, 400, 800, 0, 1, 8}, 0, 110},
      {{1, 1, 500, 0, 0, 0, 0x100, 8}, -5, 0},  // low byte 0: nothing stored
      {{1, 1, 500, 0, 0, 0, 1, 8}, 500, 0},     // stored before the HP is clamped
      {{1, 1, INT32_MAX, 0, 0, 0, 1, 8}, INT32_MAX, 0},
  };
  for (const Case& c : cases) {
    state.resetState();
    // Damage cannot be negative, so finding -5 afterwards proves that nothing was stored.
    GameSystem->SetVariable(8, -5);
    run({cmd(10500, c.params)});
    EXPECT_EQ(variable(8), c.stored) << testing::PrintToString(c.params);
    EXPECT_EQ(hero(1).FHp, c.hp) << testing::PrintToString(c.params);
  }
  // The last case took hero 1 to 0 HP, which must also set condition 1.
  EXPECT_TRUE(hero(1).HasCondition(1));

  for (int turn = 0; turn < 50; ++turn) {
    state.resetState();
    run({cmd(10500, {1, 1, 100, 0, 0, 5, 1, 8})});
    // A spread of 5 may move the 100 by 25 either way.
    EXPECT_GE(variable(8), 75);
    EXPECT_LE(variable(8), 125);
  }
  // The widest spread stays within 32 bits.
  run({cmd(10500, {1, 1, INT32_MAX, INT32_MIN, INT32_MIN, 10, 1, 8})});
  // The negative factors turn defence and spirit into extra damage on top of INT32_MAX. A sum that
  // wrapped around would show up here as a negative number.
  EXPECT_GT(variable(8), 0);
}

// ---- Names and looks ----

TEST_F(ScriptDataTest, NameTitleGraphicAndFaceCommands) {
  game.writeFile("FaceSet\\Faces.png", builder::encodePng(builder::makeIndexed(
                                           192, 192, {{0, 0, 0}, {50, 50, 50}}, [](int x, int y) {
                                             // Faces are 48 pixels square, four to a row, so face
                                             // 5 is column 1 of row 1. Only that cell holds index
                                             // 1, which lets a single pixel tell whether the right
                                             // one was cut out.
                                             return x >= 48 && x < 96 && y >= 48 && y < 96 ? 1 : 0;
                                           })));
  // Face sheets are looked up by party slot, so the heroes join before the face command; hero 2
  // takes slot 1.
  GamePartyInfo->AddMember(1);
  GamePartyInfo->AddMember(2);
  run({cmd(10610, {2}, "Cid"), cmd(10620, {1}, "Knight"), cmd(10610, {1}, "Hero1"),
       cmd(10630, {2, 3, 1}, "Actor2"), cmd(10640, {2, 5}, "Faces")});
  EXPECT_EQ(hero(2).GetName(), "Cid");
  EXPECT_EQ(hero(1).GetTitle(), "Knight");
  // Giving hero 1 the name the database already has leaves the marker for database text instead of
  // a copy of the name.
  EXPECT_EQ(hero(1).FNameOverride, TQelgPlayerItem::kDatabaseText);
  EXPECT_EQ(hero(2).GetGraphicName(), "Actor2");
  EXPECT_EQ(hero(2).GetGraphicIndex(), 3);
  // The command's transparency parameter of 1 reads back as 3.
  EXPECT_EQ(hero(2).GetGraphicTransparency(), 3);
  EXPECT_EQ(hero(2).GetFaceName(), "Faces");
  EXPECT_EQ(hero(2).GetFaceIndex(), 5);
  EXPECT_EQ(GamePartyInfo->GetFaceSheet(1).ScanLine(0)[0], 1);
  EXPECT_EQ(GamePartyInfo->GetFaceSheet(0).ScanLine(0)[0], 0);
}

// ---- System overrides ----

TEST_F(ScriptDataTest, SystemMusicCommandCases) {
  using Getter = TQelMusic& (TQelgSystem::*)();
  // The order must match the command's first parameter, which is used as the index in the loop
  // below.
  const Getter getters[] = {
      &TQelgSystem::GetBattleMusic,   &TQelgSystem::GetVictoryMusic,
      &TQelgSystem::GetInnMusic,      &TQelgSystem::GetVehicle1Music,
      &TQelgSystem::GetVehicle2Music, &TQelgSystem::GetVehicle3Music,
      &TQelgSystem::GetGameOverMusic,
  };
  for (int32_t which = 0; which < 7; ++which) {
    run({cmd(10660, {which, 1500, 80, 110, 40}, "Song" + std::to_string(which))});
    const TQelMusic& music = (GameSystem->*getters[which])();
    EXPECT_EQ(music.FName, "Song" + std::to_string(which));
    EXPECT_EQ(music.FFadeIn, 1500);
    EXPECT_EQ(music.FVolume, 80);
    EXPECT_EQ(music.FTempo, 110);
    EXPECT_EQ(music.FBalance, 40);
  }
  // The command's number 0 belongs to entry 1 of the music tables, both here and in
  // FMusicOverrides.
  const TQelMusic& battle = *DbSystem->FMusic[1];
  run({{10660,
        0,
        {0, battle.FFadeIn, battle.FVolume, battle.FTempo, battle.FBalance},
        battle.FName},
       cmd(10660, {7}, "Nothing")});
  // Setting exactly the database's music clears the override left by the loop above.
  EXPECT_TRUE(GameSystem->FMusicOverrides[1].FName.empty());
  // Number 7 is past the last piece, so its name must not land in any entry.
  for (const TQelMusic& music : GameSystem->FMusicOverrides) EXPECT_NE(music.FName, "Nothing");
}

TEST_F(ScriptDataTest, SystemSoundSkinAndTransitionCommands) {
  game.writeFile("System\\Own.png",
                 builder::encodePng(builder::makeIndexed(160, 80, {{0, 0, 0}, {9, 9, 9}},
                                                         [](int, int) { return 1; })));
  for (int32_t which = 0; which < 12; ++which) {
    run({cmd(10670, {which, 70, 90, 30}, "Sound" + std::to_string(which))});
    const TQelSound& sound = GameSystem->GetSystemSound(which);
    EXPECT_EQ(sound.FName, "Sound" + std::to_string(which));
    EXPECT_EQ(sound.FVolume, 70);
    EXPECT_EQ(sound.FTempo, 90);
    EXPECT_EQ(sound.FBalance, 30);
  }
  // Numbers on either side of 0 to 11 name no sound; the script still has to run to its end, even
  // with the other parameters left out.
  run({cmd(10670, {12, 70, 90, 30}, "Nothing"), cmd(10670, {-1}, "Nothing")});

  run({cmd(10680, {1, 1}, "Own")});
  EXPECT_EQ(GameSystem->GetSystemGraphicName(), "Own");
  EXPECT_EQ(GameSystem->FWindowTiling, 1);
  EXPECT_EQ(GameSystem->FFontSelector, 1);

  for (int32_t which = 0; which < 6; ++which) {
    // Each transition gets its own number, 10 to 15, so a value stored under the wrong index would
    // show.
    run({cmd(10690, {which, 10 + which})});
    EXPECT_EQ(GameSystem->GetTransition(which), 10 + which);
  }
  run({cmd(10690, {2, DbSystem->FTransitions[2]}), cmd(10690, {6, 3})});
  // The database's own value is kept as a marker, not as a number. The unknown transition 6 in the
  // same script must not prevent that.
  EXPECT_EQ(GameSystem->FTransitions[2], TQelgSystem::kDatabaseTransition);
}

}  // namespace
