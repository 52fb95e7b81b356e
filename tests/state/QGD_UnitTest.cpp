/*
 * Tests the rules shared by battle units: HP and MP, modifiers, conditions, resistance, turn
 * order, damage and the use of skills. TestUnit lets a test set base values, weapon attribute and
 * resistance rank directly, while conditions and skills come from the sample database, whose
 * records some tests change first. Several rules depend on the scene in GameSystem, so tests of
 * battle behaviour set it before they act.
 */
#include "state/actors/QGD_Unit.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "builder/DatabaseBuilder.h"
#include "builder/SampleDatabase.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/world/QGD_Teleport.h"
#include "tests/fixtures/RecordBytes.h"
#include "tests/fixtures/SampleGame.h"
#include "tests/fixtures/TestUnit.h"

namespace {

using namespace builder::sample;

using fixtures::TestUnit;

class UnitTest : public ::testing::Test {
 protected:
  // Starts the unit at its full 100 HP and 50 MP. The fixed seed makes the tests that roll random
  // numbers repeat exactly.
  UnitTest() {
    unit.FHp = unit.maxHp;
    unit.FMp = unit.maxMp;
    RandomSeed(7);
  }

  fixtures::SampleGame game;
  TestUnit unit;
};

TEST_F(UnitTest, DamageAndHealingKeepHpInRange) {
  struct Case {
    int32_t hp;
    const char* call;
    int32_t n;
    int32_t hpAfter;
    int32_t result;
    bool dead;
  };
  // Results are signed from the caller's side: damage returns HP lost and healing HP gained, so
  // -80 damage at 50 HP gives -50. A non-lethal blow and negative healing both stop at 1 HP. The
  // INT_MAX and INT_MIN rows need clamping that does not overflow, since -INT_MIN does not fit in
  // an int32_t.
  const Case cases[] = {
      {5, "lethal", 20, 0, 5, true},
      {5, "blow", 20, 1, 4, false},
      {50, "lethal", -80, 100, -50, false},
      {0, "heal", 50, 0, 0, false},
      {10, "heal", -50, 1, -9, false},
      {90, "heal", INT_MAX, 100, 10, false},
      {90, "lethal", INT_MIN, 100, -10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.call << " " << c.n << " at " << c.hp);
    unit.Clear();
    // With 0 HP set directly the death condition is not held, yet healing is still refused: HP
    // alone decides that.
    unit.FHp = c.hp;
    const std::string call = c.call;
    const int32_t result = call == "heal" ? unit.Heal(c.n) : unit.Damage(c.n, call == "lethal");
    EXPECT_EQ(unit.FHp, c.hpAfter);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(unit.HasCondition(kDeath), c.dead);
  }
}

TEST_F(UnitTest, MpMovesWithinItsRangeEvenWhenDead) {
  unit.FHp = 0;
  unit.FMp = 10;
  EXPECT_EQ(unit.GainMp(15), 15);
  // Returns what was really gained: from 25 to the maximum of 50 is 25, however much was asked
  // for.
  EXPECT_EQ(unit.GainMp(INT_MAX), 25);
  EXPECT_EQ(unit.FMp, 50);
  EXPECT_EQ(unit.LoseMp(70), 50);
  EXPECT_EQ(unit.FMp, 0);
}

TEST_F(UnitTest, HpAndMpColours) {
  unit.FHp = 0;
  EXPECT_EQ(unit.GetHpColor(), 5);
  // A quarter of the maximum or less gets the warning colour 4: 25 of 100 does, 26 does not. For
  // 50 MP the line lies at 12.5, so 12 is coloured and 13 is not.
  unit.FHp = 25;
  EXPECT_EQ(unit.GetHpColor(), 4);
  unit.FHp = 26;
  EXPECT_EQ(unit.GetHpColor(), 0);
  unit.FMp = 12;
  EXPECT_EQ(unit.GetMpColor(), 4);
  unit.FMp = 13;
  EXPECT_EQ(unit.GetMpColor(), 0);
  // A unit without MP is at 0 of 0 and must not look as if it were running low.
  unit.maxMp = 0;
  unit.FMp = 0;
  EXPECT_EQ(unit.GetMpColor(), 0);
}

TEST_F(UnitTest, ModifiersStayBetweenMinusHalfAndTheBase) {
  // With a base of 100 the modifier stays within -50 and 100, and the change really made is
  // returned. Asking for 500 from -50 therefore gives 150.
  EXPECT_EQ(unit.ChangeModifier(kParameterAttack, -80), -50);
  EXPECT_EQ(unit.FAttackMod, -50);
  EXPECT_EQ(unit.ChangeModifier(kParameterAttack, 500), 150);
  EXPECT_EQ(unit.FAttackMod, 100);
  EXPECT_EQ(unit.ReduceModifier(kParameterAttack, 30), 30);
  EXPECT_EQ(unit.FAttackMod, 70);
  EXPECT_EQ(unit.ChangeModifier(kParameterAttack, INT_MAX), 30);
  // Parameter numbers outside the known ones are ignored and report a change of 0.
  EXPECT_EQ(unit.ChangeModifier(1, 10), 0);
  EXPECT_EQ(unit.ChangeModifier(6, 10), 0);
  unit.agility = 7;
  // Half of 7 is rounded down, so the lowest modifier is -3.
  EXPECT_EQ(unit.ChangeModifier(kParameterAgility, -100), -3);
}

TEST_F(UnitTest, BattleValuesClampAndHalveOnce) {
  unit.attack = 150;
  EXPECT_EQ(unit.GetAttack(), 150);
  unit.AddCondition(kWeak);
  EXPECT_EQ(unit.GetAttack(), 75);
  // The lower limit of 1 applies before the halving, so a weakened attack can still end at 0.
  // Defence below stays at 1 under the same condition, which halves attack only.
  unit.attack = 1;
  EXPECT_EQ(unit.GetAttack(), 0);
  unit.defense = 20000;
  EXPECT_EQ(unit.GetDefense(), 9999);
  unit.defense = -5;
  EXPECT_EQ(unit.GetDefense(), 1);
}

TEST_F(UnitTest, AddingAConditionPrunesThoseTenBelowTheTop) {
  // A gap of exactly ten is enough. Confusion at 40 is dropped as soon as it joins poison at 50,
  // sleep at 45 stays, and weakness at 60 pushes the poison out instead.
  struct Case {
    int32_t added;
    bool poisonKept;
    bool addedKept;
  };
  // Poison (priority 50) held; sleep 45, confusion 40, charm 30, weak 60.
  const Case cases[] = {
      {kSleep, true, true},
      {kConfusion, true, false},
      {kCharm, true, false},
      {kWeak, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.added);
    unit.Clear();
    unit.FHp = 50;
    unit.AddCondition(kPoison);
    unit.AddCondition(c.added);
    EXPECT_EQ(unit.HasCondition(kPoison), c.poisonKept);
    EXPECT_EQ(unit.HasCondition(c.added), c.addedKept);
  }
}

TEST_F(UnitTest, DeathAndItsCure) {
  unit.AddCondition(kPoison);
  unit.AddCondition(kDeath);
  // Death takes the HP and the other condition with it, and curing it leaves 1 HP, so the unit
  // counts as alive again.
  EXPECT_EQ(unit.FHp, 0);
  EXPECT_FALSE(unit.HasCondition(kPoison));
  EXPECT_FALSE(unit.IsAlive());
  unit.RemoveCondition(kDeath);
  EXPECT_EQ(unit.FHp, 1);
  EXPECT_TRUE(unit.IsAlive());
  // Having HP is not enough: a unit that is not present is not alive either.
  unit.FPresent = 0;
  EXPECT_FALSE(unit.IsAlive());
}

TEST_F(UnitTest, TopConditionNamesAndColoursTheUnit) {
  EXPECT_EQ(unit.GetTopCondition(), 0);
  EXPECT_EQ(unit.GetConditionName(), "Normal");
  EXPECT_EQ(unit.GetConditionColor(), 0);
  EXPECT_EQ(unit.GetHitChance(), 100);
  unit.AddCondition(kPoison);
  unit.AddCondition(kWeak);
  EXPECT_EQ(unit.GetTopCondition(), kWeak);
  EXPECT_EQ(unit.GetConditionName(), "Weak");
  EXPECT_EQ(unit.GetConditionColor(), 9);
  EXPECT_EQ(unit.GetHitChance(), 70);
  // Of equal priorities the higher id, whichever came first.
  DbStatus->GetByID(kSleep).FPriority = 60;
  unit.AddCondition(kSleep);
  EXPECT_EQ(unit.GetTopCondition(), kWeak);
}

TEST_F(UnitTest, RestrictionsDecideHowTheUnitActs) {
  EXPECT_TRUE(unit.ActsNormally());
  unit.AddCondition(kConfusion);
  EXPECT_TRUE(unit.CanAct());
  EXPECT_TRUE(unit.AttacksRandomEnemy());
  EXPECT_FALSE(unit.ActsNormally());
  // Confusion has to go first. Charm is ten priority points below it and would otherwise be
  // dropped on being added.
  unit.RemoveCondition(kConfusion);
  unit.AddCondition(kCharm);
  EXPECT_TRUE(unit.AttacksRandomAlly());
  unit.RemoveCondition(kCharm);
  unit.AddCondition(kSleep);
  EXPECT_FALSE(unit.CanAct());
  EXPECT_FALSE(unit.HasLastingNoActionCondition());
  // The chance is read from the database at each call, so the answer changes although nothing was
  // done to the unit.
  DbStatus->GetByID(kSleep).FRecoveryChance = 0;
  EXPECT_TRUE(unit.HasLastingNoActionCondition());
}

TEST_F(UnitTest, ConditionIdsOutsideTheDatabaseAreNotHeld) {
  // Ids the database lacks are ignored when written and read as 0, and they must not lengthen the
  // turn list, which stays as long as the database.
  unit.SetConditionTurns(7, 3);
  unit.SetConditionTurns(-1, 3);
  unit.AddCondition(9);
  EXPECT_EQ(unit.GetConditionTurns(7), 0);
  EXPECT_EQ(unit.GetConditionTurns(0), 0);
  EXPECT_EQ(unit.FConditionTurns.Count(), DbStatus->Count());
  unit.SetConditionTurns(kPoison, 4);
  EXPECT_EQ(unit.GetConditionTurns(kPoison), 4);
  EXPECT_EQ(unit.FConditionCount, 6);
}

TEST_F(UnitTest, InBattleANewConditionDropsWhatTheUnitCanNoLongerDo) {
  // The action is only revised in the battle scene; the next test shows that it is left alone
  // elsewhere.
  GameSystem->FScene = kSceneBattle;
  unit.FCharged = 1;
  unit.FAction.FKind = kActionSkill;
  unit.FAction.FSkillId = kHeal;
  // Sleep prevents acting, so both the chosen action and the charge are lost.
  unit.AddCondition(kSleep);
  EXPECT_EQ(unit.FAction.FKind, kActionNone);
  EXPECT_FALSE(unit.FCharged);
  unit.RemoveCondition(kSleep);

  unit.AddCondition(kConfusion);
  // Confusion makes the unit choose for itself, and TestUnit counts these calls. Curing it clears
  // the action so that the forced choice is not carried out.
  EXPECT_EQ(unit.choices, 1);
  unit.RemoveCondition(kConfusion);
  EXPECT_EQ(unit.FAction.FKind, kActionNone);

  // A skill the unit can no longer afford is dropped.
  unit.FAction.FKind = kActionSkill;
  unit.FAction.FSkillId = kHeal;
  unit.FMp = 0;
  // Poison does not stop the unit from acting. Adding it merely causes the chosen action to be
  // checked again, now with 0 MP.
  unit.AddCondition(kPoison);
  EXPECT_EQ(unit.FAction.FKind, kActionNone);

  unit.ChangeModifier(kParameterAttack, 20);
  unit.SetAttributeShift(kFlame, 1);
  // Dying also discards the modifiers and resistance shifts gained during the battle.
  unit.AddCondition(kDeath);
  EXPECT_EQ(unit.FAttackMod, 0);
  EXPECT_EQ(unit.GetAttributeShift(kFlame), 0);
}

TEST_F(UnitTest, OutsideBattleAConditionLeavesTheActionAlone) {
  unit.FAction.FKind = kActionSkill;
  unit.AddCondition(kConfusion);
  unit.AddCondition(kSleep);
  EXPECT_EQ(unit.FAction.FKind, kActionSkill);
  EXPECT_EQ(unit.choices, 0);
}

TEST_F(UnitTest, EndBattleKeepsOnlyConditionsThatLast) {
  GameSystem->FScene = kSceneBattle;
  // Lowered from 60 so the three conditions can be held together: poison at 50 and sleep at 45 are
  // then less than ten below the top.
  DbStatus->GetByID(kWeak).FPriority = 54;
  unit.AddCondition(kPoison);  // lasts, no natural recovery
  unit.SetConditionTurns(kPoison, 4);
  unit.AddCondition(kSleep);  // natural recovery 50
  unit.AddCondition(kWeak);   // ends with the battle
  unit.ChangeModifier(kParameterDefense, 10);
  unit.SetAttributeShift(kIce, -1);
  unit.FCharged = 1;
  unit.FAction.FKind = kActionBasic;
  ASSERT_TRUE(unit.HasCondition(kPoison) && unit.HasCondition(kSleep));
  unit.EndBattle();
  // A condition that outlasts the battle keeps its turn count as well; it is not started afresh.
  EXPECT_EQ(unit.GetConditionTurns(kPoison), 4);
  EXPECT_FALSE(unit.HasCondition(kSleep));
  EXPECT_FALSE(unit.HasCondition(kWeak));
  EXPECT_EQ(unit.FDefenseMod, 0);
  EXPECT_EQ(unit.GetAttributeShift(kIce), 0);
  EXPECT_FALSE(unit.FCharged);
  EXPECT_EQ(unit.FAction.FKind, kActionNone);
}

TEST_F(UnitTest, FullRecoveryCuresAndRefills) {
  unit.AddCondition(kPoison);
  unit.FHp = 3;
  unit.FMp = 1;
  unit.FullRecovery();
  EXPECT_EQ(unit.FHp, 100);
  EXPECT_EQ(unit.FMp, 50);
  EXPECT_EQ(unit.GetTopCondition(), 0);
}

TEST_F(UnitTest, ResistanceMovesOneStepFromTheOwnRank) {
  struct Case {
    int32_t rank;
    const char* moves;  // l lower, r raise
    const char* results;
    int32_t finalRank;
  };
  // Each digit tells whether that move was accepted. Ranks run from 0 to 4, and the shift is at
  // most one step either way: from 2, a second lowering is refused and the rank stays 1. A move
  // back is allowed, so 3 goes to 4, 3 and 4 again.
  const Case cases[] = {
      {4, "r", "0", 4},   {0, "l", "0", 0},     {2, "ll", "10", 1},
      {2, "rr", "10", 3}, {3, "rlr", "111", 4}, {1, "lrr", "111", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moves);
    // Removes the shifts of the previous case, so each one starts from its own rank.
    unit.SetAttributeShiftCount(0);
    unit.rank = c.rank;
    std::string results;
    for (const char* m = c.moves; *m; ++m)
      results +=
          (*m == 'l' ? unit.LowerResistance(kFlame) : unit.RaiseResistance(kFlame)) ? '1' : '0';
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(unit.GetResistRank(kFlame), c.finalRank);
  }
  // An attribute the database does not have cannot be raised and has no shift.
  EXPECT_FALSE(unit.RaiseResistance(9));
  EXPECT_EQ(unit.GetAttributeShift(9), 0);
}

TEST_F(UnitTest, ActionOrderRollsWithinAgilityAndAQuarter) {
  std::set<int32_t> seen;
  // Only 23 values are possible, 80 to 102, so 400 rolls reach both ends.
  for (int i = 0; i < 400; ++i) {
    unit.RollActionOrder();
    seen.insert(unit.FOrderValue);
  }
  EXPECT_EQ(*seen.begin(), 80);
  EXPECT_EQ(*seen.rbegin(), 80 + 22);
  // Acting first adds 9999 to the order value, but only for a basic attack; defending stays with
  // the ordinary roll.
  unit.first = true;
  unit.FAction.FKind = kActionBasic;
  unit.FAction.FBasicType = kBasicAttack;
  unit.RollActionOrder();
  EXPECT_GE(unit.FOrderValue, 80 + 9999);
  unit.FAction.FBasicType = kBasicDefend;
  unit.RollActionOrder();
  EXPECT_LT(unit.FOrderValue, 9999);
}

TEST_F(UnitTest, AttackDamageAgainstDefenceAndAttributes) {
  TestUnit target(2);
  target.defense = 40;
  // Half the attack less a quarter of the defence: 50 - 10 = 40. With a defence of 1000 this would
  // be -200, and the result stops at 0.
  EXPECT_EQ(unit.GetAttackDamage(target), 100 / 2 - 40 / 4);
  target.defense = 1000;
  EXPECT_EQ(unit.GetAttackDamage(target), 0);
  target.defense = 40;
  unit.weaponAttribute = kSlash;
  target.rank = 0;  // rate 300
  EXPECT_EQ(unit.GetAttackDamage(target), 40 * 3);
  target.rank = 4;
  EXPECT_EQ(unit.GetAttackDamage(target), 0);
  // The shift lowers rank 4 to 3, so an attack that had no effect now does half of 40.
  target.SetAttributeShift(kSlash, -1);  // rank 3: rate 50
  EXPECT_EQ(unit.GetAttackDamage(target), 20);
}

TEST_F(UnitTest, SkillEffectVariesByAtMostHalfItsSpread) {
  TestUnit target(2);
  TQelSkillItem& skill = DbSkill->GetByID(kHeal);
  skill.FScope = 3;
  skill.FPower = 100;
  skill.FVariance = 0;
  EXPECT_EQ(unit.GetSkillEffect(kHeal, target), 100);
  // Each point of variance moves the result by up to 5 percent either way, so 4 gives 80 to 120.
  // That is 41 whole numbers, and 500 rolls are expected to meet them all.
  skill.FVariance = 4;
  std::set<int32_t> seen;
  for (int i = 0; i < 500; ++i) seen.insert(unit.GetSkillEffect(kHeal, target));
  EXPECT_EQ(*seen.begin(), 80);
  EXPECT_EQ(*seen.rbegin(), 120);
  EXPECT_EQ(seen.size(), 41u);
}

TEST_F(UnitTest, SkillEffectAgainstAnEnemy) {
  TestUnit target(2);
  TQelSkillItem& skill = DbSkill->GetByID(kFire);
  skill.FVariance = 0;
  skill.FPhysicalRate = 4;
  skill.FMagicalRate = 8;
  // 50 + 100*4/20 + 60*8/40 - (40*4/40 + 60*8/80) = 50 + 20 + 12 - (4 + 6) = 72, flame at rank 2.
  EXPECT_EQ(unit.GetSkillEffect(kFire, target), 72);
  target.rank = 1;  // rate 200
  EXPECT_EQ(unit.GetSkillEffect(kFire, target), 144);
  skill.FIgnoreDefense = 1;
  // Without the defence part the base is 50 + 20 + 12 = 82, doubled by the rate of 200 to 164.
  EXPECT_EQ(unit.GetSkillEffect(kFire, target), 164);
  skill.FIgnoreDefense = 0;
  // The defence part is now far larger than the 82 points of attack, and the effect stops at 0
  // instead of healing the target.
  target.defense = 9000;
  target.spirit = 9000;
  EXPECT_EQ(unit.GetSkillEffect(kFire, target), 0);
  EXPECT_EQ(fixtures::raisedMessage([&] { unit.GetSkillEffect(99, target); }),
            "Invalid Technical Skill");
}

TEST_F(UnitTest, SkillCostLimitsAndWeaponAttributes) {
  GameSystem->FScene = kSceneBattle;
  TQelSkillItem& cleave = DbSkill->GetByID(kCleave);
  cleave.FMpCost = 5;
  // The slash attribute is taken off so that the weapon rule tested at the end does not interfere
  // with the cost checks.
  cleave.FAttributes.Set(kSlash, 0);
  unit.FMp = 2;
  EXPECT_FALSE(unit.CanUseSkill(kCleave));
  // Half of 5 is rounded up to 3, so 2 MP are still too few.
  unit.halvesMp = true;
  EXPECT_FALSE(unit.CanUseSkill(kCleave));
  unit.FMp = 3;
  EXPECT_TRUE(unit.CanUseSkill(kCleave));
  cleave.FMpCost = 0;
  unit.FMp = 0;
  EXPECT_TRUE(unit.CanUseSkill(kCleave));
  // Skill 0 counts as no skill and is simply refused, while an id that is not in the database
  // raises an error.
  EXPECT_FALSE(unit.CanUseSkill(0));
  EXPECT_EQ(fixtures::raisedMessage([&] { unit.CanUseSkill(99); }), "Invalid Technical Skill");

  // Physical influence 10 is within the starting limit of 11; conditions limiting to 5 and 3.
  EXPECT_TRUE(unit.CanUseSkill(kCleave));
  DbStatus->GetByID(kSleep).FLimitPhysical = 1;
  DbStatus->GetByID(kSleep).FPhysicalLimit = 3;
  DbStatus->GetByID(kSleep).FRestriction = 0;
  // At 60 it equals weakness, so neither condition pushes the other out and both limits apply. The
  // restriction was set to 0 so that sleep no longer stops the unit by itself.
  DbStatus->GetByID(kSleep).FPriority = 60;
  unit.AddCondition(kWeak);
  unit.AddCondition(kSleep);
  // The strictest limit, 3, counts, and the influence must be below it: 2 passes and 3 does not.
  cleave.FPhysicalRate = 2;
  EXPECT_TRUE(unit.CanUseSkill(kCleave));
  cleave.FPhysicalRate = 3;
  EXPECT_FALSE(unit.CanUseSkill(kCleave));

  // A hero needs a weapon of every physical attribute the skill carries.
  unit.SetConditionCount(0);
  cleave.FAttributes.Set(kSlash, 1);
  EXPECT_TRUE(unit.CanUseSkill(kCleave));
  unit.hero = true;
  EXPECT_FALSE(unit.CanUseSkill(kCleave));
  unit.weaponAttribute = kSlash;
  EXPECT_TRUE(unit.CanUseSkill(kCleave));
  unit.weaponAttribute = 0;
  // A skill that changes resistance carries its attributes as what it changes, so the weapon rule
  // does not apply to it.
  cleave.FResistanceChange = 1;
  EXPECT_TRUE(unit.CanUseSkill(kCleave));
}

TEST_F(UnitTest, SkillUseDependsOnTheScene) {
  struct Case {
    uint8_t scene;
    int32_t skill;
    bool usable;
  };
  // Warp and flee need a destination; without these two entries they would be refused whatever the
  // scene.
  GameTeleport->AddTarget(3, 1, 1, false, 0);
  GameTeleport->GetEscapeTarget().FMapId = 2;
  const Case cases[] = {
      {kSceneMenu, kHeal, true},     {kSceneMenu, kFire, false},  {kSceneMenu, kWarp, true},
      {kSceneMenu, kFlee, true},     {kSceneMenu, kSignal, true}, {kSceneMenu, kCure, true},
      {kSceneMenu, kRevive, true},   {kSceneBattle, kFire, true}, {kSceneBattle, kWarp, false},
      {kSceneBattle, kSignal, true}, {kSceneField, kHeal, false}, {kSceneShop, kSignal, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scene " << int(c.scene) << " skill " << c.skill);
    GameSystem->FScene = c.scene;
    EXPECT_EQ(unit.CanUseSkill(c.skill), c.usable);
  }
  GameSystem->FScene = kSceneMenu;
  // The destinations are still there, so the refusals below come from the permissions alone.
  GameSystem->FTeleportAllowed = 0;
  GameSystem->FEscapeAllowed = 0;
  EXPECT_FALSE(unit.CanUseSkill(kWarp));
  EXPECT_FALSE(unit.CanUseSkill(kFlee));
}

TEST_F(UnitTest, WhichUnitsASkillAffects) {
  struct Case {
    int32_t skill;
    bool alive;
    bool poisoned;
    bool affected;
  };
  // Revival reaches only the dead and healing only the living. The cure needs a condition it can
  // remove, and the warp affects no single unit, so it is false even for a living one.
  const Case cases[] = {
      {kSignal, false, false, true}, {kWarp, true, false, false},   {kFire, true, false, true},
      {kFire, false, false, false},  {kRevive, false, false, true}, {kHeal, false, false, false},
      {kHeal, true, false, true},    {kCure, true, false, false},   {kCure, true, true, true},
      {kRevive, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "skill " << c.skill << " alive " << c.alive);
    unit.Clear();
    unit.FHp = c.alive ? 10 : 0;
    if (c.poisoned) unit.AddCondition(kPoison);
    EXPECT_EQ(unit.IsAffectedBySkill(c.skill), c.affected);
  }
  // Once the skill also changes a resistance it has something to do for a healthy unit, so the
  // lack of a condition no longer rules it out.
  DbSkill->GetByID(kCure).FResistanceChange = 1;
  DbSkill->GetByID(kCure).FAttributes.Set(kIce, 1);
  unit.Clear();
  unit.FHp = 10;
  EXPECT_TRUE(unit.IsAffectedBySkill(kCure));
}

}  // namespace
